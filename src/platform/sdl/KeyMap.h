#pragma once

// DirectInput key code (DIK) for an SDL scancode; 0 when the key has none.
namespace platform::sdl {
int DikFromScancode(int scancode);
// Scancodes run from 0 to ScancodeLimit() - 1.
int ScancodeLimit();
}
