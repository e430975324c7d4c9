/*
 * Computes repeatable noise from hashed lattice points, with no stored tables or changing state.
 * Gradient noise blends the four corners of a cell, and the fractal and ridged sums call it once
 * per octave. Cellular noise hashes the cells around a point instead. Wrapping cell numbers before
 * hashing is what makes the results repeat with the period.
 */
#include "content/lib/world/Noise.h"

#include <cmath>

namespace content::world {

uint32_t Hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    // The rotation between the two inputs keeps x and y from playing the same part. Negative
    // coordinates are fine, as unsigned arithmetic wraps.
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

int Wrap(int i, int period) {
    if (period <= 0) return i;
    // The remainder keeps the sign of i in C++: with period 4, -1 gives -1 and is moved up to 3.
    int r = i % period;
    return r < 0 ? r + period : r;
}

// Its slope is zero at 0 and 1, so neighbouring cells join without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

} // namespace

float Noise2::gradientAt(int ix, int iy, float fx, float fy, int period, uint32_t seed) const {
    uint32_t h = Hash3(Wrap(ix, period), Wrap(iy, period), seed);
    float a = HashUnit(h) * 6.2831853f;
    return std::cos(a) * fx + std::sin(a) * fy;
}

float Noise2::gradientP(float x, float y, int period, uint32_t seed) const {
    float flx = std::floor(x), fly = std::floor(y);
    int ix = int(flx), iy = int(fly);
    float fx = x - flx, fy = y - fly;
    float n00 = gradientAt(ix, iy, fx, fy, period, seed);
    float n10 = gradientAt(ix + 1, iy, fx - 1, fy, period, seed);
    float n01 = gradientAt(ix, iy + 1, fx, fy - 1, period, seed);
    float n11 = gradientAt(ix + 1, iy + 1, fx - 1, fy - 1, period, seed);
    float u = Fade(fx), v = Fade(fy);
    // With unit gradients the blend peaks at about 0.707, in the middle of a cell; the square root
    // of 2 brings that to 1.
    return 1.41421356f * Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
}

float Noise2::Gradient(float x, float y) const { return gradientP(x, y, m_period, m_seed); }

float Noise2::Fbm(float x, float y, int octaves, float gain) const {
    float sum = 0, amp = 1, norm = 0, f = 1;
    int period = m_period;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * gradientP(x * f, y * f, period, m_seed + uint32_t(o) * 1013u);
        norm += amp;
        amp *= gain;
        f *= 2;
        // The period doubles with the frequency: 4 cells become 8 half-sized ones, so each octave
        // still repeats over the same distance. At least one octave is needed, or norm stays 0.
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

float Noise2::Ridged(float x, float y, int octaves, float gain) const {
    float sum = 0, amp = 1, norm = 0, f = 1;
    int period = m_period;
    for (int o = 0; o < octaves; ++o) {
        float n = 1 - std::fabs(gradientP(x * f, y * f, period, m_seed + 77u + uint32_t(o) * 1013u));
        // Noise near zero gives n near 1, the crest, and squaring narrows it.
        sum += amp * n * n;
        norm += amp;
        amp *= gain;
        f *= 2;
        if (period > 0) period *= 2;
    }
    return sum / norm;
}

void Noise2::Cells(float x, float y, float& f1, float& f2, uint32_t* nearestId) const {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    f1 = f2 = 1e9f;
    uint32_t best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx, cy = iy + dy;
            uint32_t h = Hash3(Wrap(cx, m_period), Wrap(cy, m_period), m_seed ^ 0x5bd1e995u);
            // The point uses the unwrapped cell, so distances stay right across the seam while the
            // hash repeats.
            float px = float(cx) + HashUnit(h);
            float py = float(cy) + HashUnit(h * 0x2C1B3C6Du + 1);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < f1) {
                f2 = f1;
                f1 = d;
                best = h;
            } else if (d < f2) {
                f2 = d;
            }
        }
    if (nearestId) *nearestId = best;
}

} // namespace content::world
