/*
 * Runs a list of texts from the mouse, the keys and LB_ messages. Sizes are measured on first
 * need, and SetCurSel then clamps the selection and lets ScrollTopFor pick the first row, from
 * which Draw paints downwards. A click or a key move posts WM_LIST_CLICKED to the parent, while
 * dragging changes the selection without a post.
 */
#include "menu/controls/CtrlListBox.h"

#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "menu/MenuGlobal.h"
#include "menu/controls/CtrlButton.h"
#include "platform/gfx/Gdi.h"

int MeasureRowHeight(CFont* pFont) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* previous = pFont ? dc.SelectObject(pFont) : nullptr;
    RECT rc{0, 0, 1000, 1000};
    // DT_CALCRECT draws nothing and only fits the rectangle to the text. The result is at least 1,
    // so callers can divide by it.
    dc.DrawText("XXX", &rc, DT_CALCRECT | DT_SINGLELINE);
    if (pFont) dc.SelectObject(previous);
    return std::max<int>(1, rc.bottom - rc.top);
}

CCtrlListBox::CCtrlListBox() : m_pBackground(std::make_unique<CSurface>()) {
    LoadMenuBitmap(*m_pBackground, 180, 64, 64, RGB(24, 56, 88));
    const COLORREF* c = GlobalPtr<CMenuGlobal>::Get()->GetColors();
    for (int i = 0; i < 3; ++i) m_colors[i] = c[i];
}

CCtrlListBox::~CCtrlListBox() = default;

void CCtrlListBox::Measure() {
    // A height above 0 is kept, so the font and the client size count only at the first measuring.
    if (m_nItemHeight > 0) return;
    m_nItemHeight = MeasureRowHeight(m_pFont) + 2;
    RECT rc;
    GetClientRect(&rc);
    // A 13-high font gives rows of 15, and a client height of 100 then holds 6 whole rows.
    m_nVisibleRows = std::max(1, static_cast<int>(rc.bottom - rc.top) / m_nItemHeight);
}

void CCtrlListBox::SetCurSel(int index) {
    Measure();
    // In an empty list both bounds are -1, so the result is no selection.
    m_nCurSel = std::clamp(index, -1, m_list.Count() - 1);
    m_nTopIndex = ScrollTopFor(m_nCurSel, m_nTopIndex, m_nVisibleRows, m_list.Count());
    // With 10 items, top row 3 and 5 visible rows, 7 remain from the top, more than fit, so the
    // flag is set.
    m_bMoreBelow = m_list.Count() - m_nTopIndex > m_nVisibleRows;
}

void CCtrlListBox::OnKeyDown(UINT key, UINT, UINT) {
    const int before = m_nCurSel;
    // Up with nothing selected goes to row 0. Down on the last row is clamped back, so the
    // selection is unchanged and nothing is posted.
    if (key == VK_UP) SetCurSel(std::max(0, m_nCurSel - 1));
    else if (key == VK_DOWN) SetCurSel(m_nCurSel + 1);
    // A choice by keys is reported as a click's is (without its sound), so a screen that
    // follows the clicked item follows the keys too.
    if (m_nCurSel != before && m_nCurSel >= 0)
        if (CWnd* parent = GetParent())
            ::PostMessage(parent, WM_LIST_CLICKED, static_cast<WPARAM>(m_nCurSel), reinterpret_cast<LPARAM>(this));
}

void CCtrlListBox::OnLButtonDown(UINT flags, CPoint point) {
    Measure();
    const int item = static_cast<int>(point.y) / m_nItemHeight + m_nTopIndex;
    // Division rounds towards zero, so without the test on y a point just above the control would
    // hit the top row. With rows of 15 and top row 4, y = 37 gives item 2 + 4 = 6.
    if (point.y >= 0 && m_list.Has(item)) {
        CCtrlButton::PlayClick();
        SetCurSel(item);
        m_bTracking = TRUE;
        GrabCapture();
        if (CWnd* parent = GetParent())
            ::PostMessage(parent, WM_LIST_CLICKED, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(this));
    }
    CCtrlBase::OnLButtonDown(flags, point);
}

void CCtrlListBox::OnMouseMove(UINT flags, CPoint point) {
    TakeFocus();
    if (!m_bTracking) return;
    Measure();
    const int item = static_cast<int>(point.y) / m_nItemHeight + m_nTopIndex;
    // Off the rows the selection stays where the drag last put it.
    if (point.y >= 0 && m_list.Has(item)) SetCurSel(item);
}

void CCtrlListBox::OnLButtonUp(UINT flags, CPoint point) {
    DropCapture();
    m_bTracking = FALSE;
    CCtrlBase::OnLButtonUp(flags, point);
}

void CCtrlListBox::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    if (!pSurface) return;
    Measure();
    pSurface->Blt(m_pBackground.get(), m_pBackground->GetRect(), RECT{left, top, right, bottom});
    CDC* dc = pSurface->GetDC();
    if (!dc) return;
    dc->DrawFocusRect(RECT{left, top, right, bottom});
    CFont* previous = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    const int h = m_nItemHeight;
    for (int i = 0, item = m_nTopIndex; m_list.Has(item); ++i, ++item) {
        RECT row{left + 10, top + i * h, right - 10, top + (i + 1) * h};
        // A row that does not fit whole is left out.
        if (row.bottom > bottom) break;
        if (item == m_nCurSel) dc->FillSolidRect(RECT{left + 5, row.top + 2, right - 15, row.bottom - 2}, m_colors[2]);
        dc->SetTextColor(m_colors[0]);
        dc->DrawText(m_list.m_items[static_cast<size_t>(item)], &row, DT_SINGLELINE | DT_VCENTER);
    }
    if (m_pFont) dc->SelectObject(previous);
    pSurface->ReleaseDC();
}

LRESULT CCtrlListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING: {
        const int i = m_list.Add(reinterpret_cast<const char*>(lParam));
        Measure();
        m_bMoreBelow = m_list.Count() - m_nTopIndex > m_nVisibleRows;
        return i;
    }
    case LB_DELETESTRING:
        // Setting the same index again clamps it to the shorter list and refreshes the scroll:
        // with 5 items and row 4 selected, a deletion leaves row 3 selected.
        if (m_list.Delete(index)) SetCurSel(m_nCurSel);
        return m_list.Count();
    case LB_RESETCONTENT:
        m_list.Reset();
        m_nCurSel = -1;
        m_nTopIndex = 0;
        m_bMoreBelow = FALSE;
        return 0;
    case LB_GETCOUNT: return m_list.Count();
    case LB_GETTEXT: return m_list.GetText(index, reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN: return m_list.GetTextLen(index);
    case LB_GETCURSEL: return m_nCurSel;
    case LB_SETCURSEL:
        Measure();
        // Unlike SetCurSel, this leaves the top row alone and ignores an index outside the list.
        if (m_list.Has(index)) {
            m_nCurSel = index;
            m_bMoreBelow = m_list.Count() - m_nTopIndex > m_nVisibleRows;
        }
        return m_nCurSel;
    case LB_SELECTSTRING: {
        // The search starts at the given row itself; -1 is clamped to 0 there, so it covers the
        // list from its first row.
        const int found = m_list.FindPrefix(index, reinterpret_cast<const char*>(lParam));
        if (found < 0) return LB_ERR;
        return SendMessage(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    }
    case LB_GETITEMDATA: return m_list.GetData(index);
    case LB_SETITEMDATA: m_list.SetData(index, static_cast<int32_t>(lParam)); return 0;
    default: return CCtrlBase::WindowProc(message, wParam, lParam);
    }
}
