#include "menu/controls/CtrlRadio.h"

namespace {

bool bounds(const CWnd* w) { return (w->GetStyle() & (WS_GROUP | WS_TABSTOP)) != 0; }

} // namespace

LRESULT CCtrlRadio::SetCheck(WPARAM wParam) {
    m_nState = (m_nState & ~3) | static_cast<int>(wParam & 3);
    return 0;
}

std::string CCtrlRadio::GetDrawText() const {
    if (m_bNotify && (m_nState & 1)) return "*" + m_strText;
    return m_strText;
}

void CCtrlRadio::Select() {
    m_nState = (m_nState | 1 | kDrawPressed) & ~2;
    GrabCapture();
    // The radios after this one up to (not including) the next group or tab-stop item.
    for (CWnd* w = GetWindow(GW_HWNDNEXT); w; w = w->GetWindow(GW_HWNDNEXT)) {
        auto* r = dynamic_cast<CCtrlRadio*>(w);
        if (!r || bounds(r)) break;
        r->m_nState &= ~3;
    }
    // This one and the radios before it, up to and including the first group or tab-stop item.
    for (CWnd* w = this; w; w = w->GetWindow(GW_HWNDPREV)) {
        auto* r = dynamic_cast<CCtrlRadio*>(w);
        if (!r) break;
        if (r == this) r->m_nState |= 1;
        else r->m_nState &= ~3;
        if (bounds(r)) break;
    }
    if (CWnd* parent = GetParent()) {
        if (m_bNotify)
            ::PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(this));
        else
            ::PostMessage(parent, WM_COMMAND, IDOK, 0);
    }
}

void CCtrlRadio::OnLButtonDown(UINT flags, CPoint point) {
    Select();
    CCtrlButton::OnLButtonDown(flags, point);
}

void CCtrlRadio::OnLButtonUp(UINT flags, CPoint point) {
    m_nState &= ~kDrawPressed;
    DropCapture();
    CCtrlButton::OnLButtonUp(flags, point);
}


void CCtrlRadio::OnChar(UINT key, UINT, UINT) {
    // Enter chooses the focused radio as a click would.
    if (key == VK_RETURN) {
        Select();
        m_nState &= ~kDrawPressed;
        DropCapture();
        CCtrlButton::Click();
    }
}

LRESULT CCtrlRadio::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_GETCHECK && IsMenuDispatched(this, message, wParam, lParam)) return m_nState & 1;
    return CCtrlButton::WindowProc(message, wParam, lParam);
}
