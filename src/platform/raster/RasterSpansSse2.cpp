// Spans four pixels at a time with SSE2.
#include "platform/raster/RasterInternal.h"

#if defined(__SSE2__)

namespace platform::raster {

namespace {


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
    alignas(16) int16_t ordered[4][8]{};
    alignas(16) int16_t round[4][8]{};
    constexpr DitherRows16() {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                ordered[y][x] = static_cast<int16_t>(kDither.ordered[y * 4 + (x & 3)] & 0xFFFF);
                round[y][x] = static_cast<int16_t>(kDither.round[y * 4 + (x & 3)] & 0xFFFF);
            }
    }
};
constexpr DitherRows16 kDither16;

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

template <int ZM, int TM, bool FOG>
RasterFn BlocksBlend(bool blend) {
    return blend ? &RasterizeBlocks<ZM, TM, FOG, true> : &RasterizeBlocks<ZM, TM, FOG, false>;
}
template <int ZM, int TM>
RasterFn BlocksFog(bool fog, bool blend) {
    return fog ? BlocksBlend<ZM, TM, true>(blend) : BlocksBlend<ZM, TM, false>(blend);
}
template <int ZM>
RasterFn BlocksTex(int tm, bool fog, bool blend) {
    return tm == kTexPow2 ? BlocksFog<ZM, kTexPow2>(fog, blend) : BlocksFog<ZM, kTexOff>(fog, blend);
}

} // namespace

RasterFn PickBlocks(int zm, int tm, bool fog, bool blend) {
    switch (zm) {
    case kZTestWrite: return BlocksTex<kZTestWrite>(tm, fog, blend);
    case kZTest: return BlocksTex<kZTest>(tm, fog, blend);
    default: return BlocksTex<kZOff>(tm, fog, blend);
    }
}

} // namespace platform::raster

#endif
