/*
 * Stores the thumb's left edge in pixels and works the value out from it on demand. Dragging
 * writes the pixel place directly, while keys and TBM_SETPOS go through SetPos. Attach must come
 * first, because it sets the far end of the travel that both conversions use.
 */
#include "menu/controls/CtrlSlider.h"

#include "device/Surface.h"
#include "menu/MenuGlobal.h"

#include <algorithm>

CCtrlSlider::CCtrlSlider() : m_pTrack(std::make_unique<CSurface>()), m_pThumb(std::make_unique<CSurface>()) {
    LoadMenuBitmap(*m_pTrack, 149, 64, 6, RGB(120, 120, 120));
    LoadMenuBitmap(*m_pThumb, 148, 12, 20, RGB(252, 200, 103));
    m_rcTrackSource = m_pTrack->GetRect();
    m_rcThumbSource = m_pThumb->GetRect();
    m_pThumb->SetColorKey(RGB(255, 0, 255));
}

CCtrlSlider::~CCtrlSlider() = default;

void CCtrlSlider::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    RECT rc;
    GetClientRect(&rc);
    // The thumb stops half its width short of the right edge: width 224 and thumb 12 give 224 - 18
    // = 206, against a lower end of 6.
    m_nMaxOffset = static_cast<int>(rc.right) - m_rcThumbSource.right * 3 / 2;
}

int CCtrlSlider::MinOffset() const { return m_rcThumbSource.right / 2; }

int CCtrlSlider::GetPos() const {
    const int span = m_nMaxOffset - MinOffset();
    if (span <= 0) return 0;
    // Adding half the span rounds to the nearest value. With ends 6 and 206, place 57 gives (51 *
    // 100 + 100) / 200 = 26.
    return std::clamp(((m_nThumbPos - MinOffset()) * m_nRange + span / 2) / span, 0, m_nRange);
}

void CCtrlSlider::SetPos(int value) {
    const int span = std::max(0, m_nMaxOffset - MinOffset());
    const int range = std::max(1, m_nRange);
    // The inverse also rounds: 26 gives 6 + (5200 + 50) / 100 = 58, which GetPos reads back as 26.
    m_nThumbPos = MinOffset() + (std::clamp(value, 0, m_nRange) * span + range / 2) / range;
}

void CCtrlSlider::OnLButtonDown(UINT flags, CPoint point) {
    RECT thumb = m_rcThumbSource;
    thumb.left += m_nThumbPos;
    thumb.right += m_nThumbPos;
    // A press beside the thumb starts no drag and does not move it.
    if (CRect(thumb).PtInRect(point)) {
        m_bDragging = TRUE;
        GrabCapture();
    }
    CCtrlBase::OnLButtonDown(flags, point);
}

void CCtrlSlider::OnLButtonUp(UINT flags, CPoint point) {
    DropCapture();
    m_bDragging = FALSE;
    CCtrlBase::OnLButtonUp(flags, point);
}

void CCtrlSlider::OnMouseMove(UINT, CPoint point) {
    RECT rc;
    GetClientRect(&rc);
    // Outside the client area the thumb holds its last place, though the drag goes on.
    if (!m_bDragging || !CRect(rc).PtInRect(point)) return;
    const int half = m_rcThumbSource.right / 2;
    // The thumb is centred on the pointer. The inner max keeps the upper bound from falling below
    // the lower one in a control too narrow for the travel.
    m_nThumbPos = std::clamp(static_cast<int>(point.x) - half, half,
                             std::max(half, static_cast<int>(rc.right) - m_rcThumbSource.right * 3 / 2));
}

void CCtrlSlider::OnKeyDown(UINT key, UINT, UINT) {
    // SetPos clamps, so Right at 95 ends at 100.
    if (key == VK_LEFT) SetPos(GetPos() - 10);
    else if (key == VK_RIGHT) SetPos(GetPos() + 10);
}

void CCtrlSlider::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    if (!pSurface) return;
    const int th = m_rcTrackSource.bottom;
    const int y = top + ((bottom - top) - th) / 2;
    pSurface->Blt(m_pTrack.get(), m_rcTrackSource, RECT{left, y, right, y + th});
    const RECT t = m_rcThumbSource;
    pSurface->Blt(m_pThumb.get(), t, RECT{left + m_nThumbPos, top, left + m_nThumbPos + t.right, top + t.bottom});
}

LRESULT CCtrlSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TBM_GETPOS) return GetPos();
    if (message == TBM_SETPOS) {
        SetPos(static_cast<int>(lParam));
        return 0;
    }
    return CCtrlBase::WindowProc(message, wParam, lParam);
}
