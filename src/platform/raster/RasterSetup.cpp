// Triangle set-up (edge walkers, bounding box, attribute gradients), the vertex transform and
// clipping in homogeneous space.
#include "platform/raster/RasterInternal.h"

#include <cstring>

namespace platform::raster {

namespace {

// The pixel centres of a small triangle tested one by one into s.rowBits; false when it covers
// none. The box's rows shrink to those covered. For a box of at most 4 * H columns and R rows
// (R <= kTinyRows) whose corners lie less than 256 pixels apart, so the edge functions fit 32
// bits, with the corners clockwise. No branch but the answer: every row and column of the
// largest box is worked out and the ones past the box are masked off.
template <int R, int H>
bool CoverTiny(const ScreenVert* const* v, TriSetup& s) {
    static_assert(R <= kTinyRows && sizeof(TriSetup::rowBits) == 8 && H <= 2);
    const int32_t px = s.xmin * 16, py = s.ymin * 16;
    int32_t e[3], sx[3], sy[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const ScreenVert* a = v[k];
        const ScreenVert* b = v[k == 2 ? 0 : k + 1];
        const int32_t dx = b->fx - a->fx, dy = b->fy - a->fy;
        const int32_t topLeft = (dy < 0) | ((dy == 0) & (dx > 0));
        e[k] = dx * (py - a->fy) - dy * (px - a->fx) - (1 - topLeft);
        sx[k] = -dy * 16;
        sy[k] = dx * 16;
    }
    // One byte per row, one bit per column; a centre is inside when no edge function is
    // negative.
    uint64_t outside = 0;
#if defined(__SSE2__)
    __m128i ev[3][H], step[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        ev[k][0] = _mm_setr_epi32(e[k], e[k] + sx[k], e[k] + 2 * sx[k], e[k] + 3 * sx[k]);
        if constexpr (H == 2) ev[k][1] = _mm_add_epi32(ev[k][0], _mm_set1_epi32(4 * sx[k]));
        step[k] = _mm_set1_epi32(sy[k]);
    }
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r)
#pragma GCC unroll 2
        for (int h = 0; h < H; ++h) {
            const __m128i out = _mm_or_si128(_mm_or_si128(ev[0][h], ev[1][h]), ev[2][h]);
            outside |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(out))) << (8 * r + 4 * h);
            for (int k = 0; k < 3; ++k) ev[k][h] = _mm_add_epi32(ev[k][h], step[k]);
        }
#else
    for (int r = 0; r < R; ++r) {
        for (int col = 0; col < 4 * H; ++col)
            outside |= static_cast<uint64_t>(((e[0] + sx[0] * col) | (e[1] + sx[1] * col) | (e[2] + sx[2] * col)) < 0)
                       << (8 * r + col);
        for (int k = 0; k < 3; ++k) e[k] += sy[k];
    }
#endif
    const int rows = s.ymax - s.ymin + 1;
    const uint64_t columns = ((2u << (s.xmax - s.xmin)) - 1) * 0x0101010101010101ull;
    const uint64_t box = columns & (~0ull >> (64 - 8 * rows));
    uint64_t in = ~outside & box;
    if (!in) return false;
    const int first = __builtin_ctzll(in) >> 3, last = (63 - __builtin_clzll(in)) >> 3;
    in >>= 8 * first;
    std::memcpy(s.rowBits, &in, sizeof in);
    s.ymax = s.ymin + last;
    s.ymin += first;
    return true;
}

// The edge walkers of a triangle with clockwise corners v; false when no row is left.
bool SetupWalks(const ScreenVert* const* v, TriSetup& s) {
    const int64_t px = static_cast<int64_t>(s.xmin) * 16, py = static_cast<int64_t>(s.ymin) * 16;
    int64_t e[3], sx[3], sy[3];
    int64_t rowLo = 0, rowHi = s.ymax - s.ymin; // rows (from ymin) the horizontal edges admit
    for (int k = 0; k < 3; ++k) {
        const ScreenVert* a = v[k];
        const ScreenVert* b = v[(k + 1) % 3];
        int64_t dx = b->fx - a->fx, dy = b->fy - a->fy;
        e[k] = dx * (py - a->fy) - dy * (px - a->fx);
        const int64_t topLeft = (dy < 0) | ((dy == 0) & (dx > 0));
        e[k] -= 1 - topLeft;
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

    return true;
}

// The attribute gradients over the snapped positions, from corner v0.
void Gradients(const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2, bool shade, TriSetup& s) {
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
#if defined(__SSE2__)
    // Four attributes at a time, lane for lane the loop below.
    static_assert(kAr == 4 && kAttrCount == 8);
    const __m128 vx1 = _mm_set1_ps(x1), vy1 = _mm_set1_ps(y1), vx2 = _mm_set1_ps(x2), vy2 = _mm_set1_ps(y2);
    const __m128 vinv = _mm_set1_ps(invDet);
    for (int i = 0; i < n; i += 4) {
        const __m128 b = _mm_loadu_ps(a0 + i);
        const __m128 d1 = _mm_sub_ps(_mm_loadu_ps(a1 + i), b), d2 = _mm_sub_ps(_mm_loadu_ps(a2 + i), b);
        _mm_storeu_ps(s.a0 + i, b);
        _mm_storeu_ps(s.dx + i, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, vy2), _mm_mul_ps(d2, vy1)), vinv));
        _mm_storeu_ps(s.dy + i, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, vx1), _mm_mul_ps(d1, vx2)), vinv));
    }
#else
    for (int i = 0; i < n; ++i) {
        float d1 = a1[i] - a0[i], d2 = a2[i] - a0[i];
        s.a0[i] = a0[i];
        s.dx[i] = (d1 * y2 - d2 * y1) * invDet;
        s.dy[i] = (d2 * x1 - d1 * x2) * invDet;
    }
#endif
}

} // namespace

// Edge functions, bounding box and attribute gradients. False when nothing is to be drawn.
// Column c of a row is inside edge k when e + sx * c >= 0 (e: the edge function at the row's
// first column, top-left rule folded in). A left edge (sx > 0) admits c >= ceil(-e / sx), a
// right edge (sx < 0) c <= floor(e / -sx); a horizontal edge admits whole rows or none.
bool Setup(const DrawCtx& c, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2,
           bool shade, TriSetup& s) {
    const int64_t area = static_cast<int64_t>(v1->fx - v0->fx) * (v2->fy - v0->fy) -
                         static_cast<int64_t>(v2->fx - v0->fx) * (v1->fy - v0->fy);
    if (area == 0) return false;
    // Positive area: clockwise on the screen (y runs down).
    if (area < 0) {
        if (c.cull == D3DCULL_CCW) return false;
        std::swap(v1, v2);
    } else if (c.cull == D3DCULL_CW) {
        return false;
    }
    return SetupClockwise(c, v0, v1, v2, shade, s);
}

bool SetupClockwise(const DrawCtx& c, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2, bool shade,
                    TriSetup& s) {
    const ScreenVert* v[3] = {v0, v1, v2};
    int32_t minX = std::min({v0->fx, v1->fx, v2->fx}), maxX = std::max({v0->fx, v1->fx, v2->fx});
    int32_t minY = std::min({v0->fy, v1->fy, v2->fy}), maxY = std::max({v0->fy, v1->fy, v2->fy});
    s.xmin = std::max((minX + 15) >> 4, c.scX0);
    s.xmax = std::min(maxX >> 4, c.scX1);
    s.ymin = std::max((minY + 15) >> 4, c.scY0);
    s.ymax = std::min(maxY >> 4, c.scY1);
    if (s.xmin > s.xmax || s.ymin > s.ymax) return false;
    const int cols = s.xmax - s.xmin + 1, rows = s.ymax - s.ymin + 1;
    s.tiny = c.tinyCover && cols <= 8 && rows <= kTinyRows && maxX - minX < 4096 && maxY - minY < 4096;
    if (s.tiny) {
        bool any;
        switch ((rows > 4) * 2 + (cols > 4)) {
        case 0: any = CoverTiny<4, 1>(v, s); break;
        case 1: any = CoverTiny<4, 2>(v, s); break;
        case 2: any = CoverTiny<8, 1>(v, s); break;
        default: any = CoverTiny<8, 2>(v, s); break;
        }
        if (!any) return false;
        s.walk[0] = s.walk[1] = s.walk[2] = EdgeWalk{};
    } else if (!SetupWalks(v, s)) {
        return false;
    }
    Gradients(v0, v1, v2, shade, s);
    return true;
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

bool Project(const RasterClipVertex& v, const DrawCtx& c, float uShift, float vShift, ScreenVert& s) {
    const float rhw = 1.0f / v.w;
    const float x = v.x * rhw * c.scaleX + c.offX, y = v.y * rhw * c.scaleY + c.offY;
    // A clipped corner lies in the guard band; one that does not (the clip's arithmetic lost to
    // huge coordinates, or NaN) cannot be snapped to fixed point.
    if (!(x >= c.limL && x <= c.limR && y >= c.limT && y <= c.limB)) return false;
    s.at[kAz] = ClampF((v.z * rhw * c.zScale + c.zOff), 0.0f, 1.0f) * 65535.0f;
    s.at[kArhw] = rhw;
    s.at[kAuw] = (v.u - uShift) * rhw;
    s.at[kAvw] = (v.v - vShift) * rhw;
    s.at[kAr] = v.r;
    s.at[kAg] = v.g;
    s.at[kAb] = v.b;
    s.at[kAa] = v.a;
    s.fx = Snap(x);
    s.fy = Snap(y);
    return true;
}

// Outcodes and screen positions of n vertices. A screen position is only meaningful for a
// vertex whose outcode needs no clipping (Project's arithmetic for those).
namespace {

// Vertex i is src[at(i)], and its results go to oc[at(i)] and out[at(i)]: at is i itself, or an
// index list's entry.
template <bool INDEXED>
void Transform(const D3DLVERTEX* src, const uint32_t* idx, int n, const D3DMATRIX& m, const DrawCtx& c, uint16_t* oc,
               RasterScreenVertex* out) {
    auto at = [idx](int i) -> size_t {
        if constexpr (INDEXED)
            return idx[i];
        else
            return (void)idx, static_cast<size_t>(i);
    };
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
        __m128 X = _mm_loadu_ps(&src[at(i)].x), Y = _mm_loadu_ps(&src[at(i + 1)].x), Z = _mm_loadu_ps(&src[at(i + 2)].x),
               R = _mm_loadu_ps(&src[at(i + 3)].x);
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
        if constexpr (INDEXED) {
            alignas(16) int32_t codes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(codes), code);
            for (int k = 0; k < 4; ++k) oc[at(i + k)] = static_cast<uint16_t>(codes[k]);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(oc + i), _mm_packs_epi32(code, code));
        }

        const __m128 rhw = _mm_div_ps(one, vw);
        __m128 fx = snap(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vx, rhw), scaleX), offX));
        __m128 fy = snap(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vy, rhw), scaleY), offY));
        __m128 rw = rhw;
        __m128 zz = _mm_mul_ps(Clamp4(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(vz, rhw), zScale), zOff), zero, one),
                               _mm_set1_ps(65535.0f));
        _MM_TRANSPOSE4_PS(fx, fy, rw, zz);
        static_assert(sizeof(RasterScreenVertex) == 16);
        _mm_storeu_ps(reinterpret_cast<float*>(out + at(i)), fx);
        _mm_storeu_ps(reinterpret_cast<float*>(out + at(i + 1)), fy);
        _mm_storeu_ps(reinterpret_cast<float*>(out + at(i + 2)), rw);
        _mm_storeu_ps(reinterpret_cast<float*>(out + at(i + 3)), zz);
    }
#endif
    for (; i < n; ++i) {
        const size_t k = at(i);
        const RasterClipVertex v = ToClip(src[k], m);
        oc[k] = Outcode(v, c);
        if (oc[k] & (kNeedsClip | kBad)) continue;
        RasterScreenVertex& o = out[k];
        o.rhw = 1.0f / v.w;
        o.z = ClampF((v.z * o.rhw * c.zScale + c.zOff), 0.0f, 1.0f) * 65535.0f;
        o.fx = Snap(v.x * o.rhw * c.scaleX + c.offX);
        o.fy = Snap(v.y * o.rhw * c.scaleY + c.offY);
    }
}

} // namespace

void TransformVertices(const D3DLVERTEX* src, int n, const D3DMATRIX& m, const DrawCtx& c, uint16_t* oc,
                       RasterScreenVertex* out) {
    Transform<false>(src, nullptr, n, m, c, oc, out);
}

void TransformIndexed(const D3DLVERTEX* src, const uint32_t* idx, int n, const D3DMATRIX& m, const DrawCtx& c,
                      uint16_t* oc, RasterScreenVertex* out) {
    Transform<true>(src, idx, n, m, c, oc, out);
}

} // namespace platform::raster
