/*
 * Builds a menu screen's window and controls, moves the focus by its keys, and tears it down
 * again. The constructor makes the window, fills it from the dialog data file or else from the
 * dialog template, and only then hands it to CMenuGlobal, which from there on feeds it input and
 * draws it. EndDialog destroys the window but not the object, so the result can still be read; the
 * destructor frees the controls. The live screens share one background surface, loaded again when
 * a screen opens, changes its bitmap or is reactivated.
 */
#include "menu/DialogBitmap.h"

#include "device/DirectDraw.h"
#include "device/DirectInput.h"
#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "files/MgrFile.h"
#include "menu/ControlFactory.h"
#include "menu/CtrlBase.h"
#include "menu/DialogData.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlAVI.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlListBox.h"
#include "platform/fs/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Made by the first load and deleted by the destructor that brings the live count to 0. It holds
// one bitmap at a time, that of the last screen to load one.
CSurface* g_pBackground = nullptr;
int g_nLiveDialogs = 0;

void loadBackground(int nBitmapId) {
    if (!g_pBackground) g_pBackground = new CSurface();
    LoadMenuBitmap(*g_pBackground, nBitmapId, 640, 480, RGB(8, 40, 72));
}

} // namespace

CSurface* CDialogBitmap::GetBackgroundSurface() { return g_pBackground; }
int CDialogBitmap::GetLiveCount() { return g_nLiveDialogs; }

CDialogBitmap::CDialogBitmap(int nTemplateId, CWnd* pParent) : m_nTemplateId(nTemplateId) {
    CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
    m_pFont = menu->DialogFont(nTemplateId);
    // The cast gives null for a parent that is no screen. A screen opened from another is linked
    // both ways: the opener deletes its child, and a child that goes first clears the opener's
    // pointer.
    if (auto* opener = dynamic_cast<CDialogBitmap*>(pParent)) {
        opener->m_pChild = this;
        m_pOpener = opener;
    }
    Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, RECT{0, 0, 640, 480}, pParent,
           static_cast<UINT>(nTemplateId));
    SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    loadBackground(m_nBackground);
    if (!LoadDialogData(nTemplateId)) {
        if (CSurface* primary = CSurface::GetPrimaryChain()) primary->CopyFrontToBack(1);
        if (GlobalPtr<CDirectDraw>::Exists()) GlobalPtr<CDirectDraw>::Get()->FlipToGDI(0);
        BuildFromTemplate(nTemplateId);
        SaveDialogData(nTemplateId);
    }
    // Comes after the controls exist, because Activate lists the window's children for hits and
    // drawing. The focus is set after that, since Activate moves it to the dialog itself when it
    // lies outside this screen.
    menu->Activate(this);
    for (CCtrlBase* c : m_controls)
        if (dynamic_cast<CCtrlEdit*>(c) || dynamic_cast<CCtrlListBox*>(c) || dynamic_cast<CCtrlAVI*>(c)) {
            menu->SetFocus(c);
            break;
        }
    ++g_nLiveDialogs;
}

CDialogBitmap::~CDialogBitmap() {
    // A screen still open on this one goes first; the opener forgets this one.
    delete m_pChild;
    m_pChild = nullptr;
    if (m_pOpener && m_pOpener->m_pChild == this) m_pOpener->m_pChild = nullptr;
    // The window goes first, so that its handlers (and its controls') still run.
    if (m_hWnd) DestroyWindow();
    for (CCtrlBase* c : m_controls) delete c;
    m_controls.clear();
    if (--g_nLiveDialogs <= 0) {
        g_nLiveDialogs = 0;
        delete g_pBackground;
        g_pBackground = nullptr;
    }
}

// Takes ownership of pCtrl: RemoveControl or the destructor deletes it. The order of calls becomes
// the Tab order, as MoveFocus walks m_controls.
void CDialogBitmap::AddControl(CCtrlBase* pCtrl, int nID) {
    pCtrl->SetFont(m_pFont);
    pCtrl->Attach(nID, this);
    m_controls.push_back(pCtrl);
}

void CDialogBitmap::BuildFromTemplate(int nTemplateId) {
    CDialog temp;
    if (!temp.Create(static_cast<UINT>(nTemplateId), nullptr)) {
        std::fprintf(stderr, "marrowfin: there is no dialog template %d; the screen has no controls\n", nTemplateId);
        return;
    }
    for (CWnd* item : temp.GetChildren())
        if (CCtrlBase* c = CCtrlBase::CreateFromTemplateItem(item, this)) AddControl(c, item->GetDlgCtrlID());
    temp.DestroyWindow();
}

bool CDialogBitmap::LoadDialogData(int nTemplateId) {
    const std::string found = GlobalPtr<CMgrFile>::Get()->FindFile(DialogDataFileName(nTemplateId));
    if (found.empty()) return false;
    TMemMapFile file(found.c_str(), 0, 0);
    if (!file.m_pView) return false;
    std::vector<dialogDataRecord> records;
    if (!ParseDialogData(file.m_pView, static_cast<size_t>(file.m_nSize), records)) {
        std::fprintf(stderr, "marrowfin: %s is not a dialog data file of this game; it is made again\n",
                     found.c_str());
        return false;
    }
    for (const auto& r : records)
        if (CCtrlBase* c = CCtrlBase::CreateFromData(r, this)) AddControl(c, r.nID);
    return true;
}

bool CDialogBitmap::SaveDialogData(int nTemplateId) {
    std::vector<dialogDataRecord> records;
    for (CWnd* child : GetChildren())
        if (auto* c = dynamic_cast<CCtrlBase*>(child)) records.push_back(c->WriteData());
    const std::string name = DialogDataFileName(nTemplateId);
    std::string error;
    if (platform::fs::WriteFileAtomically(name, SerializeDialogData(records), &error)) return true;
    // Only a cache: the screen works from its template; say so once per screen and run.
    static std::set<int> reported;
    if (reported.insert(nTemplateId).second)
        std::fprintf(stderr, "marrowfin: %s cannot be written (%s); the screen is built from its template\n",
                     name.c_str(), error.c_str());
    return false;
}

// The order matters: UpdateData(TRUE) reads the controls while their windows still exist, and the
// result is in place before DestroyWindow sets off OnDestroy, where the menu moves on to the
// screen below.
void CDialogBitmap::EndDialog(int nResult) {
    UpdateData(TRUE);
    m_nResult = nResult;
    DestroyWindow();
}

void CDialogBitmap::DrawBackground(CSurface* pSurface) {
    if (m_bFirstDraw) {
        UpdateData(FALSE);
        m_bFirstDraw = FALSE;
    }
    if (g_pBackground && pSurface) {
        // A fallback fill may be smaller than the part a screen draws: take what there is.
        RECT src = m_rcSource;
        // With the source at 0, 0, 640, 480 and a 320x200 surface, src shrinks to 320x200 while
        // the destination stays the full screen.
        const SIZE size = g_pBackground->GetSize();
        src.right = std::min<LONG>(src.right, size.cx);
        src.bottom = std::min<LONG>(src.bottom, size.cy);
        if (src.right > src.left && src.bottom > src.top) pSurface->Blt(g_pBackground, src, RECT{0, 0, 640, 480});
    }
}

// Runs when the screen above has gone. That screen may have loaded its own bitmap into the shared
// surface, so this one's is loaded again.
LRESULT CDialogBitmap::OnReactivate(WPARAM, LPARAM) {
    loadBackground(m_nBackground);
    OnChildClosed();
    return 0;
}

void CDialogBitmap::SetBackground(int nBitmapId) {
    m_nBackground = nBitmapId;
    loadBackground(nBitmapId);
}

// Does nothing for a control that is not in m_controls. The pointer leaves the list before the
// window goes, so code run by DestroyWindow cannot find it there; Activate then rebuilds the
// menu's list.
void CDialogBitmap::RemoveControl(CCtrlBase* pCtrl) {
    auto it = std::find(m_controls.begin(), m_controls.end(), pCtrl);
    if (it == m_controls.end()) return;
    m_controls.erase(it);
    pCtrl->DestroyWindow();
    delete pCtrl;
    GlobalPtr<CMenuGlobal>::Get()->Activate(this);
}

CCtrlBase* CDialogBitmap::GetControl(int nID) const {
    for (CCtrlBase* c : m_controls)
        if (c->GetID() == nID) return c;
    return nullptr;
}

BOOL CDialogBitmap::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam)) return TRUE; // a screen's own handler for the id
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    case kBackCommand: EndDialog(kBackCommand); return TRUE;
    default: return FALSE;
    }
}

void CDialogBitmap::OnDestroy() {
    if (GlobalPtr<CMenuGlobal>::Exists()) GlobalPtr<CMenuGlobal>::Get()->OnDialogDestroyed(this);
    CWnd::OnDestroy();
}

// The candidates are gathered anew on each call, as controls may have been hidden or disabled
// since. A pFrom that is null or not among them starts at the first control going forward, at the
// last going back.
void CDialogBitmap::MoveFocus(CWnd* pFrom, bool bForward, bool bByPosition) {
    std::vector<CCtrlBase*> order;
    for (CCtrlBase* c : m_controls)
        if (c->IsWindow() && c->IsWindowVisible() && c->IsWindowEnabled() && c->TakesFocus()) order.push_back(c);
    if (order.empty()) return;
    // Tops are compared to the pixel: a control at top 100, left 300 comes before one at top 101,
    // left 20.
    if (bByPosition)
        std::stable_sort(order.begin(), order.end(), [](const CCtrlBase* a, const CCtrlBase* b) {
            RECT ra, rb;
            a->GetWindowRect(&ra);
            b->GetWindowRect(&rb);
            return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
        });
    auto it = std::find(order.begin(), order.end(), pFrom);
    size_t next;
    if (it == order.end()) next = bForward ? 0 : order.size() - 1;
    else {
        const size_t i = static_cast<size_t>(it - order.begin());
        // Wraps round at both ends. Adding the size before subtracting keeps the unsigned index
        // from passing below zero: going back from index 0 of 4 gives (0 + 4 - 1) % 4 = 3.
        next = bForward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    GlobalPtr<CMenuGlobal>::Get()->SetFocus(order[next]);
}

void CDialogBitmap::NavigateByKey(int vk, CWnd* pFocusCtrl, LRESULT focusCode) {
    // A control that wants every key (an open combo list) keeps them all, Tab included.
    if (focusCode & DLGC_WANTALLKEYS) return;
    const bool wantsArrows = (focusCode & DLGC_WANTARROWS) != 0;
    switch (vk) {
    case VK_TAB: {
        const uint8_t* keys = GlobalPtr<CDirectInput>::Get()->GetKeys();
        const bool shift = (keys[DIK_LSHIFT] & 0x80) || (keys[DIK_RSHIFT] & 0x80);
        MoveFocus(pFocusCtrl, !shift, false);
        break;
    }
    case VK_UP:
    case VK_LEFT:
        if (!wantsArrows) MoveFocus(pFocusCtrl, false, true);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        if (!wantsArrows) MoveFocus(pFocusCtrl, true, true);
        break;
    // The command is posted, not sent, so the screen is not destroyed while the menu frame that
    // called this is still running.
    case VK_RETURN:
        // A focused button or radio takes Enter as its click; anything else confirms the screen.
        if (!(focusCode & (DLGC_BUTTON | DLGC_RADIOBUTTON))) PostMessage(WM_COMMAND, IDOK, 0);
        break;
    case VK_ESCAPE: PostMessage(WM_COMMAND, IDCANCEL, 0); break;
    default: break;
    }
}

LRESULT CDialogBitmap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Input that the menu did not hand out itself gets default handling only, so a key or click
    // does not act a second time when it also arrives from the system.
    if (!IsMenuDispatched(this, message, wParam, lParam)) return DefWindowProc(message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return 0;
    case CMenuGlobal::WM_MENU_REACTIVATE: return OnReactivate(wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
