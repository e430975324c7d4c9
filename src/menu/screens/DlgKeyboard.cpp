/*
 * Lets the player bind keys directly in the global action table, which the screen also draws from.
 * A click on a row arrives in OnCommand and sets m_nSelected; the next character goes to OnChar,
 * which stores it, takes it from other rows and ends the waiting. Radio buttons and key texts
 * carry the table index in their ids, so a row can be found from either. Since edits go straight
 * into the table and the destructor saves it, giving up changes means reloading the table before
 * the screen is destroyed.
 */
#include "menu/screens/DlgKeyboard.h"

#include "device/ActionTable.h"
#include "files/saved/Controls.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlStatic.h"
#include "menu/screens/DlgMessageBox.h"
#include "platform/gfx/Gdi.h"
#include "platform/res/Resources.h"

#include <cctype>

namespace {

// A missing control gives an all-zero rectangle, so the layout can still be computed.
RECT rectOf(const CWnd* pCtrl, const CWnd* pDlg) {
    RECT rc{};
    if (!pCtrl) return rc;
    pCtrl->GetWindowRect(&rc);
    pDlg->ScreenToClient(&rc);
    return rc;
}

} // namespace

CDlgKeyboard::CDlgKeyboard(CWnd* pParent) : CDlgOptionsBase(kTemplate, pParent) {
    m_nSelected = -1;
    BuildRows();
    CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
    menu->Activate(this);
    menu->AddKeyListener(this);
    MapCommand(kReset, [this] {
        ResetControls();
        ShowKeys(-1);
    });
    ShowKeys(-1);
}

// Saves whatever the table holds at this moment, after OK and after Revert alike.
CDlgKeyboard::~CDlgKeyboard() { SaveControls(); }

// Key 0 means unassigned and gives an empty text. Otherwise a string resource numbered 1000 plus
// the code is preferred; without one, code 97 is shown as "A". The mask keeps the value in the
// range toupper accepts.
std::string CDlgKeyboard::KeyName(int nKey) {
    std::string name;
    if (nKey != 0 && platform::res::Resources().LoadString(static_cast<UINT>(1000 + nKey), name)) return name;
    if (nKey == 0) return "";
    // One byte: the text drawing shows it as the character of that code.
    return std::string(1, static_cast<char>(std::toupper(nKey & 0xFF)));
}

// Derives the layout from the reset and OK buttons. With a reset button 30 high at top 430 and 16
// labelled actions, rows are 15 high, start at 22 and are (430 - 30) / 16 = 25 apart.
void CDlgKeyboard::BuildRows() {
    RECT client;
    GetClientRect(&client);
    const RECT reset = rectOf(GetControl(kReset), this);
    const RECT ok = rectOf(GetControl(IDOK), this);
    const int resetHeight = reset.bottom - reset.top;
    const int rowHeight = resetHeight / 2;
    const int firstTop = resetHeight * 3 / 4;
    const int labelLeft = (reset.left + reset.right) / 2;
    int labelled = 0;
    for (int r = 0; r < g_nActionCount; ++r)
        if (g_actionTable[r].label && *g_actionTable[r].label) ++labelled;
    // Without a labelled action there is nothing to lay out, and the pitch below would divide by
    // zero.
    if (labelled == 0) return;
    const int pitch = (reset.top - resetHeight) / labelled;
    const int labelRight = 640 - (client.right - client.left) / 2;
    const int keyLeft = 320 + (ok.right - ok.left) / 2;
    const int width = labelRight - labelLeft;

    int y = firstTop;
    for (int r = 0; r < g_nActionCount; ++r) {
        if (!g_actionTable[r].label || !*g_actionTable[r].label) continue;
        auto* radio = new CCtrlRadio();
        const DWORD style = WS_CHILD | WS_VISIBLE | (r == 0 ? WS_GROUP : 0);
        // The id is built from the table index, not from the position on screen, so actions
        // without a label leave gaps in the ids.
        if (!radio->Create(nullptr, g_actionTable[r].label, style, RECT{labelLeft, y, labelLeft + width, y + rowHeight},
                           this, static_cast<UINT>(kFirstRadio + r))) {
            delete radio;
            continue;
        }
        radio->SetDrawFlags(radio->GetDrawFlags() | DT_SINGLELINE | DT_VCENTER);
        AddControl(radio, kFirstRadio + r);
        radio->m_bNotify = TRUE;
        if (r == 0) radio->SetCheck(1);
        y += pitch;
    }
    // The second pass starts at the same height and skips actions that got no radio button, which
    // puts each key text beside its label.
    y = firstTop;
    for (int r = 0; r < g_nActionCount; ++r) {
        if (!GetControl(kFirstRadio + r)) continue;
        auto* text = new CCtrlStatic();
        if (!text->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_GROUP, RECT{keyLeft, y, keyLeft + width, y + rowHeight},
                          this, static_cast<UINT>(kFirstKeyText + r))) {
            delete text;
            continue;
        }
        text->SetDrawFlags(text->GetDrawFlags() | DT_SINGLELINE | DT_VCENTER);
        AddControl(text, kFirstKeyText + r);
        y += pitch;
    }
}

void CDlgKeyboard::ShowKey(int nRow) {
    if (nRow < 0 || nRow >= g_nActionCount) return;
    if (CCtrlBase* text = GetControl(kFirstKeyText + nRow)) text->SetWindowText(KeyName(g_actionTable[nRow].key));
}

// With -1 it only redraws the rows. With a row index it also clears that row's key from other
// rows: if rows 2 and 5 share a key, ShowKeys(5) leaves row 2 unassigned. Key 0 is exempt, as
// several rows may be unassigned at once.
void CDlgKeyboard::ShowKeys(int nRow) {
    if (nRow == -1) {
        for (int r = 0; r < g_nActionCount; ++r) ShowKey(r);
        return;
    }
    const int key = g_actionTable[nRow].key;
    if (key != 0)
        for (int r = 0; r < g_nActionCount; ++r)
            if (r != nRow && g_actionTable[r].key == key) {
                g_actionTable[r].key = 0;
                ShowKey(r);
            }
    ShowKey(nRow);
}

void CDlgKeyboard::SetBackdrop(int nRow, BOOL bDark) {
    if (auto* text = dynamic_cast<CCtrlStatic*>(GetControl(kFirstKeyText + nRow))) text->m_bDarkBackdrop = bDark;
}

BOOL CDlgKeyboard::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int row = static_cast<int>(LOWORD(wParam)) - kFirstRadio;
    // Id 2003 selects row 3. A command from a control outside the radio range gives -1, which ends
    // the waiting for a key.
    m_nSelected = row >= 0 && row < g_nActionCount ? row : -1;
    for (int r = 0; r < g_nActionCount; ++r) SetBackdrop(r, r != m_nSelected);
    return CDlgOptionsBase::OnCommand(wParam, lParam);
}

void CDlgKeyboard::OnChar(UINT, UINT repeat, UINT) {
    if (m_nSelected == -1) return;
    g_actionTable[m_nSelected].key = static_cast<int32_t>(repeat & 0xFF);
    // Backdrop and key text need the row, so m_nSelected is cleared only after both are updated.
    SetBackdrop(m_nSelected, TRUE);
    ShowKeys(m_nSelected);
    m_nSelected = -1;
    m_bKeyTaken = true;
}

void CDlgKeyboard::NavigateByKey(int vk, CWnd* pFocusCtrl, LRESULT focusCode) {
    // The key just bound (Enter, Escape, an arrow) is the row's, not the screen's.
    if (m_bKeyTaken || m_nSelected != -1) {
        m_bKeyTaken = false;
        return;
    }
    CDlgOptionsBase::NavigateByKey(vk, pFocusCtrl, focusCode);
}

// A labelled action without a key keeps the screen open with a message. Actions without a label
// have no row to bind them in and are not checked.
void CDlgKeyboard::OnOK() {
    for (int r = 0; r < g_nActionCount; ++r)
        if (g_actionTable[r].label && *g_actionTable[r].label && g_actionTable[r].key == 0) {
            new CDlgMessageBox(this, "Not all controls are assigned");
            return;
        }
    EndDialog(IDOK);
}

void CDlgKeyboard::OnChildClosed() {
    delete m_pChild;
    m_pChild = nullptr;
}

void CDlgKeyboard::Revert() { LoadControls(); }
