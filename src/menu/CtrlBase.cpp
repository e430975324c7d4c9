/*
 * Builds menu controls from template dialog items or data file records, and gives them their
 * shared text, font, drawing and input handling. Both creation paths choose a class, set the draw
 * flags and then make the window on the dialog; Attach later supplies the id, the mapped font and
 * the window's text. Messages enter through WindowProc, which turns away input the menu did not
 * dispatch. Painting messages draw nothing: the picture comes from Draw, which puts the label on a
 * surface. Capture, focus and colours are kept in the shared CMenuGlobal.
 */
#include "menu/CtrlBase.h"

#include "device/CacheFont.h"
#include "device/Direct3DIM.h"
#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "menu/ControlFactory.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlAVI.h"
#include "menu/controls/CtrlButton.h"
#include "menu/controls/CtrlCombo.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/controls/CtrlEdit.h"
#include "menu/controls/CtrlImageList.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/controls/CtrlProgress.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/controls/CtrlSlider.h"
#include "menu/controls/CtrlStatic.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>

namespace {

// The styles a template item passes on to its control. Alignment bits are not among them, so they
// must be turned into draw flags before this mask is applied.
constexpr DWORD kKeptStyles = WS_CHILD | WS_GROUP | WS_TABSTOP;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

bool IsMenuDispatched(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
    // Messages other than keyboard and mouse always pass, so creation, text and destruction work
    // even when no menu globals exist; input is refused then.
    if (!input) return true;
    if (!GlobalPtr<CMenuGlobal>::Exists()) return false;
    MSG msg;
    msg.hwnd = pWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return GlobalPtr<CMenuGlobal>::Get()->IsDispatched(&msg) != FALSE;
}

std::string TrimText(const std::string& text) {
    // b and e bound the kept part, with e one past its end. For " ok\r\n" they stop at 1 and 3,
    // giving "ok"; for blank text they meet and the result is empty.
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string StripAmpersands(std::string text) {
    // Both characters of a doubled "&&" go too, so a label cannot show an ampersand.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

UINT ButtonDrawFlags(DWORD style) {
    UINT flags = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the whole mask is compared; testing for any
    // bit would centre left-aligned and right-aligned buttons as well. BS_VCENTER combines BS_TOP
    // and BS_BOTTOM in the same way.
    if ((style & BS_CENTER) == BS_CENTER) flags |= DT_CENTER;
    else if ((style & BS_RIGHT) && !(style & BS_LEFT)) flags |= DT_RIGHT;
    if ((style & BS_VCENTER) == BS_VCENTER) flags |= DT_VCENTER;
    if (!(style & BS_MULTILINE)) flags |= DT_SINGLELINE;
    return flags;
}

CCtrlBase::~CCtrlBase() {
    // The window goes while this object's handlers can still run (the menu forgets it).
    if (m_hWnd) DestroyWindow();
    // Gives back the use taken in SetFont. At shutdown the font cache may already be gone, and
    // then there is nothing to give back.
    if (m_pFont && GlobalPtr<CCacheFont>::Exists()) GlobalPtr<CCacheFont>::Get()->Unuse(m_pFont);
    m_pFont = nullptr;
}

CCtrlBase* CCtrlBase::CreateFromTemplateItem(CWnd* pItem, CWnd* pDlg) {
    RECT rc;
    pItem->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while a child window is placed in client
    // coordinates.
    if (CWnd* temp = pItem->GetParent()) temp->ScreenToClient(&rc);
    const std::string& cls = pItem->GetClassName();
    DWORD style = pItem->GetStyle();
    std::string text;
    pItem->GetWindowText(text);

    CCtrlBase* ctrl = nullptr;
    UINT flags = 0;
    if (cls == "Edit") {
        ctrl = new CCtrlEdit();
        // Edit boxes, combo boxes, lists, sliders and buttons become tab stops even when the
        // template did not mark them so.
        style |= WS_TABSTOP;
    } else if (cls == "ComboBox") {
        ctrl = new CCtrlCombo();
        style |= WS_TABSTOP;
    } else if (cls == "ListBox") {
        ctrl = new CCtrlListBox();
        style |= WS_TABSTOP;
    } else if (cls == "msctls_trackbar32") {
        ctrl = new CCtrlSlider();
        style |= WS_TABSTOP;
    } else if (cls == "msctls_progress32") {
        ctrl = new CCtrlProgress();
    } else if (cls == "Static") {
        // For a static item the text can be a marker that selects the control class; only an exact
        // match counts, and any other text is an ordinary label.
        if (text == "Video:") ctrl = new CCtrlAVI();
        else if (text == "3-D:") ctrl = new CCtrlD3d();
        else if (text == "Paragraph:") {
            auto* s = new CCtrlStatic();
            s->m_bParagraph = TRUE;
            ctrl = s;
        } else if (text == "Image List:") ctrl = new CCtrlImageList();
        else {
            ctrl = new CCtrlStatic();
            // The low two bits tell left (0), centre (1) and right (2) apart; left needs no draw
            // flag.
            const DWORD align = style & 3;
            if (align == SS_CENTER) flags |= DT_CENTER;
            else if (align == SS_RIGHT) flags |= DT_RIGHT;
            // DrawText centres vertically only in single-line mode, so the two flags go together.
            if (style & SS_CENTERIMAGE) flags |= DT_VCENTER | DT_SINGLELINE;
        }
    } else if (cls == "Button") {
        // Only the automatic radio style makes a radio control, which keeps the template's own tab
        // stop setting. Every other button type becomes a CCtrlButton.
        if ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) ctrl = new CCtrlRadio();
        else {
            ctrl = new CCtrlButton();
            style |= WS_TABSTOP;
        }
        flags |= ButtonDrawFlags(style);
    }
    if (!ctrl) return nullptr;
    // Adds to whatever flags the control's constructor set, whereas CreateFromData replaces them
    // with the record's complete value.
    ctrl->m_nDrawFlags |= flags;
    if (!ctrl->Create(nullptr, text.c_str(), (style & kKeptStyles) | WS_VISIBLE, rc, pDlg,
                      static_cast<UINT>(pItem->GetDlgCtrlID()))) {
        delete ctrl;
        return nullptr;
    }
    return ctrl;
}

CCtrlBase* CCtrlBase::CreateFromData(const dialogDataRecord& r, CWnd* pDlg) {
    CCtrlBase* ctrl = CControlFactory::CreateControl(r.classId);
    if (!ctrl) return nullptr;
    ctrl->m_nID = r.nID;
    ctrl->m_nDrawFlags = r.nDrawFlags;
    ctrl->m_strText = r.strText;
    // The record's style is used unmasked, unlike a template item's, because WriteData stored the
    // style of a finished control.
    if (!ctrl->Create(nullptr, r.strText.c_str(), r.dwStyle, r.rc, pDlg, static_cast<UINT>(r.nID))) {
        delete ctrl;
        return nullptr;
    }
    return ctrl;
}

RECT CCtrlBase::RectInParent() const {
    RECT rc;
    GetWindowRect(&rc);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
    return rc;
}

dialogDataRecord CCtrlBase::WriteData() const {
    dialogDataRecord r;
    // A control whose exact type has no factory item gets the zero id here, and CreateFromData
    // cannot rebuild it from that record.
    r.classId = CControlFactory::ClassIdOf(this);
    r.rc = RectInParent();
    r.dwStyle = GetStyle();
    r.nID = m_nID;
    r.nDrawFlags = m_nDrawFlags;
    r.strText = m_strText;
    return r;
}

void CCtrlBase::SetFont(CPrivateFont* pFont) {
    // Setting the same font again must leave the use count alone. Past this point the two fonts
    // differ, so releasing the old one first cannot release the new one.
    if (pFont == m_pFont) return;
    CCacheFont* cache = GlobalPtr<CCacheFont>::Exists() ? GlobalPtr<CCacheFont>::Get() : nullptr;
    if (m_pFont && cache) cache->Unuse(m_pFont);
    m_pFont = pFont;
    if (m_pFont && cache) cache->Fetch(m_pFont->GetFontId()); // the control's own use
}

void CCtrlBase::Attach(int nID, CWnd* pDlg) {
    m_nID = nID;
    CMenuGlobal* menu = GlobalPtr<CMenuGlobal>::Get();
    bool mapped = false;
    CPrivateFont* font = menu->FontFor(pDlg ? pDlg->GetDlgCtrlID() : 0, nID, &mapped);
    // The default font is not stored, so a control without a mapped font keeps a null m_pFont and
    // draws with the font already in the context.
    if (font != menu->GetDefaultFont()) {
        SetFont(font);
    }
    // Has to follow SetFont: giving the use back earlier could leave the font with no user before
    // the control took its own.
    if (mapped) GlobalPtr<CCacheFont>::Get()->Unuse(font); // FontFor's use; SetFont took its own
    GetWindowText(m_strText);
}

LRESULT CCtrlBase::OnSetText(WPARAM wParam, LPARAM lParam) {
    const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    // Only the control's copy is trimmed; the window receives the text as sent. A null pointer
    // counts as empty text.
    m_strText = TrimText(text);
    return DefWindowProc(WM_SETTEXT, wParam, lParam);
}

void CCtrlBase::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) {
    if (!pSurface) return;
    const std::string text = GetDrawText();
    CDC* dc = pSurface->GetDC();
    // The early returns all come before a context is held, so each successful GetDC is matched by
    // the ReleaseDC below.
    if (!dc) return;
    DrawLabel(dc, text, RECT{left, top, right, bottom}, nState);
    pSurface->ReleaseDC();
}

void CCtrlBase::DrawLabel(CDC* pDC, std::string text, RECT rc, int nState) {
    CFont* previous = nullptr;
    // Kept apart from previous, which may be null even when a font was selected and has to be put
    // back.
    bool selected = false;
    if (m_pFont && pDC->GetCurrentFont() != m_pFont) {
        previous = pDC->SelectObject(m_pFont);
        selected = true;
    }
    text = StripAmpersands(std::move(text));
    pDC->SetBkMode(TRANSPARENT);
    // Only the highlight bit affects the colour: state 12, pressed and highlighted, gives 12 & 8
    // and so colour 1, while state 5 gives colour 0.
    pDC->SetTextColor(MenuColor((nState & kDrawHighlight) ? 1 : 0));
    pDC->DrawText(text, &rc, m_nDrawFlags);
    if (selected) pDC->SelectObject(previous);
}

void CCtrlBase::DarkenRect(const RECT& rc) {
    GlobalPtr<CDirect3DIM>::Get()->Darken(rc.left, rc.top, rc.right, rc.bottom, 0.4f);
}

void CCtrlBase::LightenRect(const RECT& rc) {
    GlobalPtr<CDirect3DIM>::Get()->Lighten(rc.left, rc.top, rc.right, rc.bottom, 0.25f);
}

void CCtrlBase::GrabCapture() { GlobalPtr<CMenuGlobal>::Get()->SetCapture(this); }
// Clears the menu's capture without checking that this control is the one holding it.
void CCtrlBase::DropCapture() { GlobalPtr<CMenuGlobal>::Get()->SetCapture(nullptr); }
void CCtrlBase::TakeFocus() { GlobalPtr<CMenuGlobal>::Get()->SetFocus(this); }
// An index outside the range is pulled to the nearest end, so -1 reads colour 0 and 7 reads colour
// 2.
COLORREF CCtrlBase::MenuColor(int index) { return GlobalPtr<CMenuGlobal>::Get()->GetColors()[std::clamp(index, 0, 2)]; }

void CCtrlBase::OnNcDestroy() {
    // The menu is told while this is still a live control, before the base class finishes with the
    // window. The check covers controls destroyed after the menu globals.
    if (GlobalPtr<CMenuGlobal>::Exists()) GlobalPtr<CMenuGlobal>::Get()->OnControlDestroyed(this);
    CWnd::OnNcDestroy();
}

LRESULT CCtrlBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Refused input goes to the default procedure, so the key and mouse handlers never see it.
    if (!IsMenuDispatched(this, message, wParam, lParam)) return DefWindowProc(message, wParam, lParam);
    switch (message) {
    // Reports the background as erased, so nothing is filled in behind what Draw put on the
    // surface.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return 0;
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
