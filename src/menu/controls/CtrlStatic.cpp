/*
 * Shades the control's rectangle and writes its text, on the base class's path or as a wrapped
 * block. Both ways of setting the text only mark the layout as stale; the next paragraph Draw,
 * which has the device context and the font selected, measures it and keeps the result in
 * m_rcText.
 */
#include "menu/controls/CtrlStatic.h"

#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "platform/gfx/Gdi.h"

void CCtrlStatic::SetText(const std::string& text) {
    CCtrlBase::SetText(text);
    m_bLayoutDirty = TRUE;
}

LRESULT CCtrlStatic::OnSetText(WPARAM wParam, LPARAM lParam) {
    const LRESULT r = CCtrlBase::OnSetText(wParam, lParam);
    m_bLayoutDirty = TRUE;
    return r;
}

void CCtrlStatic::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) {
    // An empty text leaves out the backdrop too.
    if (m_strText.empty() || !pSurface) return;
    const RECT rc{left, top, right, bottom};
    if (m_bDarkBackdrop) DarkenRect(rc);
    else LightenRect(rc);
    if (!m_bParagraph) {
        CCtrlBase::Draw(left, top, right, bottom, pSurface, 0);
        return;
    }
    (void)nState;
    CDC* dc = pSurface->GetDC();
    if (!dc) return;
    CFont* previous = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
    if (m_bLayoutDirty) {
        m_bLayoutDirty = FALSE;
        // The kept rectangle is in surface coordinates, so it belongs to the place where the
        // control was drawn when measured.
        RECT text{left + 5, top + 5, right - 5, bottom - 5};
        RECT measured = text;
        dc->DrawText(m_strText, &measured, DT_WORDBREAK | DT_CALCRECT);
        const int shift = ((bottom - top) - (measured.bottom - measured.top)) / 2;
        measured.top += shift;
        measured.bottom += shift;
        measured.right = text.right; // the block keeps the control's width for the wrap
        m_rcText = measured;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(MenuColor(0));
    RECT out = m_rcText;
    dc->DrawText(m_strText, &out, DT_WORDBREAK);
    if (m_pFont) dc->SelectObject(previous);
    pSurface->ReleaseDC();
}
