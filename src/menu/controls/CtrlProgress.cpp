/*
 * Builds three surfaces in Attach and puts the bar together from them in Draw. Messages only store
 * the value and the range; Draw clamps a local copy, so a position beyond the range is kept as
 * given but shown at the nearer end. Attach has to run before Draw, since it sets the surface
 * sizes and the margin.
 */
#include "menu/controls/CtrlProgress.h"

#include "device/Surface.h"
#include "menu/MenuGlobal.h"

#include <algorithm>

void StretchMenuBitmap(CSurface& out, int nBitmapId, int width, int height, COLORREF fallback, SIZE* pSize) {
    CSurface source;
    LoadMenuBitmap(source, nBitmapId, std::max(1, width), std::max(1, height), fallback);
    const SIZE size = source.GetSize();
    if (pSize) *pSize = size;
    // A width or height of 0 or less takes the bitmap's own, which is why the size is read before
    // the output surface is created.
    if (width <= 0) width = size.cx;
    if (height <= 0) height = size.cy;
    out.CreateOffscreen(std::max(1, width), std::max(1, height), 0, 1);
    out.Blt(&source, source.GetRect(), RECT{0, 0, std::max(1, width), std::max(1, height)});
}

CCtrlProgress::CCtrlProgress()
    : m_pFrame(std::make_unique<CSurface>()), m_pFill(std::make_unique<CSurface>()),
      m_pEmpty(std::make_unique<CSurface>()) {}

CCtrlProgress::~CCtrlProgress() = default;

void CCtrlProgress::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    RECT rc;
    GetClientRect(&rc);
    const int w = rc.right, h = rc.bottom;
    SIZE frame{};
    StretchMenuBitmap(*m_pFrame, 151, w, h, RGB(40, 40, 40), &frame);
    // The margin is half the width of the unstretched bitmap: 20 wide gives 10.
    m_nMargin = frame.cx / 2;
    // The fill and the empty part keep their own heights (0: the bitmap's).
    StretchMenuBitmap(*m_pFill, 154, w, 0, RGB(252, 200, 103));
    StretchMenuBitmap(*m_pEmpty, 155, w, 0, RGB(64, 64, 64));
    // A missing frame is drawn as a plain box: keep its margin small.
    if (m_nMargin * 2 >= w) m_nMargin = std::min(4, w / 4);
}

void CCtrlProgress::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    if (!pSurface) return;
    const int value = std::clamp(m_nValue, m_nMin, m_nMax);
    const RECT f = m_pFrame->GetRect();
    pSurface->Blt(m_pFrame.get(), f, RECT{left, top, left + f.right, top + f.bottom});
    const int inner = (right - left) - 2 * m_nMargin;
    // An empty range stops here, before the division by its length.
    if (inner <= 0 || m_nMax <= m_nMin) return;
    // Multiplying first keeps the precision: value 25 of 0 to 100 over 200 inner pixels fills 50.
    const int fill = (value - m_nMin) * inner / (m_nMax - m_nMin);
    const int fh = m_pFill->GetSize().cy, eh = m_pEmpty->GetSize().cy;
    const int x = left + m_nMargin;
    if (fill > 0)
        pSurface->Blt(m_pFill.get(), RECT{0, 0, fill, fh},
                      RECT{x, top + (bottom - top - fh) / 2, x + fill, top + (bottom - top - fh) / 2 + fh});
    // Source and target start at the same inner column, so the empty part is uncovered or hidden
    // as the fill moves, never squeezed.
    if (inner - fill > 0)
        pSurface->Blt(m_pEmpty.get(), RECT{fill, 0, inner, eh},
                      RECT{x + fill, top + (bottom - top - eh) / 2, x + inner, top + (bottom - top - eh) / 2 + eh});
}

LRESULT CCtrlProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PBM_SETPOS: {
        const int previous = m_nValue;
        m_nValue = static_cast<int>(wParam);
        return previous;
    }
    case PBM_GETPOS: return m_nValue;
    case PBM_SETRANGE32: {
        // Each old bound keeps only its low 16 bits here: 0 and 100 give 0x640000.
        const LRESULT previous = MAKELPARAM(m_nMin, m_nMax);
        m_nMin = static_cast<int>(wParam);
        m_nMax = static_cast<int>(lParam);
        return previous;
    }
    default: return CCtrlBase::WindowProc(message, wParam, lParam);
    }
}
