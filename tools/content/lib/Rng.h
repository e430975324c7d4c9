// The content generator's own random numbers: a 64-bit xorshift* sequence seeded through
// splitmix64, so one seed gives the same bytes on every run. Every generator (and every item
// inside one) takes its own stream derived from the seed and a name, so adding an item never
// changes the others.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace content {

class Rng {
public:
    explicit Rng(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed) {
        m_seed = seed;
        uint64_t z = seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        m_state = z ^ (z >> 31);
        if (m_state == 0) m_state = 0x2545F4914F6CDD1Dull;
    }

    // A new stream for a named part: the same seed and name always give the same stream.
    Rng Derive(std::string_view name) const {
        uint64_t h = 0xCBF29CE484222325ull ^ m_seed;
        for (unsigned char c : name) {
            h ^= c;
            h *= 0x100000001B3ull;
        }
        return Rng(h);
    }

    uint64_t Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }

    // Uniform in [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [a, b).
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    // Uniform in [-1, 1): white noise.
    float Bipolar() { return float(Uniform() * 2.0 - 1.0); }
    // An integer in [0, n); 0 when n is 0.
    uint32_t Below(uint32_t n) { return n ? uint32_t((Next() >> 32) % n) : 0; }
    // An integer in [a, b].
    int Int(int a, int b) { return a + int(Below(uint32_t(b - a + 1))); }
    bool Chance(double p) { return Uniform() < p; }
    // Standard normal (Box-Muller).
    double Normal() {
        double u = 1.0 - Uniform(); // (0, 1]
        double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t m_seed = 0;
    uint64_t m_state = 0;
};

} // namespace content
