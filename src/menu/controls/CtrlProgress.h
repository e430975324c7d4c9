// A progress bar: a frame with the filled part and the empty part inside. Its range and value
// are set with PBM_SETRANGE32 (wParam low, lParam high) and PBM_SETPOS (wParam the value,
// giving back the one before); PBM_GETPOS reads it.
#pragma once

#include "menu/CtrlBase.h"

#include <memory>

class CCtrlProgress : public CCtrlBase {
public:
    CCtrlProgress();
    ~CCtrlProgress() override;

    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 25;
    int m_nMargin = 0;

    void Attach(int nID, CWnd* pDlg) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    std::unique_ptr<CSurface> m_pFrame, m_pFill, m_pEmpty;
};

// A menu bitmap stretched to a size into a surface of that size (a plain fill of the fallback
// colour when the bitmap is missing). The bitmap's own size goes to *pSize when asked.
void StretchMenuBitmap(CSurface& out, int nBitmapId, int width, int height, COLORREF fallback,
                       SIZE* pSize = nullptr);
