/*
 * Offers the dive locations read from a text file and stores the chosen one in g_nLocation.
 * BuildList reads the file and creates a radio button and a text for each location; names,
 * backgrounds and control ids share one index, which is also the location number. The background
 * follows the focused or checked location with a delay, through a timer that mouse movement
 * starts. Fonts taken for the controls are held until the destructor gives them back.
 */
#include "menu/screens/DlgLocation.h"

#include "app/GameState.h"
#include "device/CacheFont.h"
#include "device/ImageFiles.h"
#include "files/FileParser.h"
#include "files/saved/Profile.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlStatic.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kLocations = 6;
constexpr DWORD kRadioStyle = 0x50000D00; // WS_CHILD | WS_VISIBLE | BS_LEFT | BS_VCENTER

RECT clientRectOf(const CWnd* dlg, const CWnd* ctrl) {
    RECT rc;
    ctrl->GetWindowRect(&rc);
    dlg->ScreenToClient(&rc);
    return rc;
}
} // namespace

CDlgLocation::CDlgLocation(CWnd* pParent, const std::string& strFile)
    : CDialogBitmap(kTemplate, pParent), m_strFile(strFile) {
    CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
    // A mapped font is noted in m_heldFonts so that the destructor can release its use. If the
    // menu returns its default font, the dialog's own font is used in its place.
    auto fontFor = [&](int nControl) {
        bool mapped = false;
        CPrivateFont* font = menu->FontFor(kTemplate, nControl, &mapped);
        if (mapped) m_heldFonts.push_back(font);
        return font == menu->GetDefaultFont() ? m_pFont : font;
    };
    m_pRadioFont = fontFor(kRadioModel);
    m_pTextFont = fontFor(kTextModel);
    // The two model controls only serve to look up fonts. They go before BuildList, which measures
    // the remaining child windows.
    for (int id : {kRadioModel, kTextModel})
        if (CCtrlBase* model = GetControl(id)) RemoveControl(model);
    BuildList();
    if (CCtrlBase* title = GetControl(kTitle)) title->SetWindowText(m_strTitle);
    m_nShownBackground = m_backgrounds.empty() ? kDefaultBackground : m_backgrounds.front();
    SetBackground(m_nShownBackground);
    SetTimer(kBackgroundTimer, 300);
    menu->Activate(this);
    menu->AddMouseListener(this);
}

CDlgLocation::~CDlgLocation() {
    if (m_hWnd) DestroyWindow(); // the controls give their font uses back first
    // The font cache may already be gone when the screen is destroyed, and then there is nothing
    // to give back.
    if (GlobalPtr<CCacheFont>::Exists())
        for (CPrivateFont* f : m_heldFonts) GlobalPtr<CCacheFont>::Get()->Unuse(f);
}

void CDlgLocation::BuildList() {
    // The columns beside "&Back" and "&Main", and the band between the controls above and
    // below the middle of the screen.
    RECT client;
    GetClientRect(&client);
    RECT back{20, 0, 120, 0}, main{320, 0, 420, 0};
    if (CCtrlBase* b = GetControl(kBackCommand)) back = clientRectOf(this, b);
    if (CCtrlBase* m = GetControl(IDCANCEL)) main = clientRectOf(this, m);
    const int halfBack = (back.right - back.left) / 2;
    const int leftX = back.left;
    // With "&Back" from 20 to 120, "&Main" at 320 and a client width of 640, half a button is 50:
    // the left column is 300 - 50 = 250 wide and the right one 640 - 50 - 320 = 270.
    const int leftW = std::max(0, static_cast<int>(main.left - back.left) - halfBack);
    const int rightX = main.left;
    const int rightW = std::max(0, static_cast<int>(client.right - halfBack - main.left));
    int top = client.top, bottom = client.bottom, lastHeight = 0;
    // Each child lying wholly above or below the current middle narrows the band. From 0 to 480, a
    // child ending at 60 moves the top to 60; the middle is then 270, and a child starting at 420
    // moves the bottom there. A child across the middle changes nothing.
    for (CWnd* child : GetChildren()) {
        const RECT rc = clientRectOf(this, child);
        const int mid = (top + bottom) / 2;
        if (rc.bottom < mid) top = rc.bottom;
        else if (rc.top > mid) bottom = rc.top;
        lastHeight = rc.bottom - rc.top;
    }
    // Half the height of the last child is left free at both ends.
    top += lastHeight / 2;
    bottom -= lastHeight / 2;

    CFileParser file(m_strFile);
    if (!file.IsOpen())
        std::fprintf(stderr, "marrowfin: %s cannot be read; the location screen has no locations\n",
                     m_strFile.c_str());
    // The reading order is fixed by the file: the title first, then for each location its section
    // name, its text and its picture.
    m_strTitle = file.ReadValue();
    int count = kLocations;
    // A campaign shows the locations up to the first open one: a value of 2 gives 3 entries. The
    // clamp keeps the count from 1 to 6 whatever the profile holds.
    if (g_nGameType == GAME_CAMPAIGN) count = std::clamp(g_profile.nFirstOpenLocation + 1, 1, kLocations);

    std::vector<CCtrlRadio*> radios;
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) {
        const std::string name = file.ReadSection();
        if (name.empty()) break;
        m_names.push_back(name);
        texts.push_back(file.ReadValue());
        auto* radio = new CCtrlRadio();
        const DWORD style = kRadioStyle | (k == 0 ? WS_GROUP : 0);
        // Created with a size of one pixel, because the row height depends on how many locations
        // the file yields; the second loop moves the buttons into place.
        if (!radio->Create(nullptr, name.c_str(), style, RECT{0, 0, 1, 1}, this, static_cast<UINT>(kFirstRadio + k))) {
            delete radio;
            break;
        }
        radio->SetDrawFlags(ButtonDrawFlags(style));
        radio->SetFont(m_pRadioFont);
        radio->Attach(kFirstRadio + k, this);
        m_controls.push_back(radio);
        radios.push_back(radio);
        if (k == 0) radio->SendMessage(BM_SETCHECK, 1);
        const std::string picture = file.ReadValue();
        // The default background stays if the file names no picture, or if the named one cannot be
        // registered or has no file name.
        int bitmap = kDefaultBackground;
        if (!picture.empty()) {
            const int id = RegisterImageFile(picture);
            if (id > 0 && !GetImageFileName(id, 1).empty()) bitmap = id;
        }
        m_backgrounds.push_back(bitmap);
    }
    const int n = static_cast<int>(radios.size());
    if (n == 0) return;
    const int band = bottom - top;
    // Dividing by n + 1 for the height leaves gaps between rows: a band of 320 with 4 locations
    // gives a pitch of 80 and rows 64 high.
    const int pitch = band / n, rowHeight = band / (n + 1);
    for (int k = 0; k < n; ++k) {
        const int y = top + k * pitch;
        radios[static_cast<size_t>(k)]->MoveWindow(leftX, y, leftW, rowHeight);
        auto* text = new CCtrlStatic();
        text->m_bParagraph = TRUE;
        if (!text->Create(nullptr, texts[static_cast<size_t>(k)].c_str(), WS_CHILD | WS_VISIBLE | WS_GROUP,
                          RECT{rightX, y, rightX + rightW, y + rowHeight}, this, static_cast<UINT>(kFirstText + k))) {
            delete text;
            continue;
        }
        text->SetFont(m_pTextFont);
        text->Attach(kFirstText + k, this);
        m_controls.push_back(text);
    }
}

// The focused radio button wins over the checked one, so a location can be previewed without being
// chosen. With neither, the last wanted background is kept.
int CDlgLocation::WantedBackground() const {
    CWnd* focus = GlobalPtr<CMenuGlobal>::Get()->GetFocusWindow();
    int checked = -1;
    for (size_t k = 0; k < m_backgrounds.size(); ++k) {
        CCtrlBase* radio = GetControl(kFirstRadio + static_cast<int>(k));
        if (!radio) continue;
        if (radio == focus) return m_backgrounds[k];
        if (checked < 0 && radio->SendMessage(BM_GETCHECK) != 0) checked = static_cast<int>(k);
    }
    return checked >= 0 ? m_backgrounds[static_cast<size_t>(checked)] : m_nShownBackground;
}

void CDlgLocation::OnMouseMove(UINT, CPoint) {
    const int wanted = WantedBackground();
    if (wanted == m_nShownBackground) return;
    // Noted at once although the picture changes later, so further movement over the same location
    // does not start the timer again.
    m_nShownBackground = wanted;
    SetTimer(kBackgroundTimer, 800);
}

void CDlgLocation::OnTimer(UINT_PTR id) {
    if (id != kBackgroundTimer) return;
    // Stopping the timer makes it fire once. The wanted background is worked out anew, as the
    // focus may have moved during the delay.
    KillTimer(kBackgroundTimer);
    SetBackground(WantedBackground());
}

// The index of the first checked button becomes the location; a name whose button could not be
// created is passed over.
void CDlgLocation::OnOK() {
    for (size_t k = 0; k < m_names.size(); ++k) {
        CCtrlBase* radio = GetControl(kFirstRadio + static_cast<int>(k));
        if (radio && radio->SendMessage(BM_GETCHECK) != 0) {
            g_nLocation = static_cast<int32_t>(k);
            EndDialog(IDOK);
            return;
        }
    }
    // Without a location there is nothing to choose: Enter does not start a dive.
}

void CDlgLocation::OnChildClosed() {
    if (!m_pChild) return;
    // Read before the child is deleted. OK and Cancel are passed on as this screen's own result,
    // and another result becomes kBackCommand.
    const int result = m_pChild->GetResult();
    delete m_pChild;
    m_pChild = nullptr;
    EndDialog(result == IDOK || result == IDCANCEL ? result : kBackCommand);
}
