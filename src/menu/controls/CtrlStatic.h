// A static text on a dark (or light) backdrop; in paragraph mode a word-wrapped block
// centred vertically in the control.
#pragma once

#include "menu/CtrlBase.h"

class CCtrlStatic : public CCtrlBase {
public:
    BOOL m_bParagraph = FALSE;
    BOOL m_bLayoutDirty = TRUE;
    RECT m_rcText{};
    BOOL m_bDarkBackdrop = TRUE;

    void SetText(const std::string& text) override;
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
};
