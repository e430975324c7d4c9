// Deterministic noise for terrains and textures: lattice hashes, gradient noise that can repeat
// with a period (so textures tile without seams), fractal sums, ridges and cellular noise.
#pragma once

#include <cstdint>

namespace content::world {

constexpr float kPi = 3.14159265358979f;

// A small sequence of its own for placing things (bommies, coral heads, fronds).
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) * (1.0f / 16777216.0f);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// A 32-bit hash of a lattice point and a seed.
uint32_t Hash3(int32_t x, int32_t y, uint32_t seed);
// Uniform in [0, 1) from a hash.
inline float HashUnit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

class Noise2 {
public:
    // period: the lattice repeats every `period` cells in x and y (0: never).
    explicit Noise2(uint32_t seed, int period = 0) : m_seed(seed), m_period(period) {}

    // Gradient noise, about -1 to 1.
    float Gradient(float x, float y) const;
    // Sum of octaves: each doubles the frequency (and the period) and scales the amplitude by
    // `gain`; normalised to about -1 to 1.
    float Fbm(float x, float y, int octaves, float gain = 0.5f) const;
    // Sharp crests: 1 - |noise| summed over octaves, 0 to 1.
    float Ridged(float x, float y, int octaves, float gain = 0.5f) const;
    // Distance to the nearest and second-nearest feature point of a jittered grid (in cells).
    void Cells(float x, float y, float& f1, float& f2, uint32_t* nearestId = nullptr) const;

    int Period() const { return m_period; }

private:
    float gradientAt(int ix, int iy, float fx, float fy, int period, uint32_t seed) const;
    float gradientP(float x, float y, int period, uint32_t seed) const;

    uint32_t m_seed;
    int m_period;
};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

} // namespace content::world
