// What the rasterizer's stages share: the per-draw constants, the triangle set-up's output, the
// walk over a triangle's spans and the one-pixel span arithmetic (the SSE2 blocks finish a span
// with it). Internal to src/platform/raster.
#pragma once

#include "platform/raster/RasterDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::raster {

// ---------------------------------------------------------------------------------------------
// Colour arithmetic on 5-6-5 pixels spread into 64 bits: blue at bit 0, green at bit 20, red at
// bit 40, so one multiply scales all three channels by an 8-bit weight without carries.

inline uint64_t Spread(uint32_t c) {
    return (c & 0x001Fu) | (static_cast<uint64_t>(c & 0x07E0u) << 15) | (static_cast<uint64_t>(c & 0xF800u) << 29);
}

// Packs a spread sum of weights totalling 256 (plus the dither or rounding term).
inline uint16_t Pack(uint64_t acc) {
    uint64_t y = acc >> 8;
    return static_cast<uint16_t>((y & 0x1Fu) | ((y >> 15) & 0x7E0u) | ((y >> 29) & 0xF800u));
}

constexpr uint64_t kLanes = 1u | (1ull << 20) | (1ull << 40);

// 4x4 ordered dither, values 8..248 in each lane; the plain table rounds.
struct DitherTables {
    uint64_t ordered[16]{};
    uint64_t round[16]{};
    constexpr DitherTables() {
        constexpr int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        for (int i = 0; i < 16; ++i) {
            ordered[i] = static_cast<uint64_t>(bayer[i] * 16 + 8) * kLanes;
            round[i] = 128 * kLanes;
        }
    }
};
inline constexpr DitherTables kDither;

inline int Alpha256(uint32_t a8) { return static_cast<int>(a8 + (a8 >> 7)); }

inline uint16_t Pack888(int r, int g, int b) {
    // x / 255 * 31 rounded, for x in 0..255.
    int r5 = (r * 31 + 127) / 255, g6 = (g * 63 + 127) / 255, b5 = (b * 31 + 127) / 255;
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

inline int Expand5(int v) { return (v << 3) | (v >> 2); }
inline int Expand6(int v) { return (v << 2) | (v >> 4); }

// NaN comes out as lo, so the result always converts to an integer (min/max, no branches).
inline float ClampF(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

// floor for the texture shift; values too large for an int are whole numbers already.
inline float FloorF(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return v;
    float t = static_cast<float>(static_cast<int>(v));
    return t > v ? t - 1.0f : t;
}

// ---------------------------------------------------------------------------------------------
// Per-draw constants.

enum ZMode { kZOff = 0, kZTestWrite = 1, kZTest = 2 };
enum TexMode { kTexOff = 0, kTexPow2 = 1, kTexAny = 2 };

// Outcode bits: exact clip volume, guard band, and a bad (non-finite) vertex.
enum : uint16_t {
    kOutNear = 1, kOutFar = 2, kOutLeft = 4, kOutRight = 8, kOutBottom = 16, kOutTop = 32,
    kGuardLeft = 64, kGuardRight = 128, kGuardBottom = 256, kGuardTop = 512, kOutW = 1024,
    kBad = 2048,
};
constexpr uint16_t kNeedsClip = kOutNear | kOutFar | kGuardLeft | kGuardRight | kGuardBottom | kGuardTop | kOutW;
constexpr float kGuardPixels = 4096.0f;
constexpr float kMinW = 1e-5f;
constexpr int kTinyRows = 8; // the most rows of a box whose centres are tested one by one

// Dither values of one row in 16-bit lanes, repeated so that eight may start at any column.
struct DitherRows16 {
    alignas(16) int16_t ordered[4][12]{};
    alignas(16) int16_t round[4][12]{};
    constexpr DitherRows16() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                ordered[y][x] = static_cast<int16_t>(kDither.ordered[y * 4 + (x & 3)] & 0xFFFF);
                round[y][x] = static_cast<int16_t>(kDither.round[y * 4 + (x & 3)] & 0xFFFF);
            }
    }
};
inline constexpr DitherRows16 kDither16;

// The block loops' draw constants in vector lanes, made once per draw (the flat colour's at each
// change of colour), so that no triangle broadcasts or derives them.
struct alignas(32) BlockLanes {
    float texScaleU[8], texScaleV[8], fogScale[8], fogBias[8];
    int32_t maskU[8], maskV[8];
    int64_t shiftV[2]; // a power-of-two texture's row shift, as a vector shift count
    int16_t key[8], flat[8], flatW[8], invFlatW[8], fogR[8], fogG[8], fogB[8];
    const int16_t (*dither)[12];
    bool keyed;
    bool gather; // texels may be fetched in 4-byte pairs (even size, 4-byte aligned)
};

struct DrawCtx {
    uint16_t* color = nullptr;
    int colorPitch = 0;
    uint16_t* zbuf = nullptr;
    int zPitch = 0;
    int scX0 = 0, scY0 = 0, scX1 = 0, scY1 = 0; // scissor, inclusive
    // viewport mapping
    float offX = 0, scaleX = 1, offY = 0, scaleY = -1, zScale = 1, zOff = 0;
    float clipL = 0, clipR = 0, clipB = 0, clipT = 0;
    float gL = 0, gR = 0, gB = 0, gT = 0;
    float limL = 0, limR = 0, limT = 0, limB = 0; // where a clipped corner may land, in pixels
    DWORD cull = D3DCULL_CCW;
    bool tinyCover = true; // small triangles have their pixel centres tested before the set-up
    // texture
    const uint16_t* tex = nullptr;
    int texPitch = 0, texW = 1, texH = 1;
    unsigned maskU = 0, maskV = 0;
    float texScaleU = 256, texScaleV = 256;
    uint32_t key = 0x10000u; // never a texel unless keying is on
    // fog
    float fogScale = 0, fogBias = 256;
    uint64_t fogSpread = 0;
    const uint64_t* dither = kDither.round;
    // the current triangle's flat colour
    uint16_t flat565 = 0;
    int flatAlpha = 256;
    RasterStats* stats = nullptr;
    BlockLanes lanes{};

    // The lanes of everything above; then SetFlat at each change of flat colour.
    void FillLanes() {
        const uint16_t fog = Pack(fogSpread << 8);
        const bool pow2 = tex && texW > 0 && (texW & (texW - 1)) == 0;
        lanes.shiftV[0] = pow2 ? __builtin_ctz(static_cast<unsigned>(texW)) : 0;
        lanes.shiftV[1] = 0;
        for (int i = 0; i < 8; ++i) {
            lanes.texScaleU[i] = texScaleU, lanes.texScaleV[i] = texScaleV;
            lanes.fogScale[i] = fogScale, lanes.fogBias[i] = fogBias;
            lanes.maskU[i] = static_cast<int32_t>(maskU), lanes.maskV[i] = static_cast<int32_t>(maskV);
            lanes.key[i] = static_cast<int16_t>(key & 0xFFFF);
            lanes.fogR[i] = static_cast<int16_t>(fog >> 11), lanes.fogG[i] = static_cast<int16_t>((fog >> 5) & 63);
            lanes.fogB[i] = static_cast<int16_t>(fog & 31);
        }
        lanes.dither = dither == kDither.ordered ? kDither16.ordered : kDither16.round;
        lanes.keyed = key <= 0xFFFFu;
        lanes.gather = (texW * texH) % 2 == 0 && reinterpret_cast<uintptr_t>(tex) % 4 == 0;
        SetFlat(flat565, flatAlpha);
    }
    void SetFlat(uint16_t c565, int alpha) {
        flat565 = c565;
        flatAlpha = alpha;
        for (int i = 0; i < 8; ++i) {
            lanes.flat[i] = static_cast<int16_t>(c565);
            lanes.flatW[i] = static_cast<int16_t>(alpha);
            lanes.invFlatW[i] = static_cast<int16_t>(256 - alpha);
        }
    }
};

// Interpolated attributes: depth * 65535, 1 / w, u / w, v / w, then the diffuse colour.
enum { kAz, kArhw, kAuw, kAvw, kAr, kAg, kAb, kAa, kAttrCount };

struct ScreenVert {
    float at[kAttrCount];
    int32_t fx, fy; // pixels in fixed point, 4 fraction bits
};

// One edge's first (left edges) or last (right edges) column inside the current row, as an
// offset from the bounding box's left side: q, with the remainder r of the division kept so
// that the next row's column follows by addition alone (no branch: the carry is a mask).
struct EdgeWalk {
    int64_t q, r, dq, dr, div;
    void Step() {
        const int64_t t = r + dr - div;
        const int64_t under = t >> 63; // -1 while r + dr < div
        r = t + (div & under);
        q += dq + 1 + under;
    }
};

// Each edge's walker bounds a row from the left (q + offLeft) and from the right
// (q + offRight); the offset of the side an edge does not bound is far beyond any column. A
// small triangle (tiny) has instead the columns it covers in each row, from xmin, one bit each
// (its walkers are zero).
struct TriSetup {
    int xmin, xmax, ymin, ymax;
    bool tiny;
    uint8_t rowBits[kTinyRows];
    EdgeWalk walk[3];
    int64_t offLeft[3], offRight[3];
    float refX, refY;
    float a0[kAttrCount], dx[kAttrCount], dy[kAttrCount];
};

inline int32_t Snap(float v) {
    float t = v * 16.0f;
    return static_cast<int32_t>(t >= 0 ? t + 0.5f : t - 0.5f);
}

// floor(a / b) and the remainder, for b > 0 and |a| < 2^52: a double quotient, off by at
// most one, then mended.
inline void FloorDiv(int64_t a, int64_t b, int64_t& q, int64_t& r) {
    q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
    r = a - q * b;
    int64_t m = r >> 63; // -1 when r < 0
    q += m;
    r += b & m;
    m = (b - 1 - r) >> 63; // -1 when r >= b
    q -= m;
    r -= b & m;
}

// The same with the quotient estimated through 1 / b: for |a| < 2^40 (set-up values are far
// smaller, the guard band bounding every corner) the estimate is also off by at most one.
inline void FloorDivBy(int64_t a, int64_t b, double inv, int64_t& q, int64_t& r) {
    q = static_cast<int64_t>(static_cast<double>(a) * inv);
    r = a - q * b;
    int64_t m = r >> 63;
    q += m;
    r += b & m;
    m = (b - 1 - r) >> 63;
    q -= m;
    r -= b & m;
}

// A walker for the value floor(n / div) that changes by step / div per row.
inline EdgeWalk MakeWalk(int64_t n, int64_t step, int64_t div) {
    EdgeWalk w;
    w.div = div;
    const double inv = 1.0 / static_cast<double>(div);
    FloorDivBy(n, div, inv, w.q, w.r);
    FloorDivBy(step, div, inv, w.dq, w.dr);
    return w;
}

// Edge functions, bounding box and attribute gradients. False when nothing is to be drawn.
// Column c of a row is inside edge k when e + sx * c >= 0 (e: the edge function at the row's
// first column, top-left rule folded in). A left edge (sx > 0) admits c >= ceil(-e / sx), a
// right edge (sx < 0) c <= floor(e / -sx); a horizontal edge admits whole rows or none.
bool Setup(const DrawCtx& c, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2,
           bool shade, TriSetup& s);
// The same for corners known to run clockwise on the screen (a positive area), culling done.
bool SetupClockwise(const DrawCtx& c, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2, bool shade,
                    TriSetup& s);

// One span's attributes at its first pixel and their steps along x.
struct Span {
    float z0, dz, rhw0, drhw, uw0, duw, vw0, dvw;
    float r0, dr, g0, dg, b0, db, al0, dal;
    uint16_t* cp;
    uint16_t* zp;
    int xs, y;
};

// Pixels i to n - 1 of a span, one at a time: the reference arithmetic.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
void SpanPixels(const DrawCtx& c, const Span& p, int i, int n) {
    uint16_t* cp = p.cp;
    uint16_t* zp = p.zp;
    const uint64_t* drow = c.dither + ((p.y & 3) << 2);
    for (; i < n; ++i) {
        const float fi = static_cast<float>(i);
        int zi = 0;
        if constexpr (ZM != kZOff) {
            zi = static_cast<int>(ClampF(p.z0 + p.dz * fi, 0.0f, 65535.0f));
            if (zi > zp[i]) continue;
        }
        float w = 1.0f;
        if constexpr (TM != kTexOff || FOG) w = 1.0f / std::max(p.rhw0 + p.drhw * fi, 1e-9f);
        uint32_t src;
        int alpha = c.flatAlpha;
        uint32_t texel = 0;
        if constexpr (TM != kTexOff) {
            float tu = ClampF((p.uw0 + p.duw * fi) * w * c.texScaleU, -1073741824.0f, 1073741824.0f);
            float tv = ClampF((p.vw0 + p.dvw * fi) * w * c.texScaleV, -1073741824.0f, 1073741824.0f);
            int iu = static_cast<int>(tu) >> 8, iv = static_cast<int>(tv) >> 8;
            if constexpr (TM == kTexPow2) {
                iu &= static_cast<int>(c.maskU);
                iv &= static_cast<int>(c.maskV);
            } else {
                iu %= c.texW;
                iv %= c.texH;
                if (iu < 0) iu += c.texW;
                if (iv < 0) iv += c.texH;
            }
            texel = c.tex[static_cast<std::ptrdiff_t>(iv) * c.texPitch + iu];
            if (texel == c.key) continue;
        }
        if constexpr (SHADE) {
            int r = static_cast<int>(ClampF(p.r0 + p.dr * fi, 0.0f, 255.0f));
            int g = static_cast<int>(ClampF(p.g0 + p.dg * fi, 0.0f, 255.0f));
            int b = static_cast<int>(ClampF(p.b0 + p.db * fi, 0.0f, 255.0f));
            int a = static_cast<int>(ClampF(p.al0 + p.dal * fi, 0.0f, 255.0f));
            if constexpr (TM != kTexOff) {
                r = (Expand5((texel >> 11) & 31) * r + 127) / 255;
                g = (Expand6((texel >> 5) & 63) * g + 127) / 255;
                b = (Expand5(texel & 31) * b + 127) / 255;
            }
            src = Pack888(r, g, b);
            alpha = Alpha256(static_cast<uint32_t>(a));
        } else if constexpr (TM != kTexOff) {
            src = texel;
        } else {
            src = c.flat565;
        }
        uint16_t out;
        if constexpr (!FOG && !BLEND) {
            out = static_cast<uint16_t>(src);
        } else {
            uint64_t acc;
            if constexpr (FOG) {
                int f = static_cast<int>(ClampF(w * c.fogScale + c.fogBias, 0.0f, 256.0f));
                if constexpr (BLEND) {
                    int w1 = (alpha * f) >> 8, w2 = alpha - w1, w3 = 256 - alpha;
                    acc = Spread(src) * static_cast<uint64_t>(w1) + c.fogSpread * static_cast<uint64_t>(w2) +
                          Spread(cp[i]) * static_cast<uint64_t>(w3);
                } else {
                    acc = Spread(src) * static_cast<uint64_t>(f) + c.fogSpread * static_cast<uint64_t>(256 - f);
                }
            } else {
                acc = Spread(src) * static_cast<uint64_t>(alpha) + Spread(cp[i]) * static_cast<uint64_t>(256 - alpha);
            }
            out = Pack(acc + drow[(p.xs + i) & 3]);
        }
        if constexpr (ZM == kZTestWrite) zp[i] = static_cast<uint16_t>(zi);
        cp[i] = out;
    }
}

#if defined(__SSE2__)
inline __m128 Clamp4(__m128 v, __m128 lo, __m128 hi) { return _mm_min_ps(_mm_max_ps(v, lo), hi); }

// The colour arithmetic of eight pixels in 16-bit lanes, shared by the SSE2 and AVX2 blocks.

// (a * b) >> 8 of 16-bit lanes whose product may need 17 bits.
inline __m128i MulShift8(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, b), 8), _mm_srli_epi16(_mm_mullo_epi16(a, b), 8));
}

// Channels of 5-6-5 pixels in 16-bit lanes.
struct Rgb16 {
    __m128i r, g, b;
    explicit Rgb16(__m128i px)
        : r(_mm_srli_epi16(px, 11)), g(_mm_and_si128(_mm_srli_epi16(px, 5), _mm_set1_epi16(63))),
          b(_mm_and_si128(px, _mm_set1_epi16(31))) {}
    Rgb16(__m128i r_, __m128i g_, __m128i b_) : r(r_), g(g_), b(b_) {}
};

// Sum of weighted channels plus the dither, >> 8, packed: the lanes of Spread/Pack.
inline __m128i Mix2(const Rgb16& a, __m128i wa, const Rgb16& b, __m128i wb, __m128i dith) {
    auto ch = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), dith), 8);
    };
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(ch(a.r, b.r), 11), _mm_slli_epi16(ch(a.g, b.g), 5)), ch(a.b, b.b));
}
inline __m128i Mix3(const Rgb16& a, __m128i wa, const Rgb16& b, __m128i wb, const Rgb16& d, __m128i wd, __m128i dith) {
    auto ch = [&](__m128i x, __m128i y, __m128i z) {
        __m128i s = _mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, _mm_mullo_epi16(z, wd)), dith), 8);
    };
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(ch(a.r, b.r, d.r), 11), _mm_slli_epi16(ch(a.g, b.g, d.g), 5)),
                        ch(a.b, b.b, d.b));
}

// What the block loops take from the draw constants: the buffers and the colour constants in
// locals (the vector stores may alias any memory, so these are not reloaded), the colours loaded
// from the draw's lanes; the loops read the float and texture lanes where they use them. And
// the colour of eight pixels from their source colours, the pixels under them, their fog
// factors (0..256; with FOG) and dither.
struct BlockConsts {
    uint16_t* color;
    uint16_t* zbuf;
    std::ptrdiff_t colorPitch, zPitch;
    int scX1;
    const uint16_t* tex;
    const BlockLanes& lanes;
    __m128i key16, flat16, flatW, invFlatW;
    Rgb16 fogC;
    explicit BlockConsts(const DrawCtx& c)
        : color(c.color), zbuf(c.zbuf), colorPitch(c.colorPitch), zPitch(c.zPitch), scX1(c.scX1), tex(c.tex),
          lanes(c.lanes), key16(Lanes16(lanes.key)), flat16(Lanes16(lanes.flat)), flatW(Lanes16(lanes.flatW)),
          invFlatW(Lanes16(lanes.invFlatW)), fogC(Lanes16(lanes.fogR), Lanes16(lanes.fogG), Lanes16(lanes.fogB)) {}

    static __m128i Lanes16(const int16_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); }
    const int16_t* ditherRow(int y) const { return lanes.dither[y & 3]; }

    template <bool FOG, bool BLEND>
    __m128i Shade(__m128i src16, __m128i dst16, __m128i f16, __m128i dith) const {
        if constexpr (!FOG && !BLEND) {
            return src16;
        } else {
            const Rgb16 sc(src16);
            if constexpr (FOG && BLEND) {
                const __m128i w1 = MulShift8(flatW, f16);
                return Mix3(sc, w1, fogC, _mm_sub_epi16(flatW, w1), Rgb16(dst16), invFlatW, dith);
            } else if constexpr (FOG) {
                return Mix2(sc, f16, fogC, _mm_sub_epi16(_mm_set1_epi16(256), f16), dith);
            } else {
                return Mix2(sc, flatW, Rgb16(dst16), invFlatW, dith);
            }
        }
    }
};

#endif

// The spans of a set-up triangle, top to bottom: f(y, first column, pixel count). Always
// inlined, so that f is inlined too wherever it is compiled for another instruction set.
template <class F>
__attribute__((always_inline)) inline void ForEachSpan(const DrawCtx& c, const TriSetup& s, F&& f) {
    EdgeWalk w0 = s.walk[0], w1 = s.walk[1], w2 = s.walk[2];
    const int64_t limit = s.xmax - s.xmin;
    uint64_t pixels = 0;
    for (int y = s.ymin; y <= s.ymax; ++y) {
        int64_t lo, hi;
        if (s.tiny) {
            const unsigned bits = s.rowBits[y - s.ymin];
            if (!bits) continue;
            lo = __builtin_ctz(bits);
            hi = 31 - __builtin_clz(bits); // the bits between run unbroken
        } else {
            lo = std::max({int64_t(0), w0.q + s.offLeft[0], w1.q + s.offLeft[1], w2.q + s.offLeft[2]});
            hi = std::min({limit, w0.q + s.offRight[0], w1.q + s.offRight[1], w2.q + s.offRight[2]});
            w0.Step();
            w1.Step();
            w2.Step();
            if (lo > hi) continue;
        }
        const int n = static_cast<int>(hi - lo) + 1;
        pixels += static_cast<uint64_t>(n);
        f(y, s.xmin + static_cast<int>(lo), n);
    }
    c.stats->pixels += pixels;
}

// A span's attributes at its first pixel.
template <bool SHADE>
inline Span SpanAt(const DrawCtx& c, const TriSetup& s, int y, int xs) {
    const float fx = static_cast<float>(xs) - s.refX, fy = static_cast<float>(y) - s.refY;
    auto at = [&](int i) { return s.a0[i] + s.dx[i] * fx + s.dy[i] * fy; };
    Span p;
    p.z0 = at(kAz), p.dz = s.dx[kAz];
    p.rhw0 = at(kArhw), p.drhw = s.dx[kArhw];
    p.uw0 = at(kAuw), p.duw = s.dx[kAuw];
    p.vw0 = at(kAvw), p.dvw = s.dx[kAvw];
    if constexpr (SHADE) {
        p.r0 = at(kAr), p.dr = s.dx[kAr];
        p.g0 = at(kAg), p.dg = s.dx[kAg];
        p.b0 = at(kAb), p.db = s.dx[kAb];
        p.al0 = at(kAa), p.dal = s.dx[kAa];
    }
    p.cp = c.color + static_cast<std::ptrdiff_t>(y) * c.colorPitch + xs;
    p.zp = c.zbuf ? c.zbuf + static_cast<std::ptrdiff_t>(y) * c.zPitch + xs : nullptr;
    p.xs = xs;
    p.y = y;
    return p;
}

using RasterFn = void (*)(const DrawCtx&, const TriSetup&);

// The span loops, slowest first: a pixel at a time, SSE2 blocks, AVX2 blocks. Every one gives
// the same pixels; the fastest the build and the processor have is used unless a test asks
// for another (SetSpanPath, for the draws that follow; it returns the path before).
enum SpanPath { kSpanPixels = 0, kSpanSse2 = 1, kSpanAvx2 = 2 };
bool HasSpanPath(SpanPath p);
SpanPath SetSpanPath(SpanPath p);

// The span loop for a state (blocks where the state and the path allow them).
RasterFn PickRaster(int zm, int tm, bool fog, bool blend, bool shade);
#if defined(__SSE2__)
// The block loops for flat colour or an unshaded power-of-two texture (tm is not kTexAny).
RasterFn PickBlocks(int zm, int tm, bool fog, bool blend);
RasterFn PickBlocksAvx2(int zm, int tm, bool fog, bool blend); // null without AVX2 in the build
bool CpuHasAvx2();

// The block loop for a state from make.template operator()<ZM, TM, FOG, BLEND>(), which gives
// one loop instance (tm is kTexOff or kTexPow2).
template <class Make>
RasterFn PickBlockState(int zm, int tm, bool fog, bool blend, const Make& make) {
    auto withBlend = [&]<int ZM, int TM, bool FOG>() {
        return blend ? make.template operator()<ZM, TM, FOG, true>() : make.template operator()<ZM, TM, FOG, false>();
    };
    auto withFog = [&]<int ZM, int TM>() {
        return fog ? withBlend.template operator()<ZM, TM, true>() : withBlend.template operator()<ZM, TM, false>();
    };
    auto withTex = [&]<int ZM>() {
        return tm == kTexPow2 ? withFog.template operator()<ZM, kTexPow2>() : withFog.template operator()<ZM, kTexOff>();
    };
    switch (zm) {
    case kZTestWrite: return withTex.template operator()<kZTestWrite>();
    case kZTest: return withTex.template operator()<kZTest>();
    default: return withTex.template operator()<kZOff>();
    }
}
#endif

// Clips the polygon in place against every plane in mask. Returns the new vertex count.
int ClipPolygon(RasterClipVertex* poly, int n, uint16_t mask, const DrawCtx& c);
// A clipped vertex on the screen; false when it lands outside the guard band (nothing of its
// polygon is drawn then).
bool Project(const RasterClipVertex& v, const DrawCtx& c, float uShift, float vShift, ScreenVert& s);

inline void ToClipColour(DWORD argb, RasterClipVertex& v) {
    v.a = static_cast<float>((argb >> 24) & 0xFF);
    v.r = static_cast<float>((argb >> 16) & 0xFF);
    v.g = static_cast<float>((argb >> 8) & 0xFF);
    v.b = static_cast<float>(argb & 0xFF);
}

// The transforms of one vertex, with its texture coordinates and diffuse colour.
inline RasterClipVertex ToClip(const D3DLVERTEX& s, const D3DMATRIX& m) {
    RasterClipVertex v;
    v.x = s.x * m._11 + s.y * m._21 + s.z * m._31 + m._41;
    v.y = s.x * m._12 + s.y * m._22 + s.z * m._32 + m._42;
    v.z = s.x * m._13 + s.y * m._23 + s.z * m._33 + m._43;
    v.w = s.x * m._14 + s.y * m._24 + s.z * m._34 + m._44;
    v.u = s.tu;
    v.v = s.tv;
    ToClipColour(s.color, v);
    return v;
}

// Outcodes and screen positions of n vertices. A screen position is only meaningful for a
// vertex whose outcode needs no clipping (Project's arithmetic for those).
void TransformVertices(const D3DLVERTEX* src, int n, const D3DMATRIX& m, const DrawCtx& c, uint16_t* oc,
                       RasterScreenVertex* out);
// The same for the vertices src[idx[0]] .. src[idx[n - 1]], results at the same indices.
void TransformIndexed(const D3DLVERTEX* src, const uint32_t* idx, int n, const D3DMATRIX& m, const DrawCtx& c,
                      uint16_t* oc, RasterScreenVertex* out);

// A corner of a triangle that needs no clipping.
inline ScreenVert Corner(const RasterScreenVertex& p, const D3DLVERTEX& s, bool shade, float uShift, float vShift) {
    ScreenVert v;
    v.at[kAz] = p.z;
    v.at[kArhw] = p.rhw;
    v.at[kAuw] = (s.tu - uShift) * p.rhw;
    v.at[kAvw] = (s.tv - vShift) * p.rhw;
    if (shade) {
        v.at[kAa] = static_cast<float>((s.color >> 24) & 0xFF);
        v.at[kAr] = static_cast<float>((s.color >> 16) & 0xFF);
        v.at[kAg] = static_cast<float>((s.color >> 8) & 0xFF);
        v.at[kAb] = static_cast<float>(s.color & 0xFF);
    }
    v.fx = p.fx;
    v.fy = p.fy;
    return v;
}

} // namespace platform::raster
