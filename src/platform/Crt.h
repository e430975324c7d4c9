// The runtime library's random generator as the game relies on it: values 0 to 32767 from a
// linear congruential sequence, so one seed always gives the same game.
#pragma once

#include <cstdint>

namespace crt {

constexpr int kRandMax = 32767;

int rand();
void srand(uint32_t seed);
// The generator's state: the seed the next value is made from.
uint32_t randState();
// A value in [a, b]: a + rand() x (b - a) / 32767.
inline float uniform(float a, float b) { return a + static_cast<float>(rand()) * (b - a) / static_cast<float>(kRandMax); }
// Seconds since the epoch, as time(NULL); the headless backend makes it follow its clock.
uint32_t timeNow();

} // namespace crt
