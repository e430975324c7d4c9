#include "menu/controls/CtrlCombo.h"

#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlListBox.h"
#include "platform/gfx/Gdi.h"

namespace {

constexpr UINT_PTR kAbove = static_cast<UINT_PTR>(-1);

UINT_PTR timerId(int row) { return row < 0 ? kAbove : static_cast<UINT_PTR>(row); }

} // namespace

CCtrlCombo::CCtrlCombo()
    : m_pButtonUp(std::make_unique<CSurface>()), m_pButtonDown(std::make_unique<CSurface>()),
      m_pField(std::make_unique<CSurface>()), m_pListBackground(std::make_unique<CSurface>()) {
    LoadMenuBitmap(*m_pButtonUp, 141, 16, 16, RGB(120, 120, 120));
    LoadMenuBitmap(*m_pButtonDown, 142, 16, 16, RGB(80, 80, 80));
    LoadMenuBitmap(*m_pListBackground, 180, 64, 64, RGB(24, 56, 88));
    m_rcButtonSource = m_pButtonUp->GetRect();
}

CCtrlCombo::~CCtrlCombo() = default;

void CCtrlCombo::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    Layout();
}

void CCtrlCombo::Layout() {
    m_nItemHeight = MeasureRowHeight(m_pFont);
    const int h = m_nItemHeight;
    RECT rc = RectInParent();
    const int width = rc.right - rc.left;
    SetWindowPos(nullptr, 0, 0, width, h, SWP_NOMOVE | SWP_NOZORDER);
    const int buttonWidth = m_rcButtonSource.right - m_rcButtonSource.left;
    m_rcText = RECT{0, 0, std::max(0, width - buttonWidth), h};
    int dialogBottom = 480;
    if (CWnd* parent = GetParent()) {
        RECT client;
        parent->GetClientRect(&client);
        dialogBottom = client.bottom;
    }
    const int rows = std::max(1, (dialogBottom - rc.top - h) / h);
    m_rcList = RECT{0, h, width, h + rows * h};
    m_nVisibleRows = rows;
    // The field: bitmap 144 stretched to the text rectangle.
    CSurface field;
    LoadMenuBitmap(field, 144, 64, 16, RGB(200, 200, 200));
    const int fw = std::max(1, static_cast<int>(m_rcText.right)), fh = std::max(1, h);
    m_pField->CreateOffscreen(fw, fh, 0, 1);
    m_pField->Blt(&field, field.GetRect(), RECT{0, 0, fw, fh});
}

void CCtrlCombo::SetCurSel(int index) {
    const int count = m_list.Count();
    m_nCurSel = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    m_nTopIndex = ScrollTopFor(m_nCurSel, m_nTopIndex, m_nVisibleRows, count);
    m_bMoreBelow = count - m_nTopIndex > m_nVisibleRows;
}

void CCtrlCombo::KillScrollTimers() {
    if (!m_bTimer) return;
    KillTimer(timerId(m_nTimerRow));
    m_bTimer = false;
}

void CCtrlCombo::Open() {
    TakeFocus();
    GrabCapture();
    m_bDropped = TRUE;
    m_bPressed = TRUE;
    m_nSelOnOpen = m_nCurSel;
    if (m_nCurSel >= 0) {
        m_nTopIndex = 0;
        SetCurSel(m_nCurSel);
    }
}

void CCtrlCombo::CloseUp(bool bCancel) {
    KillScrollTimers();
    m_bDropped = FALSE;
    m_bPressed = FALSE;
    DropCapture();
    if (CWnd* parent = GetParent()) ::SetFocus(parent);
    if (bCancel) {
        // The field still shows the choice made before the list opened: so does the selection.
        m_nCurSel = m_bTextFollowsSelection ? m_nSelOnOpen : -1;
    } else if (m_nCurSel >= 0 && m_list.Count() > 0) {
        SendMessage(CB_SETCURSEL, static_cast<WPARAM>(m_nCurSel), 0);
        const LRESULT data = SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(m_nCurSel), 0);
        if (CWnd* parent = GetParent())
            ::PostMessage(parent, WM_COMBO_CHOSEN, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(this));
        if (m_bTextFollowsSelection && m_list.Has(m_nCurSel)) SetText(m_list.m_items[static_cast<size_t>(m_nCurSel)]);
    }
    m_nTopIndex = 0;
}

void CCtrlCombo::OnLButtonDown(UINT, CPoint point) {
    RECT client;
    GetClientRect(&client);
    if (CRect(client).PtInRect(point) && !m_bDropped) {
        Open();
        return;
    }
    CloseUp(!CRect(m_rcList).PtInRect(point));
}

void CCtrlCombo::OnMouseMove(UINT flags, CPoint point) {
    if (::GetCapture() != this) return;
    const RECT button{m_rcText.right, 0, m_rcList.right, m_nItemHeight};
    m_bPressed = (flags & MK_LBUTTON) && CRect(button).PtInRect(point);
    if (!((m_bDropped && CRect(m_rcList).PtInRect(point)) || CRect(m_rcText).PtInRect(point))) return;
    const int h = std::max(1, m_nItemHeight);
    const int row = point.y < m_rcList.top ? -1 : static_cast<int>(point.y - m_rcList.top) / h;
    const int lastRow = m_nVisibleRows - 1;
    if (row >= 0 && row != lastRow) {
        KillScrollTimers();
        SetCurSel(m_nTopIndex + row);
        m_bFromMouse = TRUE;
        return;
    }
    if (m_bFromMouse) {
        SetCurSel(m_nTopIndex + row);
        m_bFromMouse = FALSE;
    }
    if (!m_bTimer || m_nTimerRow != row) {
        KillScrollTimers();
        SetTimer(timerId(row), kScrollMs);
        m_nTimerRow = row;
        m_bTimer = true;
    }
}

void CCtrlCombo::OnTimer(UINT_PTR id) {
    if (!m_bDropped) {
        KillTimer(id);
        if (m_bTimer && timerId(m_nTimerRow) == id) m_bTimer = false;
        return;
    }
    const int row = id == kAbove ? -1 : static_cast<int>(id);
    if (row == -1 || row == m_nVisibleRows - 1) {
        SetCurSel(m_nTopIndex + row);
        if (row == -1 && m_nCurSel == 0) KillScrollTimers();
    }
}

void CCtrlCombo::OnLButtonUp(UINT, CPoint) {
    if (!m_bDropped) DropCapture();
    m_bPressed = FALSE;
}

void CCtrlCombo::OnKeyDown(UINT key, UINT, UINT) {
    if (!m_bDropped) {
        // Closed, Enter opens the list, so the keys reach every choice.
        if (key == VK_RETURN) Open();
        return;
    }
    switch (key) {
    case VK_RETURN: CloseUp(false); break;
    case VK_ESCAPE: CloseUp(true); break;
    case VK_UP: SetCurSel(m_nCurSel - 1); m_bFromMouse = FALSE; break;
    case VK_DOWN: SetCurSel(m_nCurSel + 1); m_bFromMouse = FALSE; break;
    default: break;
    }
}

void CCtrlCombo::Draw(int left, int top, int, int, CSurface* pSurface, int) {
    if (!pSurface) return;
    const int h = m_nItemHeight;
    const RECT field = m_pField->GetRect();
    pSurface->Blt(m_pField.get(), field, RECT{left, top, left + field.right, top + field.bottom});
    const int count = m_list.Count();
    const int width = m_rcList.right - m_rcList.left;
    if (m_bDropped) {
        const int shown = std::max(1, std::min(count, m_nVisibleRows));
        const SIZE bg = m_pListBackground->GetSize();
        const RECT src{0, 0, std::min<LONG>(width, bg.cx), std::min<LONG>(shown * h, bg.cy)};
        pSurface->Blt(m_pListBackground.get(), src,
                      RECT{left, top + m_rcList.top, left + width, top + m_rcList.top + shown * h});
    }
    CDC* dc = pSurface->GetDC();
    if (!dc) return;
    if (m_bDropped) {
        int items = std::min(m_nVisibleRows, count - m_nTopIndex);
        if (m_bMoreBelow) --items;
        for (int i = 0; i < items; ++i) {
            const int item = m_nTopIndex + i;
            const RECT row{left, top + m_rcList.top + i * h, left + width, top + m_rcList.top + (i + 1) * h};
            const bool selected = item == m_nCurSel;
            if (selected) dc->FillSolidRect(row, MenuColor(2));
            DrawLabel(dc, m_list.m_items[static_cast<size_t>(item)], row, selected ? kDrawHighlight : 0);
        }
        if (m_bMoreBelow) {
            const int i = std::max(items, 0);
            DrawLabel(dc, "More...", RECT{left, top + m_rcList.top + i * h, left + width, top + m_rcList.top + (i + 1) * h}, 0);
        }
    }
    CFont* previous = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    RECT text{left + m_rcText.left, top + m_rcText.top, left + m_rcText.right, top + m_rcText.bottom};
    dc->DrawText(StripAmpersands(m_strText), &text, m_nDrawFlags);
    if (m_pFont) dc->SelectObject(previous);
    pSurface->ReleaseDC();
    CSurface* button = m_bPressed ? m_pButtonDown.get() : m_pButtonUp.get();
    pSurface->Blt(button, button->GetRect(), RECT{left + m_rcText.right, top, left + m_rcList.right, top + h});
}

LRESULT CCtrlCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = static_cast<int>(wParam);
    switch (message) {
    case CB_ADDSTRING: {
        const int i = m_list.Add(reinterpret_cast<const char*>(lParam));
        m_bMoreBelow = m_list.Count() - m_nTopIndex > m_nVisibleRows;
        return i;
    }
    case CB_DELETESTRING:
        if (m_list.Delete(index)) SetCurSel(m_nCurSel);
        return m_list.Count();
    case CB_RESETCONTENT:
        m_list.Reset();
        m_nCurSel = -1;
        m_nTopIndex = 0;
        m_bMoreBelow = FALSE;
        return 0;
    case CB_GETCOUNT: return m_list.Count();
    case CB_GETLBTEXT: return m_list.GetText(index, reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN: return m_list.GetTextLen(index);
    case CB_GETCURSEL: return m_nCurSel;
    case CB_SETCURSEL:
        if (m_list.Has(index)) {
            m_nCurSel = index;
            m_bMoreBelow = m_list.Count() - m_nTopIndex > m_nVisibleRows;
            if (m_bTextFollowsSelection) SetWindowText(m_list.m_items[static_cast<size_t>(index)]);
        }
        return m_nCurSel;
    case CB_SELECTSTRING: {
        const int found = m_list.FindPrefix(index, reinterpret_cast<const char*>(lParam));
        if (found < 0) return CB_ERR;
        return SendMessage(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
    case CB_GETITEMDATA: return m_list.GetData(index);
    case CB_SETITEMDATA: m_list.SetData(index, static_cast<int32_t>(lParam)); return 0;
    default: return CCtrlBase::WindowProc(message, wParam, lParam);
    }
}
