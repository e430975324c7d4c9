/*
 * Holds a frame to 60 ms by sleeping off what its work left over: 25 ms spent means 35 ms of
 * sleep.
 */
#include "app/GameSection.h"

#include "platform/Clock.h"

namespace {
constexpr uint32_t kFrameMs = 60;
}

void PaceFrame(uint32_t& lastTick) {
    uint32_t now = platform::GetTickCount();
    uint32_t elapsed = now - lastTick;
    lastTick = now;
    if (elapsed < kFrameMs) platform::Sleep(kFrameMs - elapsed);
    // Read again after the sleep, so the next frame's time counts from here and leaves the sleep
    // out.
    lastTick = platform::GetTickCount();
}
