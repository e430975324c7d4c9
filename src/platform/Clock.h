// The tick clock and sleep, over the backend (virtual in the headless backend).
#pragma once

#include <cstdint>

namespace platform {
uint32_t GetTickCount();
void Sleep(uint32_t ms);
} // namespace platform
