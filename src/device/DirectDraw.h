// The program's one display object: the full-screen mode, the creator of every surface and
// the choice of the 3-D device whose Z-buffer formats the primary chain uses.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Surface.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDirectDraw {
public:
    // Creates the display object; raises the integer 1 when that fails, 2 when its surface
    // interface is missing.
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

    // The stored display-driver choice (the "Screen" value of the "Options" settings): the
    // reader fills the value's bytes and returns true when there is one. The services owner
    // installs it; without one the default driver is used.
    using DriverSettingReader = std::function<bool(std::vector<uint8_t>& bytes)>;
    static void SetDriverSettingReader(DriverSettingReader reader);

    int m_bModeSet = 0;
    int m_bPrimaryDriver = 0;

private:
    platform::gfx::Display* m_pDD = nullptr;
    platform::gfx::Display* m_pDD4 = nullptr;
};
