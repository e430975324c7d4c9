/*
 * Keeps the game's one shared random sequence, seeded with 1 until srand is called, and supplies
 * the time.
 */
#include "platform/Crt.h"

#include "platform/Backend.h"

#include <ctime>

namespace crt {
namespace {
Random g_random;
}

int rand() { return g_random.Next(); }

void srand(uint32_t seed) { g_random.Seed(seed); }

uint32_t randState() { return g_random.State(); }

uint32_t timeNow() {
    // HasBackend goes first because GetBackend would create one. Headless at 2500 ticks gives
    // 1000000002.
    if (platform::HasBackend() && platform::GetBackend().IsHeadless())
        return 1000000000u + platform::GetBackend().Ticks() / 1000u;
    return static_cast<uint32_t>(std::time(nullptr));
}

} // namespace crt
