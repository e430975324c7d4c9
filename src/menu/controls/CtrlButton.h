// A push button: highlighted while it has the focus (the pointer over it gives it the focus),
// fires its command when pressed, with the rollover and click sounds.
#pragma once

#include "menu/CtrlBase.h"

class CCtrlButton : public CCtrlBase {
public:
    int m_nState = 0; // 1 and 2 check state, 4 pressed, 8 focused

    virtual LRESULT SetCheck(WPARAM wParam);
    virtual LRESULT Click();
    void Attach(int nID, CWnd* pDlg) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    bool TakesFocus() const override { return true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The two menu sounds, loaded on first use and kept for the run.
    static void PlayRollover();
    static void PlayClick();
    // Tests: sees the name of every menu sound played, and forgets the loaded sounds (a new
    // sound service has none of them).
    using SoundHook = void (*)(const char* name);
    static void SetSoundHook(SoundHook hook);

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;
    void OnChar(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON; }
};
