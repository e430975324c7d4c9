// The dive's input: this frame's action set turned into steering, the gun and the lures, the
// camera, pausing, the handbook, the collection screen and leaving the dive. The pier's input
// uses the same bindings and only leaves.
#pragma once

#include <cstdint>
#include <string>

class CInputDiving {
public:
    // Action bits that no table row binds: demo recordings and the screenshot key give them.
    enum : int {
        ACTION_SURFACE_DIVE = 6,
        ACTION_SCREENSHOT = 23,
        ACTION_DEBUG_LOAD = 24,
        ACTION_HALF_OXYGEN = 25,
        ACTION_LAND_ALL = 22,
        ACTION_LAND_ONE = 29,
    };
    // The screenshot key: F11 (DIK 0x57), in the frame it goes down (F12 is the desktop's own
    // screenshot, everywhere).
    static constexpr int kScreenShotKey = 0x57;

    // Binds the rows of the action table, and the screenshot key.
    CInputDiving();
    virtual ~CInputDiving() = default;

    virtual void HandleInput();

    // The screenshot file of a frame count: "MFN Screen Shot %d.bmp" with the first number
    // from nFrame up whose BMP and PNG are both free, so no earlier shot is overwritten.
    static std::string ScreenShotName(int nFrame);
    // Writes the BMP and a PNG of the same name beside it. False when either failed.
    static bool TakeScreenShot(int nFrame);

    int32_t m_bFireTogglesView = 1;
    int32_t m_nFrameCount = 0;

protected:
    void HandleCamera(uint64_t actions);
};

class CInputPier : public CInputDiving {
public:
    void HandleInput() override;
};
