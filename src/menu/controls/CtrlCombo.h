// A drop-down combo box: a field with the chosen text and a drop button; open, a list below it
// reaching to the bottom of the screen, scrolled by the pointer resting on its last row (or
// above it) and showing "More..." while items follow; a confirmed choice is reported (0x590).
#pragma once

#include "menu/CtrlBase.h"
#include "menu/controls/MenuItems.h"

#include <memory>

class CCtrlCombo : public CCtrlBase {
public:
    CCtrlCombo();
    ~CCtrlCombo() override;

    static constexpr UINT WM_COMBO_CHOSEN = WM_USER + 0x190;
    static constexpr UINT kScrollMs = 150;

    RECT m_rcButtonSource{};
    RECT m_rcText{};
    RECT m_rcList{};
    int m_nVisibleRows = 1;
    BOOL m_bDropped = FALSE;
    BOOL m_bPressed = FALSE;
    BOOL m_bFromMouse = TRUE;
    int m_nItemHeight = 0;
    int m_nCurSel = -1;
    int m_nTopIndex = 0;
    BOOL m_bMoreBelow = FALSE;
    menuItems m_list;
    BOOL m_bTextFollowsSelection = TRUE;

    void Attach(int nID, CWnd* pDlg) override;
    void Layout();
    void SetCurSel(int index);
    void CloseUp(bool bCancel);
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    bool TakesFocus() const override { return true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;
    // Open: every key is the list's. Closed: Enter opens it, the arrows move the focus on.
    UINT OnGetDlgCode() override { return m_bDropped ? DLGC_WANTALLKEYS : DLGC_BUTTON; }
    void Open();
    void KillScrollTimers();

    std::unique_ptr<CSurface> m_pButtonUp, m_pButtonDown, m_pField, m_pListBackground;
    int m_nSelOnOpen = -1; // the selection shown when the list opened, kept by Escape
    int m_nTimerRow = 0;
    bool m_bTimer = false;
};
