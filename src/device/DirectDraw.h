// The program's one display object: the full-screen mode, the creator of every surface and
// the choice of the 3-D device whose Z-buffer formats the primary chain uses.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/gfx/Surface.h"


class CDirectDraw {
public:
    // Creates the display object for the driver chosen in the settings (the binary value
    // "Screen" of the section "Options", only read), else the default one. Raises the integer
    // 1 when that fails, 2 when its surface interface is missing.
    CDirectDraw();
    ~CDirectDraw();
    CDirectDraw(const CDirectDraw&) = delete;
    CDirectDraw& operator=(const CDirectDraw&) = delete;

    // Exclusive full-screen control of the window and the display mode.
    HRESULT SetMode(void* hWnd, int nWidth, int nHeight, int nBitsPerPixel);
    platform::gfx::Display* GetDD4() const;
    // The preferred 3-D device, or the null GUID.
    platform::gfx::Guid Find3DDevice();
    // Shows the window system's surface (before a message box); with bNoFlip 0 the primary
    // chain is then flipped once more.
    void FlipToGDI(int bNoFlip);

    int m_bModeSet = 0;
    int m_bPrimaryDriver = 0;

private:
    platform::gfx::Display* m_pDD = nullptr;
    platform::gfx::Display* m_pDD4 = nullptr;
};
