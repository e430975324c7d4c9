// A slider: a thumb dragged along a stretched track. Its value (0 to 100) is read and set
// with TBM_GETPOS and TBM_SETPOS (lParam the value); Left and Right move it by 10.
#pragma once

#include "menu/CtrlBase.h"

#include <memory>

class CCtrlSlider : public CCtrlBase {
public:
    CCtrlSlider();
    ~CCtrlSlider() override;

    RECT m_rcTrackSource{};
    RECT m_rcThumbSource{};
    int m_nThumbPos = 50;
    int m_nMaxOffset = 0;
    int m_nRange = 100;
    BOOL m_bDragging = FALSE;

    void Attach(int nID, CWnd* pDlg) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    bool TakesFocus() const override { return true; }
    // The value (0 to the range) the thumb's place stands for, and the other way round.
    int GetPos() const;
    void SetPos(int value);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int MinOffset() const;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override { return DLGC_WANTARROWS; }

    std::unique_ptr<CSurface> m_pTrack, m_pThumb;
};
