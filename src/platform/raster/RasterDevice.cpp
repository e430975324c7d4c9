#include "platform/raster/RasterDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

float BitsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint16_t Pixel565FromRgb(DWORD rgb) {
    const float inv255 = BitsFloat(0x3B808081u);
    const uint32_t masks[3] = {0xF800u, 0x07E0u, 0x001Fu};
    const int shifts[3] = {16, 8, 0};
    uint32_t px = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t prod = ((rgb >> shifts[i]) & 0xFFu) * masks[i];
        px |= static_cast<uint32_t>(static_cast<float>(prod) * inv255) & masks[i];
    }
    return static_cast<uint16_t>(px);
}

DWORD RasterObject::Release() {
    int n = --m_nRefs;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return static_cast<DWORD>(n);
}

RasterTexture* RasterTexture::Create(const uint16_t* pixels, int width, int height, int pitch,
                                     bool colorKey, uint16_t keyValue) {
    if (width <= 0 || height <= 0 || !pixels || pitch < width) return nullptr;
    auto* t = new RasterTexture;
    t->m_nWidth = width;
    t->m_nHeight = height;
    t->m_bColorKey = colorKey;
    t->m_nKey = keyValue;
    t->m_pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&t->m_pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                    sizeof(uint16_t) * width);
    return t;
}

namespace {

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
    uint64_t ordered[16];
    uint64_t round[16];
    DitherTables() {
        static const int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        for (int i = 0; i < 16; ++i) {
            ordered[i] = static_cast<uint64_t>(bayer[i] * 16 + 8) * kLanes;
            round[i] = 128 * kLanes;
        }
    }
};
const DitherTables kDither;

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
    DWORD cull = D3DCULL_CCW;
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
// (q + offRight); the offset of the side an edge does not bound is far beyond any column.
struct TriSetup {
    int xmin, xmax, ymin, ymax;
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

// A walker for the value floor(n / div) that changes by step / div per row.
inline EdgeWalk MakeWalk(int64_t n, int64_t step, int64_t div) {
    EdgeWalk w;
    w.div = div;
    FloorDiv(n, div, w.q, w.r);
    FloorDiv(step, div, w.dq, w.dr);
    return w;
}

// Edge functions, bounding box and attribute gradients. False when nothing is to be drawn.
// Column c of a row is inside edge k when e + sx * c >= 0 (e: the edge function at the row's
// first column, top-left rule folded in). A left edge (sx > 0) admits c >= ceil(-e / sx), a
// right edge (sx < 0) c <= floor(e / -sx); a horizontal edge admits whole rows or none.
bool Setup(const DrawCtx& c, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2,
           bool shade, TriSetup& s) {
    int64_t area = static_cast<int64_t>(v1->fx - v0->fx) * (v2->fy - v0->fy) -
                   static_cast<int64_t>(v2->fx - v0->fx) * (v1->fy - v0->fy);
    if (area == 0) return false;
    // Positive area: clockwise on the screen (y runs down).
    if (area < 0) {
        if (c.cull == D3DCULL_CCW) return false;
        std::swap(v1, v2);
        area = -area;
    } else if (c.cull == D3DCULL_CW) {
        return false;
    }
    const ScreenVert* v[3] = {v0, v1, v2};
    int32_t minX = std::min({v0->fx, v1->fx, v2->fx}), maxX = std::max({v0->fx, v1->fx, v2->fx});
    int32_t minY = std::min({v0->fy, v1->fy, v2->fy}), maxY = std::max({v0->fy, v1->fy, v2->fy});
    s.xmin = std::max((minX + 15) >> 4, c.scX0);
    s.xmax = std::min(maxX >> 4, c.scX1);
    s.ymin = std::max((minY + 15) >> 4, c.scY0);
    s.ymax = std::min(maxY >> 4, c.scY1);
    if (s.xmin > s.xmax || s.ymin > s.ymax) return false;

    const int64_t px = static_cast<int64_t>(s.xmin) * 16, py = static_cast<int64_t>(s.ymin) * 16;
    int64_t e[3], sx[3], sy[3];
    int64_t rowLo = 0, rowHi = s.ymax - s.ymin; // rows (from ymin) the horizontal edges admit
    for (int k = 0; k < 3; ++k) {
        const ScreenVert* a = v[k];
        const ScreenVert* b = v[(k + 1) % 3];
        int64_t dx = b->fx - a->fx, dy = b->fy - a->fy;
        e[k] = dx * (py - a->fy) - dy * (px - a->fx);
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        e[k] -= static_cast<int64_t>(!topLeft);
        sx[k] = -dy * 16;
        sy[k] = dx * 16;
        if (sx[k] == 0) {
            // e + sy * row >= 0; sy is not zero (the corners differ).
            int64_t q, r;
            if (sy[k] > 0) {
                FloorDiv(-e[k] + sy[k] - 1, sy[k], q, r);
                rowLo = std::max(rowLo, q);
            } else {
                FloorDiv(e[k], -sy[k], q, r);
                rowHi = std::min(rowHi, q);
            }
        }
    }
    if (rowLo > rowHi) return false;
    s.ymax = s.ymin + static_cast<int>(rowHi);
    s.ymin += static_cast<int>(rowLo);
    constexpr int64_t kFar = int64_t(1) << 50;
    for (int k = 0; k < 3; ++k) {
        // Left: floor((sx - 1 - e) / sx) = ceil(-e / sx); right: floor(e / -sx). Horizontal
        // edges bound neither side (their rows are settled above).
        const int64_t ek = e[k] + sy[k] * rowLo;
        const int64_t left = -static_cast<int64_t>(sx[k] > 0), right = -static_cast<int64_t>(sx[k] < 0);
        const int64_t flat = ~(left | right);
        const int64_t n = (((ek ^ left) - left) + ((sx[k] - 1) & left)) & ~flat;
        const int64_t step = ((sy[k] ^ left) - left) & ~flat;
        const int64_t div = (sx[k] < 0 ? -sx[k] : sx[k]) | (flat & 1);
        s.walk[k] = MakeWalk(n, step, div);
        s.offLeft[k] = ~left & -kFar;
        s.offRight[k] = ~right & kFar;
    }

    // Gradients over the snapped positions.
    const float x0 = v0->fx * (1.0f / 16), y0 = v0->fy * (1.0f / 16);
    const float x1 = v1->fx * (1.0f / 16) - x0, y1 = v1->fy * (1.0f / 16) - y0;
    const float x2 = v2->fx * (1.0f / 16) - x0, y2 = v2->fy * (1.0f / 16) - y0;
    const float invDet = 1.0f / (x1 * y2 - x2 * y1);
    s.refX = x0;
    s.refY = y0;
    const float* a0 = v0->at;
    const float* a1 = v1->at;
    const float* a2 = v2->at;
    const int n = shade ? kAttrCount : kAr;
    for (int i = 0; i < n; ++i) {
        float d1 = a1[i] - a0[i], d2 = a2[i] - a0[i];
        s.a0[i] = a0[i];
        s.dx[i] = (d1 * y2 - d2 * y1) * invDet;
        s.dy[i] = (d2 * x1 - d1 * x2) * invDet;
    }
    return true;
}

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

// Dither values of one row in 16-bit lanes, twice over so that four may start at any column.
struct DitherRows16 {
    alignas(16) int16_t ordered[4][8];
    alignas(16) int16_t round[4][8];
    DitherRows16() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                ordered[y][x] = static_cast<int16_t>(kDither.ordered[y * 4 + (x & 3)] & 0xFFFF);
                round[y][x] = static_cast<int16_t>(kDither.round[y * 4 + (x & 3)] & 0xFFFF);
            }
    }
};
const DitherRows16 kDither16;
#endif

// The spans of a set-up triangle, top to bottom: f(y, first column, pixel count).
template <class F>
inline void ForEachSpan(const DrawCtx& c, const TriSetup& s, F&& f) {
    EdgeWalk w0 = s.walk[0], w1 = s.walk[1], w2 = s.walk[2];
    const int64_t limit = s.xmax - s.xmin;
    uint64_t pixels = 0;
    for (int y = s.ymin; y <= s.ymax; ++y) {
        const int64_t lo = std::max({int64_t(0), w0.q + s.offLeft[0], w1.q + s.offLeft[1], w2.q + s.offLeft[2]});
        const int64_t hi = std::min({limit, w0.q + s.offRight[0], w1.q + s.offRight[1], w2.q + s.offRight[2]});
        w0.Step();
        w1.Step();
        w2.Step();
        if (lo > hi) continue;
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

// Rows and spans of one set-up triangle, a pixel at a time, specialised per state.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
void Rasterize(const DrawCtx& c, const TriSetup& s) {
    ForEachSpan(c, s, [&](int y, int xs, int n) { SpanPixels<ZM, TM, FOG, BLEND, SHADE>(c, SpanAt<SHADE>(c, s, y, xs), 0, n); });
}

#if defined(__SSE2__)
// The same for flat colour or a power-of-two texture without shading, in blocks of four pixels
// that are lane for lane the arithmetic of SpanPixels, so both give the same bits (without
// fused multiply-adds, as in the baseline x86-64 build). A block may run past its span's end
// (the extra lanes write back what they read) but not past the scissor's right side; what is
// left there goes a pixel at a time.
template <int ZM, int TM, bool FOG, bool BLEND>
void RasterizeBlocks(const DrawCtx& c, const TriSetup& s) {
    static_assert(TM != kTexAny);
    // Everything in locals: the vector stores may alias any memory, so nothing is reloaded.
    uint16_t* const color = c.color;
    uint16_t* const zbuf = c.zbuf;
    const std::ptrdiff_t colorPitch = c.colorPitch, zPitch = c.zPitch;
    const int scX1 = c.scX1;
    const uint16_t* const tex = c.tex;
    const int16_t(*const dither)[8] = c.dither == kDither.ordered ? kDither16.ordered : kDither16.round;
    const bool keyed = c.key <= 0xFFFFu;
    const __m128i key16 = _mm_set1_epi16(static_cast<short>(c.key & 0xFFFF));
    const __m128i flatW = _mm_set1_epi16(static_cast<short>(c.flatAlpha));
    const __m128i invFlatW = _mm_set1_epi16(static_cast<short>(256 - c.flatAlpha));
    const __m128i flat16 = _mm_set1_epi16(static_cast<short>(c.flat565));
    const Rgb16 fogC(_mm_set1_epi16(static_cast<short>(Pack(c.fogSpread << 8))));
    const __m128i maskU = _mm_set1_epi32(static_cast<int>(c.maskU)), maskV = _mm_set1_epi32(static_cast<int>(c.maskV));
    const __m128i shiftV = _mm_cvtsi32_si128(TM == kTexPow2 ? __builtin_ctz(static_cast<unsigned>(c.texW)) : 0);
    const __m128 texScaleU = _mm_set1_ps(c.texScaleU), texScaleV = _mm_set1_ps(c.texScaleV);
    const __m128 fogScale = _mm_set1_ps(c.fogScale), fogBias = _mm_set1_ps(c.fogBias);
    const __m128 dz = _mm_set1_ps(s.dx[kAz]), drhw = _mm_set1_ps(s.dx[kArhw]);
    const __m128 duw = _mm_set1_ps(s.dx[kAuw]), dvw = _mm_set1_ps(s.dx[kAvw]);
    const __m128i laneI = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 laneF = _mm_setr_ps(0, 1, 2, 3);

    ForEachSpan(c, s, [&](int y, int xs, int n) {
        const float fx = static_cast<float>(xs) - s.refX, fy = static_cast<float>(y) - s.refY;
        auto at = [&](int i) { return s.a0[i] + s.dx[i] * fx + s.dy[i] * fy; };
        const __m128 z0 = _mm_set1_ps(at(kAz)), rhw0 = _mm_set1_ps(at(kArhw));
        const __m128 uw0 = _mm_set1_ps(at(kAuw)), vw0 = _mm_set1_ps(at(kAvw));
        uint16_t* const cp = color + static_cast<std::ptrdiff_t>(y) * colorPitch + xs;
        uint16_t* const zp = ZM != kZOff ? zbuf + static_cast<std::ptrdiff_t>(y) * zPitch + xs : nullptr;
        const int16_t* const drow = dither[y & 3];
        const int room = scX1 - xs + 1; // pixels of the row from xs on
        const __m128i vn = _mm_set1_epi32(n);
        __m128i ii = laneI;
        __m128 fi = laneF;
        int i = 0;
        for (; i < n && i + 4 <= room; i += 4, ii = _mm_add_epi32(ii, _mm_set1_epi32(4)), fi = _mm_add_ps(fi, _mm_set1_ps(4.0f))) {
            __m128i keep = _mm_cmplt_epi32(ii, vn);
            __m128i zi = _mm_setzero_si128(), zb16 = _mm_setzero_si128();
            if constexpr (ZM != kZOff) {
                zi = _mm_cvttps_epi32(Clamp4(_mm_add_ps(z0, _mm_mul_ps(dz, fi)), _mm_setzero_ps(), _mm_set1_ps(65535.0f)));
                zb16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp + i));
                keep = _mm_andnot_si128(_mm_cmpgt_epi32(zi, _mm_unpacklo_epi16(zb16, _mm_setzero_si128())), keep);
            }
            __m128i keep16 = _mm_packs_epi32(keep, keep);
            __m128 w = _mm_set1_ps(1.0f);
            if constexpr (TM != kTexOff || FOG)
                w = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(1e-9f), _mm_add_ps(rhw0, _mm_mul_ps(drhw, fi))));
            __m128i src16;
            if constexpr (TM == kTexPow2) {
                const __m128 lim = _mm_set1_ps(1073741824.0f), nlim = _mm_set1_ps(-1073741824.0f);
                const __m128 tu = Clamp4(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(uw0, _mm_mul_ps(duw, fi)), w), texScaleU), nlim, lim);
                const __m128 tv = Clamp4(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(vw0, _mm_mul_ps(dvw, fi)), w), texScaleV), nlim, lim);
                const __m128i iu = _mm_and_si128(_mm_srai_epi32(_mm_cvttps_epi32(tu), 8), maskU);
                const __m128i iv = _mm_and_si128(_mm_srai_epi32(_mm_cvttps_epi32(tv), 8), maskV);
                alignas(16) uint32_t ix[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_or_si128(_mm_sll_epi32(iv, shiftV), iu));
                src16 = _mm_cvtsi32_si128(tex[ix[0]] | (static_cast<uint32_t>(tex[ix[1]]) << 16));
                src16 = _mm_unpacklo_epi32(src16, _mm_cvtsi32_si128(tex[ix[2]] | (static_cast<uint32_t>(tex[ix[3]]) << 16)));
                if (keyed) keep16 = _mm_andnot_si128(_mm_cmpeq_epi16(src16, key16), keep16);
            } else {
                src16 = flat16;
            }
            const __m128i dst16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cp + i));
            __m128i out;
            if constexpr (!FOG && !BLEND) {
                out = src16;
            } else {
                const __m128i dith = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(drow + ((xs + i) & 3)));
                const Rgb16 sc(src16);
                if constexpr (FOG) {
                    __m128i f = _mm_cvttps_epi32(Clamp4(_mm_add_ps(_mm_mul_ps(w, fogScale), fogBias), _mm_setzero_ps(),
                                                        _mm_set1_ps(256.0f)));
                    f = _mm_packs_epi32(f, f);
                    if constexpr (BLEND) {
                        const __m128i w1 = MulShift8(flatW, f);
                        out = Mix3(sc, w1, fogC, _mm_sub_epi16(flatW, w1), Rgb16(dst16), invFlatW, dith);
                    } else {
                        out = Mix2(sc, f, fogC, _mm_sub_epi16(_mm_set1_epi16(256), f), dith);
                    }
                } else {
                    out = Mix2(sc, flatW, Rgb16(dst16), invFlatW, dith);
                }
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cp + i),
                             _mm_or_si128(_mm_and_si128(keep16, out), _mm_andnot_si128(keep16, dst16)));
            if constexpr (ZM == kZTestWrite) {
                __m128i z16 = _mm_sub_epi32(zi, _mm_set1_epi32(32768));
                z16 = _mm_xor_si128(_mm_packs_epi32(z16, z16), _mm_set1_epi16(static_cast<short>(0x8000)));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(zp + i),
                                 _mm_or_si128(_mm_and_si128(keep16, z16), _mm_andnot_si128(keep16, zb16)));
            }
        }
        if (i < n) SpanPixels<ZM, TM, FOG, BLEND, false>(c, SpanAt<false>(c, s, y, xs), i, n);
    });
}
#endif

// The loop for a state: in blocks where the state allows it.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
constexpr auto RasterFor() {
#if defined(__SSE2__)
    if constexpr (TM != kTexAny && !SHADE) return &RasterizeBlocks<ZM, TM, FOG, BLEND>;
    else
#endif
    return &Rasterize<ZM, TM, FOG, BLEND, SHADE>;
}

using RasterFn = void (*)(const DrawCtx&, const TriSetup&);

template <int ZM, int TM, bool FOG, bool BLEND>
constexpr RasterFn PickShade(bool shade) {
    return shade ? RasterFor<ZM, TM, FOG, BLEND, true>() : RasterFor<ZM, TM, FOG, BLEND, false>();
}
template <int ZM, int TM, bool FOG>
constexpr RasterFn PickBlend(bool blend, bool shade) {
    return blend ? PickShade<ZM, TM, FOG, true>(shade) : PickShade<ZM, TM, FOG, false>(shade);
}
template <int ZM, int TM>
constexpr RasterFn PickFog(bool fog, bool blend, bool shade) {
    return fog ? PickBlend<ZM, TM, true>(blend, shade) : PickBlend<ZM, TM, false>(blend, shade);
}
template <int ZM>
RasterFn PickTex(int tm, bool fog, bool blend, bool shade) {
    switch (tm) {
    case kTexPow2: return PickFog<ZM, kTexPow2>(fog, blend, shade);
    case kTexAny: return PickFog<ZM, kTexAny>(fog, blend, shade);
    default: return PickFog<ZM, kTexOff>(fog, blend, shade);
    }
}
RasterFn PickRaster(int zm, int tm, bool fog, bool blend, bool shade) {
    switch (zm) {
    case kZTestWrite: return PickTex<kZTestWrite>(tm, fog, blend, shade);
    case kZTest: return PickTex<kZTest>(tm, fog, blend, shade);
    default: return PickTex<kZOff>(tm, fog, blend, shade);
    }
}

// ---------------------------------------------------------------------------------------------
// Clipping in homogeneous space.

inline uint16_t Outcode(const RasterClipVertex& v, const DrawCtx& c) {
    // One test for NaN and infinity in any coordinate.
    if (!(std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z) + std::fabs(v.w) < 3.0e38f)) return kBad;
    uint16_t oc = 0;
    if (v.z < 0) oc |= kOutNear;
    if (v.z > v.w) oc |= kOutFar;
    if (v.w < kMinW) oc |= kOutW;
    if (v.x < c.clipL * v.w) oc |= kOutLeft;
    if (v.x > c.clipR * v.w) oc |= kOutRight;
    if (v.y < c.clipB * v.w) oc |= kOutBottom;
    if (v.y > c.clipT * v.w) oc |= kOutTop;
    if (v.x < c.gL * v.w) oc |= kGuardLeft;
    if (v.x > c.gR * v.w) oc |= kGuardRight;
    if (v.y < c.gB * v.w) oc |= kGuardBottom;
    if (v.y > c.gT * v.w) oc |= kGuardTop;
    return oc;
}

inline float PlaneDistance(int plane, const RasterClipVertex& v, const DrawCtx& c) {
    switch (plane) {
    case 0: return v.z;
    case 1: return v.w - v.z;
    case 2: return v.w - kMinW;
    case 3: return v.x - c.gL * v.w;
    case 4: return c.gR * v.w - v.x;
    case 5: return v.y - c.gB * v.w;
    default: return c.gT * v.w - v.y;
    }
}

constexpr uint16_t kPlaneBits[7] = {kOutNear, kOutFar, kOutW, kGuardLeft, kGuardRight, kGuardBottom, kGuardTop};

inline RasterClipVertex Lerp(const RasterClipVertex& a, const RasterClipVertex& b, float t) {
    auto l = [t](float p, float q) { return p + (q - p) * t; };
    return {l(a.x, b.x), l(a.y, b.y), l(a.z, b.z), l(a.w, b.w), l(a.u, b.u),
            l(a.v, b.v), l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}

// Clips the polygon in place against every plane in mask. Returns the new vertex count.
int ClipPolygon(RasterClipVertex* poly, int n, uint16_t mask, const DrawCtx& c) {
    RasterClipVertex tmp[16];
    for (int p = 0; p < 7 && n >= 3; ++p) {
        if (!(mask & kPlaneBits[p])) continue;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const RasterClipVertex& a = poly[i];
            const RasterClipVertex& b = poly[(i + 1) % n];
            float da = PlaneDistance(p, a, c), db = PlaneDistance(p, b, c);
            bool ina = da >= 0, inb = db >= 0;
            if (ina) tmp[m++] = a;
            if (ina != inb) {
                // Always interpolate from the inside point so shared edges clip identically.
                if (ina)
                    tmp[m++] = Lerp(a, b, da / (da - db));
                else
                    tmp[m++] = Lerp(b, a, db / (db - da));
            }
        }
        n = m;
        std::copy(tmp, tmp + n, poly);
    }
    return n;
}

inline ScreenVert Project(const RasterClipVertex& v, const DrawCtx& c, float uShift, float vShift) {
    ScreenVert s;
    const float rhw = 1.0f / v.w;
    s.at[kAz] = ClampF((v.z * rhw * c.zScale + c.zOff), 0.0f, 1.0f) * 65535.0f;
    s.at[kArhw] = rhw;
    s.at[kAuw] = (v.u - uShift) * rhw;
    s.at[kAvw] = (v.v - vShift) * rhw;
    s.at[kAr] = v.r;
    s.at[kAg] = v.g;
    s.at[kAb] = v.b;
    s.at[kAa] = v.a;
    s.fx = Snap(v.x * rhw * c.scaleX + c.offX);
    s.fy = Snap(v.y * rhw * c.scaleY + c.offY);
    return s;
}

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
                       RasterScreenVertex* out) {
    int i = 0;
#if defined(__SSE2__)
    // Four vertices at a time, lane for lane the scalar arithmetic below.
    const __m128 m11 = _mm_set1_ps(m._11), m21 = _mm_set1_ps(m._21), m31 = _mm_set1_ps(m._31), m41 = _mm_set1_ps(m._41);
    const __m128 m12 = _mm_set1_ps(m._12), m22 = _mm_set1_ps(m._22), m32 = _mm_set1_ps(m._32), m42 = _mm_set1_ps(m._42);
    const __m128 m13 = _mm_set1_ps(m._13), m23 = _mm_set1_ps(m._23), m33 = _mm_set1_ps(m._33), m43 = _mm_set1_ps(m._43);
    const __m128 m14 = _mm_set1_ps(m._14), m24 = _mm_set1_ps(m._24), m34 = _mm_set1_ps(m._34), m44 = _mm_set1_ps(m._44);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 clipL = _mm_set1_ps(c.clipL), clipR = _mm_set1_ps(c.clipR), clipB = _mm_set1_ps(c.clipB),
                 clipT = _mm_set1_ps(c.clipT);
    const __m128 gL = _mm_set1_ps(c.gL), gR = _mm_set1_ps(c.gR), gB = _mm_set1_ps(c.gB), gT = _mm_set1_ps(c.gT);
    const __m128 scaleX = _mm_set1_ps(c.scaleX), offX = _mm_set1_ps(c.offX), scaleY = _mm_set1_ps(c.scaleY),
                 offY = _mm_set1_ps(c.offY), zScale = _mm_set1_ps(c.zScale), zOff = _mm_set1_ps(c.zOff);
    auto bit = [](__m128 mask, int b) { return _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(b)); };
    auto snap = [](__m128 v) {
        const __m128 t = _mm_mul_ps(v, _mm_set1_ps(16.0f));
        const __m128 pos = _mm_cmpge_ps(t, _mm_setzero_ps());
        const __m128 half = _mm_or_ps(_mm_and_ps(pos, _mm_set1_ps(0.5f)), _mm_andnot_ps(pos, _mm_set1_ps(-0.5f)));
        return _mm_castsi128_ps(_mm_cvttps_epi32(_mm_add_ps(t, half)));
    };
    for (; i + 4 <= n; i += 4) {
        __m128 X = _mm_loadu_ps(&src[i].x), Y = _mm_loadu_ps(&src[i + 1].x), Z = _mm_loadu_ps(&src[i + 2].x),
               R = _mm_loadu_ps(&src[i + 3].x);
        _MM_TRANSPOSE4_PS(X, Y, Z, R);
        auto row = [&](__m128 a, __m128 b, __m128 d, __m128 e) {
            return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(X, a), _mm_mul_ps(Y, b)), _mm_mul_ps(Z, d)), e);
        };
        const __m128 vx = row(m11, m21, m31, m41), vy = row(m12, m22, m32, m42), vz = row(m13, m23, m33, m43),
                     vw = row(m14, m24, m34, m44);
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_and_ps(vx, absMask), _mm_and_ps(vy, absMask)),
                                                 _mm_and_ps(vz, absMask)),
                                      _mm_and_ps(vw, absMask));
        const __m128 bad = _mm_cmpnlt_ps(sum, _mm_set1_ps(3.0e38f));
        __m128i code = _mm_or_si128(bit(_mm_cmplt_ps(vz, zero), kOutNear), bit(_mm_cmpgt_ps(vz, vw), kOutFar));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(vw, _mm_set1_ps(kMinW)), kOutW));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(vx, _mm_mul_ps(clipL, vw)), kOutLeft));
        code = _mm_or_si128(code, bit(_mm_cmpgt_ps(vx, _mm_mul_ps(clipR, vw)), kOutRight));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(vy, _mm_mul_ps(clipB, vw)), kOutBottom));
        code = _mm_or_si128(code, bit(_mm_cmpgt_ps(vy, _mm_mul_ps(clipT, vw)), kOutTop));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(vx, _mm_mul_ps(gL, vw)), kGuardLeft));
        code = _mm_or_si128(code, bit(_mm_cmpgt_ps(vx, _mm_mul_ps(gR, vw)), kGuardRight));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(vy, _mm_mul_ps(gB, vw)), kGuardBottom));
        code = _mm_or_si128(code, bit(_mm_cmpgt_ps(vy, _mm_mul_ps(gT, vw)), kGuardTop));
        code = _mm_or_si128(bit(bad, kBad), _mm_andnot_si128(_mm_castps_si128(bad), code));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(oc + i), _mm_packs_epi32(code, code));

        const __m128 rhw = _mm_div_ps(one, vw);
        __m128 fx = snap(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vx, rhw), scaleX), offX));
        __m128 fy = snap(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vy, rhw), scaleY), offY));
        __m128 rw = rhw;
        __m128 zz = _mm_mul_ps(Clamp4(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vz, rhw), zScale), zOff), zero, one),
                               _mm_set1_ps(65535.0f));
        _MM_TRANSPOSE4_PS(fx, fy, rw, zz);
        static_assert(sizeof(RasterScreenVertex) == 16);
        _mm_storeu_ps(reinterpret_cast<float*>(out + i), fx);
        _mm_storeu_ps(reinterpret_cast<float*>(out + i + 1), fy);
        _mm_storeu_ps(reinterpret_cast<float*>(out + i + 2), rw);
        _mm_storeu_ps(reinterpret_cast<float*>(out + i + 3), zz);
    }
#endif
    for (; i < n; ++i) {
        const RasterClipVertex v = ToClip(src[i], m);
        oc[i] = Outcode(v, c);
        if (oc[i] & (kNeedsClip | kBad)) continue;
        RasterScreenVertex& o = out[i];
        o.rhw = 1.0f / v.w;
        o.z = ClampF((v.z * o.rhw * c.zScale + c.zOff), 0.0f, 1.0f) * 65535.0f;
        o.fx = Snap(v.x * o.rhw * c.scaleX + c.offX);
        o.fy = Snap(v.y * o.rhw * c.scaleY + c.offY);
    }
}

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

// Fills n 16-bit values.
void Fill16(uint16_t* p, size_t n, uint16_t v) {
    if ((v & 0xFF) == (v >> 8)) {
        std::memset(p, v & 0xFF, n * sizeof(uint16_t));
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(static_cast<short>(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
#endif
    for (; i < n; ++i) p[i] = v;
}

// Fills the rectangle [x1, x2) x [y1, y2), as one run when it spans whole rows.
void FillRect16(uint16_t* base, int pitch, int x1, int y1, int x2, int y2, uint16_t v) {
    if (x1 == 0 && x2 == pitch) {
        Fill16(base + static_cast<std::ptrdiff_t>(y1) * pitch, static_cast<size_t>(y2 - y1) * static_cast<size_t>(pitch), v);
        return;
    }
    for (int y = y1; y < y2; ++y) Fill16(base + static_cast<std::ptrdiff_t>(y) * pitch + x1, static_cast<size_t>(x2 - x1), v);
}

inline bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

// ---------------------------------------------------------------------------------------------

RasterViewport::~RasterViewport() = default;

HRESULT RasterViewport::SetViewport2(const D3DVIEWPORT2* vp) {
    if (!vp || vp->dwSize != sizeof(D3DVIEWPORT2) || vp->dvClipWidth == 0 || vp->dvClipHeight == 0)
        return D3DERR_INVALIDPARAMS;
    m_desc = *vp;
    m_bSet = true;
    return D3D_OK;
}

HRESULT RasterViewport::GetViewport2(D3DVIEWPORT2* vp) const {
    if (!vp) return D3DERR_INVALIDPARAMS;
    *vp = m_desc;
    return D3D_OK;
}

HRESULT RasterViewport::Clear(DWORD count, const D3DRECT* rects, DWORD flags) {
    return Clear2(count, rects, flags, 0, 1.0f);
}

HRESULT RasterViewport::Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z) {
    if (!m_pDevice || (count && !rects)) return D3DERR_INVALIDPARAMS;
    RenderTarget t = m_pDevice->Target();
    const uint16_t px = Pixel565FromRgb(color);
    const uint16_t zv = static_cast<uint16_t>(ClampF(z, 0.0f, 1.0f) * 65535.0f + 0.5f);
    for (DWORD i = 0; i < count; ++i) {
        int x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
        int x2 = std::min<LONG>(rects[i].x2, t.width), y2 = std::min<LONG>(rects[i].y2, t.height);
        if (x1 >= x2 || y1 >= y2) continue;
        if ((flags & D3DCLEAR_TARGET) && t.color) FillRect16(t.color, t.colorPitch, x1, y1, x2, y2, px);
        if ((flags & D3DCLEAR_ZBUFFER) && t.z) FillRect16(t.z, t.zPitch, x1, y1, x2, y2, zv);
    }
    return D3D_OK;
}

RasterDevice::RasterDevice(RenderTargetSource target) : m_target(std::move(target)) {
    D3DMATRIX id;
    id._11 = id._22 = id._33 = id._44 = 1.0f;
    m_world = m_view = m_projection = id;
    m_renderStates[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    m_renderStates[D3DRENDERSTATE_ZENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    m_renderStates[D3DRENDERSTATE_FOGTABLESTART] = FloatBits(0.0f);
    m_renderStates[D3DRENDERSTATE_FOGTABLEEND] = FloatBits(1.0f);
    m_renderStates[D3DRENDERSTATE_FOGTABLEDENSITY] = FloatBits(1.0f);
}

RasterDevice::~RasterDevice() {
    for (RasterViewport* vp : m_viewports) {
        vp->m_pDevice = nullptr;
        vp->Release();
    }
    if (m_pTexture) m_pTexture->Release();
}

HRESULT RasterDevice::AddViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice) return D3DERR_INVALIDPARAMS;
    vp->AddRef();
    vp->m_pDevice = this;
    m_viewports.push_back(vp);
    return D3D_OK;
}

HRESULT RasterDevice::DeleteViewport(RasterViewport* vp) {
    auto it = std::find(m_viewports.begin(), m_viewports.end(), vp);
    if (it == m_viewports.end()) return D3DERR_INVALIDPARAMS;
    m_viewports.erase(it);
    if (m_pViewport == vp) m_pViewport = nullptr;
    vp->m_pDevice = nullptr;
    vp->Release();
    return D3D_OK;
}

HRESULT RasterDevice::SetCurrentViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice != this) return D3DERR_INVALIDPARAMS;
    m_pViewport = vp;
    return D3D_OK;
}

HRESULT RasterDevice::BeginScene() {
    if (m_bInScene) return D3DERR_SCENE_IN_SCENE;
    m_sceneTarget = Target();
    m_bInScene = true;
    return D3D_OK;
}

HRESULT RasterDevice::EndScene() {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    m_bInScene = false;
    return D3D_OK;
}

HRESULT RasterDevice::SetTransform(DWORD state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: m_world = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: m_view = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: m_projection = *m; return D3D_OK;
    default: return D3DERR_INVALIDPARAMS;
    }
}

HRESULT RasterDevice::GetTransform(DWORD state, D3DMATRIX* m) const {
    if (!m) return D3DERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: *m = m_world; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *m = m_view; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *m = m_projection; return D3D_OK;
    default: return D3DERR_INVALIDPARAMS;
    }
}

HRESULT RasterDevice::SetRenderState(DWORD state, DWORD value) {
    if (state >= D3DRENDERSTATE_MAX) return D3DERR_INVALIDPARAMS;
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT RasterDevice::GetRenderState(DWORD state, DWORD* value) const {
    if (state >= D3DRENDERSTATE_MAX || !value) return D3DERR_INVALIDPARAMS;
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT RasterDevice::SetLightState(DWORD state, DWORD value) {
    if (state >= D3DLIGHTSTATE_MAX) return D3DERR_INVALIDPARAMS;
    m_lightStates[state] = value;
    return D3D_OK;
}

HRESULT RasterDevice::GetLightState(DWORD state, DWORD* value) const {
    if (state >= D3DLIGHTSTATE_MAX || !value) return D3DERR_INVALIDPARAMS;
    *value = m_lightStates[state];
    return D3D_OK;
}

HRESULT RasterDevice::SetTexture(DWORD stage, RasterTexture* texture) {
    if (stage != 0) return D3DERR_INVALIDPARAMS;
    ++m_stats.textureChanges;
    if (texture) texture->AddRef();
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = texture;
    return D3D_OK;
}

HRESULT RasterDevice::DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags) {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (fvf != D3DFVF_LVERTEX || (count && !vertices)) return D3DERR_INVALIDPARAMS;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPARAMS;
    if (!m_pViewport || !m_pViewport->m_bSet) return D3DERR_INVALIDPARAMS;
    ++m_stats.drawCalls;
    const int nTris = type == D3DPT_TRIANGLELIST ? static_cast<int>(count / 3)
                                                 : (count >= 3 ? static_cast<int>(count) - 2 : 0);
    m_stats.trianglesIn += static_cast<uint64_t>(nTris);
    const RenderTarget& t = m_sceneTarget;
    if (nTris == 0 || !t.color || t.width <= 0 || t.height <= 0) return D3D_OK;

    // Draw constants from the viewport and the states.
    const D3DVIEWPORT2& vp = m_pViewport->m_desc;
    DrawCtx c;
    c.color = t.color;
    c.colorPitch = t.colorPitch;
    c.zbuf = t.z;
    c.zPitch = t.zPitch;
    c.scX0 = std::max<int>(0, static_cast<int>(vp.dwX));
    c.scY0 = std::max<int>(0, static_cast<int>(vp.dwY));
    c.scX1 = std::min<int>(t.width, static_cast<int>(vp.dwX + vp.dwWidth)) - 1;
    c.scY1 = std::min<int>(t.height, static_cast<int>(vp.dwY + vp.dwHeight)) - 1;
    if (c.scX0 > c.scX1 || c.scY0 > c.scY1 || vp.dwWidth == 0 || vp.dwHeight == 0) return D3D_OK;
    c.scaleX = static_cast<float>(vp.dwWidth) / vp.dvClipWidth;
    c.offX = static_cast<float>(vp.dwX) - vp.dvClipX * c.scaleX;
    c.scaleY = -static_cast<float>(vp.dwHeight) / vp.dvClipHeight;
    c.offY = static_cast<float>(vp.dwY) + vp.dvClipY * static_cast<float>(vp.dwHeight) / vp.dvClipHeight;
    c.zScale = vp.dvMaxZ - vp.dvMinZ;
    c.zOff = vp.dvMinZ;
    c.clipL = vp.dvClipX;
    c.clipR = vp.dvClipX + vp.dvClipWidth;
    c.clipB = vp.dvClipY - vp.dvClipHeight;
    c.clipT = vp.dvClipY;
    const float gx = kGuardPixels / std::fabs(c.scaleX), gy = kGuardPixels / std::fabs(c.scaleY);
    c.gL = c.clipL - gx;
    c.gR = c.clipR + gx;
    c.gB = c.clipB - gy;
    c.gT = c.clipT + gy;
    c.cull = m_renderStates[D3DRENDERSTATE_CULLMODE];
    c.stats = &m_stats;

    int zm = kZOff;
    if (m_renderStates[D3DRENDERSTATE_ZENABLE] && t.z)
        zm = m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] ? kZTestWrite : kZTest;

    int tm = kTexOff;
    if (m_pTexture) {
        c.tex = m_pTexture->Pixels();
        c.texW = m_pTexture->Width();
        c.texH = m_pTexture->Height();
        c.texPitch = c.texW;
        c.texScaleU = static_cast<float>(c.texW) * 256.0f;
        c.texScaleV = static_cast<float>(c.texH) * 256.0f;
        if (IsPow2(c.texW) && IsPow2(c.texH)) {
            tm = kTexPow2;
            c.maskU = static_cast<unsigned>(c.texW - 1);
            c.maskV = static_cast<unsigned>(c.texH - 1);
        } else {
            tm = kTexAny;
        }
        if (m_renderStates[D3DRENDERSTATE_COLORKEYENABLE] && m_pTexture->HasColorKey())
            c.key = m_pTexture->ColorKey();
    }

    const bool fog = m_renderStates[D3DRENDERSTATE_FOGENABLE] &&
                     m_renderStates[D3DRENDERSTATE_FOGTABLEMODE] == D3DFOG_LINEAR;
    if (fog) {
        float start = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLESTART]);
        float end = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLEEND]);
        float range = std::max(end - start, 1e-6f);
        if (!std::isfinite(start) || !std::isfinite(end)) start = end = 0, range = 1e-6f;
        c.fogScale = -256.0f / range;
        c.fogBias = 256.0f * end / range;
        c.fogSpread = Spread(Pixel565FromRgb(m_renderStates[D3DRENDERSTATE_FOGCOLOR]));
    }
    const bool blend = m_renderStates[D3DRENDERSTATE_ALPHABLENDENABLE] &&
                       !(m_renderStates[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ONE &&
                         m_renderStates[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ZERO);
    c.dither = m_renderStates[D3DRENDERSTATE_DITHERENABLE] ? kDither.ordered : kDither.round;
    const RasterFn flatFn = PickRaster(zm, tm, fog, blend, false);
    const RasterFn shadeFn = PickRaster(zm, tm, fog, blend, true);
    // An opaque flat colour blends to exactly its own value: the loop without blending.
    const RasterFn opaqueFn = PickRaster(zm, tm, fog, false, false);

    // The whole transform, then the vertices through it. Lists go in chunks so that the
    // transformed vertices stay in the cache; strips and fans share vertices across the call.
    auto mul = [](const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
                r.at(i, j) = sum;
            }
        return r;
    };
    const D3DMATRIX m = mul(mul(m_world, m_view), m_projection);
    const auto* src = static_cast<const D3DLVERTEX*>(vertices);
    const bool list = type == D3DPT_TRIANGLELIST;
    constexpr int kChunkTris = 256;
    const int chunkTris = list ? kChunkTris : nTris;
    const size_t need = list ? static_cast<size_t>(3 * std::min(nTris, kChunkTris)) : count;
    if (m_outcodes.size() < need) m_outcodes.resize(need);
    if (m_screen.size() < need) m_screen.resize(need);
    uint16_t* const oc = m_outcodes.data();
    RasterScreenVertex* const scr = m_screen.data();

    DWORD lastColour = 0;
    bool haveColour = false;
    for (int t0 = 0; t0 < nTris; t0 += chunkTris) {
        const int t1 = std::min(nTris, t0 + chunkTris);
        const int base = list ? 3 * t0 : 0;
        TransformVertices(src + base, list ? 3 * (t1 - t0) : static_cast<int>(count), m, c, oc, scr);
        for (int tri = t0; tri < t1; ++tri) {
            int i0, i1, i2;
            if (list) {
                i0 = tri * 3, i1 = i0 + 1, i2 = i0 + 2;
            } else if (type == D3DPT_TRIANGLESTRIP) {
                if (tri & 1)
                    i0 = tri + 1, i1 = tri, i2 = tri + 2;
                else
                    i0 = tri, i1 = tri + 1, i2 = tri + 2;
            } else {
                i0 = 0, i1 = tri + 1, i2 = tri + 2;
            }
            const int l0 = i0 - base, l1 = i1 - base, l2 = i2 - base;
            const uint16_t o0 = oc[l0], o1 = oc[l1], o2 = oc[l2];
            if ((o0 | o1 | o2) & kBad) continue;
            if (o0 & o1 & o2) continue; // wholly outside one plane

            // Flat colour: the three corners agree, so no colour needs interpolating.
            const DWORD d0 = src[i0].color;
            const bool sameColour = d0 == src[i1].color && d0 == src[i2].color;
            bool shade;
            if (sameColour) {
                const bool white = (d0 & 0x00FFFFFFu) == 0x00FFFFFFu;
                shade = tm != kTexOff && !white;
                if (!haveColour || d0 != lastColour) {
                    haveColour = true;
                    lastColour = d0;
                    c.flatAlpha = Alpha256(d0 >> 24);
                    c.flat565 = Pixel565FromRgb(d0 & 0x00FFFFFFu);
                }
            } else {
                shade = true;
            }
            const RasterFn fn = shade ? shadeFn : (c.flatAlpha == 256 ? opaqueFn : flatFn);

            // Texture coordinates are shifted by whole repeats so that they stay small.
            float uShift = 0, vShift = 0;
            if (tm != kTexOff) {
                uShift = FloorF(src[i0].tu);
                vShift = FloorF(src[i0].tv);
                if (!std::isfinite(uShift) || !std::isfinite(vShift)) continue;
            }

            TriSetup s;
            if (!((o0 | o1 | o2) & kNeedsClip)) {
                ScreenVert a = Corner(scr[l0], src[i0], shade, uShift, vShift);
                ScreenVert b = Corner(scr[l1], src[i1], shade, uShift, vShift);
                ScreenVert d = Corner(scr[l2], src[i2], shade, uShift, vShift);
                if (Setup(c, &a, &b, &d, shade, s)) {
                    ++m_stats.trianglesDrawn;
                    fn(c, s);
                }
                continue;
            }
            RasterClipVertex poly[16] = {ToClip(src[i0], m), ToClip(src[i1], m), ToClip(src[i2], m)};
            int n = ClipPolygon(poly, 3, static_cast<uint16_t>((o0 | o1 | o2) & kNeedsClip), c);
            if (n < 3) continue;
            ScreenVert sv[16];
            for (int k = 0; k < n; ++k) sv[k] = Project(poly[k], c, uShift, vShift);
            for (int k = 1; k + 1 < n; ++k) {
                if (Setup(c, &sv[0], &sv[k], &sv[k + 1], shade, s)) {
                    ++m_stats.trianglesDrawn;
                    fn(c, s);
                }
            }
        }
    }
    return D3D_OK;
}

Raster3D* Raster3D::Create() { return new Raster3D; }

HRESULT Raster3D::CreateDevice(RenderTargetSource target, RasterDevice** device) {
    if (!device) return D3DERR_INVALIDPARAMS;
    *device = new RasterDevice(std::move(target));
    return D3D_OK;
}

HRESULT Raster3D::CreateViewport(RasterViewport** viewport) {
    if (!viewport) return D3DERR_INVALIDPARAMS;
    *viewport = new RasterViewport;
    return D3D_OK;
}

} // namespace platform
