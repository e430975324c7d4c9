/*
 * Gives the placeholder sections their text, keys and a full-screen notice, all through services
 * that already exist. DrawNotice fills the primary surface and centres three lines on it in two
 * cached fonts; it does not flip, so the picture shows with the next flip.
 */
#include "app/Placeholder.h"

#include "app/GlobalInfo.h"
#include "device/DirectInput.h"
#include "device/Surface.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Gdi.h"
#include "platform/res/Resources.h"

#include <cstring>
#include <memory>

namespace placeholder {

namespace {

// One font is kept for heights above 20 and one for the rest, and the first call in each group
// fixes its size: after 36, a request for 24 returns the 36 font. The cache owns both, so callers
// must not delete them.
CFont* placeholderFont(int height) {
    static std::unique_ptr<CFont> big, small;
    std::unique_ptr<CFont>& f = height > 20 ? big : small;
    if (!f) {
        f = std::make_unique<CFont>();
        LOGFONTA lf;
        // A negative height asks GDI for the character height, without the internal leading.
        lf.lfHeight = -height;
        lf.lfWeight = height > 20 ? 700 : 400;
        std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
        f->CreateFontIndirect(&lf);
    }
    return f.get();
}

// What the dive music reads of the diver, until the diver exists: at the surface, no catch.
class SurfaceMusicState : public IDiverMusicState {
public:
    float MusicDepth() const override { return 0.0f; }
    bool MusicHasCatch() const override { return false; }
    bool MusicCatchLost() const override { return false; }
    bool MusicCatchTaken() const override { return false; }
    bool MusicCatchLanded() const override { return false; }
};
SurfaceMusicState g_surfaceDiver;
} // namespace

std::string ResourceString(UINT id) {
    std::string s;
    platform::res::Resources().LoadString(id, s);
    return s;
}

int KeyPressed() {
    // Messages other than a key press, such as a release, give 0, which callers can read as "no
    // key".
    MSG m = GlobalPtr<CDirectInput>::Get()->GetKeyMessage();
    return m.message == WM_KEYDOWN ? static_cast<int>(m.wParam) : 0;
}

void DrawNotice(COLORREF background, const std::string& title, const std::string& line1,
                const std::string& line2) {
    CSurface* primary = GlobalPtr<CGlobalInfo>::Get()->GetPrimary();
    // Before the display is up there is no primary surface, and the notice is dropped.
    if (!primary) return;
    primary->Fill(background);
    primary->DrawText(title, RECT{0, 150, 640, 210}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(255, 255, 255), placeholderFont(36));
    primary->DrawText(line1, RECT{0, 250, 640, 280}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(200, 230, 255), placeholderFont(18));
    primary->DrawText(line2, RECT{0, 290, 640, 320}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(200, 230, 255), placeholderFont(18));
}

// Points at a static object that holds no data; the caller must not delete it.
IDiverMusicState* SurfaceDiver() { return &g_surfaceDiver; }

} // namespace placeholder
