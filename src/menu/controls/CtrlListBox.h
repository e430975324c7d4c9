// A list box: rows of texts on a stretched background, the selection on a dark fill, scrolled
// so that the selection stays in view; a click selects and reports (0x591).
#pragma once

#include "menu/CtrlBase.h"
#include "menu/controls/MenuItems.h"

#include <memory>

class CCtrlListBox : public CCtrlBase {
public:
    CCtrlListBox();
    ~CCtrlListBox() override;

    static constexpr UINT WM_LIST_CLICKED = WM_USER + 0x191;

    int m_nVisibleRows = 1;
    int m_nItemHeight = 0;
    int m_nCurSel = -1;
    int m_nTopIndex = 0;
    BOOL m_bMoreBelow = FALSE;
    BOOL m_bTracking = FALSE;
    menuItems m_list;
    COLORREF m_colors[3] = {};

    void SetCurSel(int index);
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    bool TakesFocus() const override { return true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void Measure();
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS; }

    std::unique_ptr<CSurface> m_pBackground;
};

// The height of "XXX" in a font (null: the default), one line.
int MeasureRowHeight(CFont* pFont);
