// A radio button: choosing it checks it and clears the rest of its group (bounded by the
// items with WS_GROUP or WS_TABSTOP); it then reports itself, or confirms its screen.
#pragma once

#include "menu/controls/CtrlButton.h"

class CCtrlRadio : public CCtrlButton {
public:
    BOOL m_bNotify = FALSE;

    LRESULT SetCheck(WPARAM wParam) override;
    std::string GetDrawText() const override;
    void Select();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnChar(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_RADIOBUTTON; }
};
