// The runtime library's random generator as the game relies on it: values 0 to 32767 from a
// linear congruential sequence, so one seed always gives the same game.
#pragma once

#include <cstdint>

namespace crt {

constexpr int kRandMax = 32767;

// A sequence of its own, made as rand()'s is: for choices that must leave the game's sequence
// alone (the music's, which depend on whether music plays at all).
class Random {
public:
    explicit Random(uint32_t seed = 1) : m_seed(seed) {}
    int Next() {
        m_seed = m_seed * 214013u + 2531011u;
        return static_cast<int>((m_seed >> 16) & 0x7fffu);
    }
    uint32_t State() const { return m_seed; }
    void Seed(uint32_t seed) { m_seed = seed; }

private:
    uint32_t m_seed;
};

int rand();
void srand(uint32_t seed);
// The generator's state: the seed the next value is made from.
uint32_t randState();
// A value in [a, b]: a + rand() x (b - a) / 32767.
inline float uniform(float a, float b) { return a + static_cast<float>(rand()) * (b - a) / static_cast<float>(kRandMax); }
// Seconds since the epoch, as time(NULL); the headless backend makes it follow its clock.
uint32_t timeNow();

} // namespace crt
