/*
 * Turns the backend's RawInput into DirectInput-style states and events, and passes pointer and
 * screenshot requests to the backend. Reading the keyboard or mouse consumes what it reports:
 * press latches, motion and buffered events are cleared as they are taken, so a second reader in
 * the same frame would miss them. Held keys and buttons still read as down.
 */
#include "platform/Input.h"

#include "platform/Backend.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform::input {

void ReadKeyboard(uint8_t keys[256]) {
    RawInput& in = GetBackend().Input();
    for (int k = 0; k < 256; ++k) {
        // A key tapped and released between reads has keys[k] at 0 but its latch at 1, so it gives
        // 0x80 now and 0 next time.
        keys[k] = in.keys[k] || in.keysPressed[k] ? 0x80 : 0;
        in.keysPressed[k] = 0;
    }
    keys[0] = 0; // no key has code 0
    ++in.keyboardReads;
}

void ReadMouse(DIMOUSESTATE& state) {
    Backend& b = GetBackend();
    int dx = 0, dy = 0;
    b.TakeMouseMotion(dx, dy);
    state = DIMOUSESTATE{};
    state.lX = dx;
    state.lY = dy;
    RawInput& in = b.Input();
    for (int i = 0; i < 3; ++i) {
        state.rgbButtons[i] = in.mouseButtons[i] || in.mouseButtonsPressed[i] ? 0x80 : 0;
        in.mouseButtonsPressed[i] = false;
    }
}

// The caller's array needs room for max entries. This queue is separate from the latches ReadMouse
// clears, so one press shows up in both.
size_t TakeMouseEvents(DIDEVICEOBJECTDATA* out, size_t max) {
    std::vector<MouseButtonEvent> events;
    size_t n = GetBackend().TakeMouseButtonEvents(events, max);
    for (size_t i = 0; i < n; ++i) {
        // Button 2 gives 14, the byte offset of rgbButtons[2] in DIMOUSESTATE.
        out[i].dwOfs = DIMOFS_BUTTON0 + static_cast<uint32_t>(events[i].button);
        out[i].dwData = events[i].down ? 0x80 : 0;
        out[i].dwTimeStamp = events[i].time;
        out[i].dwSequence = events[i].sequence;
    }
    return n;
}

bool JoystickAttached() { return GetBackend().Input().joystick.present; }

bool ReadJoystick(DIJOYSTATE& state) {
    const JoystickInput& j = GetBackend().Input().joystick;
    state = DIJOYSTATE{};
    // Zero would mean pointing up, so the hats are centred before the early return for an absent
    // joystick.
    for (auto& pov : state.rgdwPOV) pov = 0xFFFFFFFFu;
    if (!j.present) return false;
    int32_t* axes[8] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                        &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    for (int i = 0; i < 8; ++i) *axes[i] = j.axes[i];
    state.rgdwPOV[0] = j.hat < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(j.hat);
    for (int i = 0; i < 32; ++i) state.rgbButtons[i] = j.buttons[i] ? 0x80 : 0;
    return true;
}

bool ButtonsSwapped() { return GetBackend().Input().swapButtons; }

void CapturePointer(bool captured) {
    GetBackend().SetPointerMode(captured ? PointerMode::Captured : PointerMode::Free);
}

void PlacePointer(int x, int y) { GetBackend().SetPointerPosition(x, y); }

bool SaveScreenshot() {
    std::string path, error;
    return GetBackend().SaveScreenshot(path, error);
}

bool CapsLockOn() { return GetBackend().Input().capsLock; }

bool SwapButtonsSettingFromEnvironment() {
    const char* v = std::getenv("MARROWFIN_SWAP_BUTTONS");
    if (!v) return false;
    std::string s(v);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Case is ignored, so "Yes" and "ON" both count; other values, an empty one included, mean
    // off.
    return s == "1" || s == "yes" || s == "true" || s == "on";
}

} // namespace platform::input
