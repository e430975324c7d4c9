#include "platform/Crt.h"

#include "platform/Backend.h"

#include <ctime>

namespace crt {
namespace {
uint32_t g_seed = 1;
}

int rand() {
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7fffu);
}

void srand(uint32_t seed) { g_seed = seed; }

uint32_t randState() { return g_seed; }

uint32_t timeNow() {
    if (platform::HasBackend() && platform::GetBackend().IsHeadless())
        return 1000000000u + platform::GetBackend().Ticks() / 1000u;
    return static_cast<uint32_t>(std::time(nullptr));
}

} // namespace crt
