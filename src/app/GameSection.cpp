#include "app/GameSection.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/MainFrame.h"
#include "device/DirectInput.h"
#include "device/GameMusic.h"
#include "device/Surface.h"
#include "files/saved/GameRecords.h"
#include "platform/Clock.h"
#include "platform/Crt.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Gdi.h"
#include "platform/res/Resources.h"

#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kFrameMs = 60;

CFont* placeholderFont(int height) {
    static std::unique_ptr<CFont> big, small;
    std::unique_ptr<CFont>& f = height > 20 ? big : small;
    if (!f) {
        f = std::make_unique<CFont>();
        LOGFONTA lf;
        lf.lfHeight = -height;
        lf.lfWeight = height > 20 ? 700 : 400;
        std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
        f->CreateFontIndirect(&lf);
    }
    return f.get();
}

std::string resourceString(UINT id) {
    std::string s;
    platform::res::Resources().LoadString(id, s);
    return s;
}

// The frame's key press, if any (virtual-key code), from the input service.
int keyPressed() {
    MSG m = GlobalPtr<CDirectInput>::Get()->GetKeyMessage();
    return m.message == WM_KEYDOWN ? static_cast<int>(m.wParam) : 0;
}

void drawNotice(COLORREF background, const std::string& title, const std::string& line1,
                const std::string& line2) {
    CSurface* primary = GlobalPtr<CGlobalInfo>::Get()->GetPrimary();
    if (!primary) return;
    primary->Fill(background);
    primary->DrawText(title, RECT{0, 150, 640, 210}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(255, 255, 255), placeholderFont(36));
    primary->DrawText(line1, RECT{0, 250, 640, 280}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(200, 230, 255), placeholderFont(18));
    primary->DrawText(line2, RECT{0, 290, 640, 320}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      RGB(200, 230, 255), placeholderFont(18));
}

// What the dive music reads of the diver, until the diver exists: at the surface, no catch.
class SurfaceDiver : public IDiverMusicState {
public:
    float MusicDepth() const override { return 0.0f; }
    bool MusicHasCatch() const override { return false; }
    bool MusicCatchLost() const override { return false; }
    bool MusicCatchTaken() const override { return false; }
    bool MusicCatchLanded() const override { return false; }
};
SurfaceDiver g_surfaceDiver;
IDiverMusicState* surfaceDiver() { return &g_surfaceDiver; }

} // namespace

void PaceFrame(uint32_t& lastTick) {
    uint32_t now = platform::GetTickCount();
    uint32_t elapsed = now - lastTick;
    lastTick = now;
    if (elapsed < kFrameMs) platform::Sleep(kFrameMs - elapsed);
    lastTick = platform::GetTickCount();
}

// ---- menu ----

CSectionMenu::CSectionMenu(CMainFrame* parent) : m_pParent(parent) {
    m_nKind = kMenu;
    if (!GlobalPtr<CGameRecords>::Exists()) new CGameRecords(); // lives until the process ends
    m_nKind = kMenu;
}

CSectionMenu::~CSectionMenu() = default;

void CSectionMenu::RunFrame() {
    ++m_nFrames;
    drawNotice(RGB(8, 40, 72), resourceString(57344), "Press Enter to dive at " + resourceString(250 + static_cast<UINT>(g_nLocation)),
               "Press Escape to quit");
    switch (keyPressed()) {
    case VK_RETURN: m_nResult = 1; break;
    case VK_ESCAPE: m_nResult = 2; break;
    default: break;
    }
    if (m_nResult == 1) g_nSectionState = SECTION_FINISHED;
    else if (m_nResult == 2) PostQuitMessage(0);
}

// ---- dive ----

CSectionDiver::CSectionDiver() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kDive;
    CGameMusic::SetDiverLookup(&surfaceDiver);
    GlobalPtr<CGlobalInfo>::Get()->FadeToBlack();
    g_nSectionState = SECTION_DIVE;
    g_nViewMode = 1;
    g_bDiveInProgress = 1;
    crt::srand(crt::timeNow());
    g_bDiveInProgress = 1;
}

CSectionDiver::~CSectionDiver() {
    g_bDiveInProgress = 0;
    CGameMusic::SetDiverLookup(nullptr);
}

void CSectionDiver::RunFrame() {
    ++m_nFrames;
    PaceFrame(m_dwLastTick);
    drawNotice(RGB(0, 24, 48), resourceString(250 + static_cast<UINT>(g_nLocation)),
               "The dive itself is not built yet", "Press Escape to end the dive");
    if (keyPressed() == VK_ESCAPE) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_END_DIVE;
    }
}

// ---- pier ----

CSectionPier::CSectionPier() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kPier;
}

CSectionPier::~CSectionPier() = default;

void CSectionPier::RunFrame() {
    PaceFrame(m_dwLastTick);
    ++m_nFrames;
    drawNotice(RGB(60, 90, 120), "The pier", "Weighing is not built yet", "");
    if (m_nFrames >= kFrames) g_nSectionState = SECTION_FINISHED;
}
