// The owner of the device services (display, primary chain, 3-D device, input, sound, music)
// and of the per-frame tick: input poll, the installed frame function, flip.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/WinTypes.h"

class CWnd;
class CSurface;
class CDirectDraw;
class CDirect3DIM;
class CDirectInput;
class CDirectSound;
class CMusic;

class CGlobalInfo {
public:
    using FrameFunction = void (*)();

    // Creates the display, sound, music and input services, in that order.
    CGlobalInfo();
    virtual ~CGlobalInfo();
    CGlobalInfo(const CGlobalInfo&) = delete;
    CGlobalInfo& operator=(const CGlobalInfo&) = delete;

    // One frame; the flip's result, or the guard's value when a tick is already running.
    virtual int Tick();
    // Brings the display up on the window (replacing a chain made before); returns 1.
    virtual int Init(CWnd* window);

    void SetFrameFunction(FrameFunction fn) { m_pfnFrame = fn; }
    void FadeToBlack();
    void DrawOverlay(float alpha, int flip, int x, int y, int width, int height);

    CSurface* GetPrimary() const { return m_pPrimary; }
    static int GetTickGuard() { return s_nTickGuard; }

    // The video memory a display must report (strictly more) to get two back buffers.
    static constexpr DWORD kTwoBackBuffersAbove = 8388608;

    CSurface* m_pPrimary = nullptr;
    CMusic* m_pMusic = nullptr;
    CDirectSound* m_pSound = nullptr;
    CDirect3DIM* m_p3DDevice = nullptr;
    CDirectInput* m_pInput = nullptr;
    CDirectDraw* m_pDirectDraw = nullptr;
    FrameFunction m_pfnFrame = nullptr;

private:
    static int s_nTickGuard;
};
