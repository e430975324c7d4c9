// A one-line edit field: letters, digits and spaces typed anywhere on its screen (it listens
// to every key), Backspace or Left deleting, a blinking "_" caret.
#pragma once

#include "menu/CtrlBase.h"

class CCtrlEdit : public CCtrlBase {
public:
    CCtrlEdit() { m_nDrawFlags = DT_VCENTER_SINGLELINE; }

    BOOL m_bCaretOn = FALSE;

    std::string GetDrawText() const override;
    void Attach(int nID, CWnd* pDlg) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    bool TakesFocus() const override { return true; }

    static constexpr UINT DT_VCENTER_SINGLELINE = 0x24;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnChar(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
};
