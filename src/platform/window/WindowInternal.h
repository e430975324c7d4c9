// What the window toolkit's pieces share between themselves (not for the game).
#pragma once

#include <cstdint>

class CWinApp;

namespace platform::wnd {

// Milliseconds until the next timer is due (0 when one is due now), at most cap.
uint32_t NextTimerDelay(uint32_t cap);
// Forgets a quit request left over from before the current application object.
void ClearQuitRequest();
// The current application object (null when there is none).
CWinApp*& CurrentApp();

} // namespace platform::wnd
