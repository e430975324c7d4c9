// An animated picture: its frames are consecutive bitmap ids, shared through the surface cache
// when there is one, shown one after another at the control's top-left. A screen gives it its
// frames with SetFrames.
#pragma once

#include "menu/controls/CtrlStatic.h"

#include <vector>

class CCtrlImageList : public CCtrlStatic {
public:
    ~CCtrlImageList() override;

    // Frames nFirstBitmap .. nFirstBitmap + nCount - 1, the next one every nIntervalMs.
    void SetFrames(int nFirstBitmap, int nCount, UINT nIntervalMs);
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;
    int GetFrameCount() const { return m_nFrames; }
    int GetCurrentFrame() const { return m_nCurrent; }

protected:
    void OnTimer(UINT_PTR id) override;
    void ReleaseFrames();

    struct frame {
        CSurface* pSurface = nullptr;
        bool bCached = false; // held through the surface cache, else owned here
    };
    std::vector<frame> m_frames;
    int m_nFrames = 0;
    int m_nCurrent = 0;
    BOOL m_bReady = FALSE;
};
