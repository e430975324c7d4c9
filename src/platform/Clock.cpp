/*
 * Forwards to the current backend, which GetBackend creates headless if none was set.
 */
#include "platform/Clock.h"

#include "platform/Backend.h"

namespace platform {
uint32_t GetTickCount() { return GetBackend().Ticks(); }
void Sleep(uint32_t ms) { GetBackend().Sleep(ms); }
} // namespace platform
