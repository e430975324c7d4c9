// Spans eight or four pixels at a time with SSE2.
#include "platform/raster/RasterInternal.h"

#if defined(__SSE2__)

namespace platform::raster {

namespace {

// Spans of flat colour or a power-of-two texture without shading, in blocks of eight or four
// pixels that are lane for lane the arithmetic of SpanPixels, so both give the same bits (without
// fused multiply-adds, as in the baseline x86-64 build). A block may run past its span's end
// (the extra lanes write back what they read) but not past the scissor's right side; what is
// left there goes a pixel at a time.
template <int ZM, int TM, bool FOG, bool BLEND>
void RasterizeBlocks(const DrawCtx& c, const TriSetup& s) {
    static_assert(TM != kTexAny);
    const BlockConsts k(c);
    const BlockLanes& L = k.lanes;
    auto lanesF = [](const float* v) { return _mm_load_ps(v); };
    auto lanesI = [](const int32_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
    const __m128 dz = _mm_set1_ps(s.dx[kAz]), drhw = _mm_set1_ps(s.dx[kArhw]);
    const __m128 duw = _mm_set1_ps(s.dx[kAuw]), dvw = _mm_set1_ps(s.dx[kAvw]);
    const __m128i laneI = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 laneF = _mm_setr_ps(0, 1, 2, 3);

    // The four attributes of a row's first pixel at once, each as SpanAt works it out.
    static_assert(kAz == 0 && kArhw == 1 && kAuw == 2 && kAvw == 3);
    const __m128 a0 = _mm_loadu_ps(s.a0), adx = _mm_loadu_ps(s.dx), ady = _mm_loadu_ps(s.dy);

    ForEachSpan(c, s, [&](int y, int xs, int n) {
        const float fx = static_cast<float>(xs) - s.refX, fy = static_cast<float>(y) - s.refY;
        const __m128 at = _mm_add_ps(_mm_add_ps(a0, _mm_mul_ps(adx, _mm_set1_ps(fx))), _mm_mul_ps(ady, _mm_set1_ps(fy)));
        const __m128 z0 = _mm_shuffle_ps(at, at, 0x00), rhw0 = _mm_shuffle_ps(at, at, 0x55);
        const __m128 uw0 = _mm_shuffle_ps(at, at, 0xAA), vw0 = _mm_shuffle_ps(at, at, 0xFF);
        uint16_t* const cp = k.color + static_cast<std::ptrdiff_t>(y) * k.colorPitch + xs;
        uint16_t* const zp = ZM != kZOff ? k.zbuf + static_cast<std::ptrdiff_t>(y) * k.zPitch + xs : nullptr;
        const int16_t* const drow = k.ditherRow(y);
        const int room = k.scX1 - xs + 1; // pixels of the row from xs on
        const __m128i vn = _mm_set1_epi32(n);
        // W pixels from column i of the span (W = 4 or 8): the float work in halves of four,
        // the 16-bit colour and depth work in one register.
        auto block = [&]<int W>(int i) {
            constexpr int H = W / 4;
            __m128 fi[H];
            __m128i keep[H], zi[H];
            fi[0] = _mm_add_ps(laneF, _mm_set1_ps(static_cast<float>(i)));
            if constexpr (H == 2) fi[1] = _mm_add_ps(fi[0], _mm_set1_ps(4.0f));
            auto load16 = [](const uint16_t* p) {
                if constexpr (W == 8)
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                else
                    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            };
            auto store16 = [](uint16_t* p, __m128i v) {
                if constexpr (W == 8)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
                else
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
            };
            auto pack = [](const __m128i* v) { return _mm_packs_epi32(v[0], v[H - 1]); };
            const __m128i first = _mm_add_epi32(laneI, _mm_set1_epi32(i));
            for (int h = 0; h < H; ++h) keep[h] = _mm_cmplt_epi32(_mm_add_epi32(first, _mm_set1_epi32(4 * h)), vn);
            __m128i zb16 = _mm_setzero_si128();
            if constexpr (ZM != kZOff) {
                zb16 = load16(zp + i);
                for (int h = 0; h < H; ++h) {
                    zi[h] = _mm_cvttps_epi32(Clamp4(_mm_add_ps(z0, _mm_mul_ps(dz, fi[h])), _mm_setzero_ps(), _mm_set1_ps(65535.0f)));
                    const __m128i zb = h ? _mm_unpackhi_epi16(zb16, _mm_setzero_si128()) : _mm_unpacklo_epi16(zb16, _mm_setzero_si128());
                    keep[h] = _mm_andnot_si128(_mm_cmpgt_epi32(zi[h], zb), keep[h]);
                }
            }
            __m128i keep16 = pack(keep);
            if constexpr (ZM != kZOff)
                if (_mm_movemask_epi8(keep16) == 0) return; // all hidden: nothing changes
            __m128 w[H];
            for (int h = 0; h < H; ++h) {
                w[h] = _mm_set1_ps(1.0f);
                if constexpr (TM != kTexOff || FOG)
                    w[h] = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(1e-9f), _mm_add_ps(rhw0, _mm_mul_ps(drhw, fi[h]))));
            }
            __m128i src16;
            if constexpr (TM == kTexPow2) {
                const __m128 lim = _mm_set1_ps(1073741824.0f), nlim = _mm_set1_ps(-1073741824.0f);
                alignas(16) uint32_t ix[W];
                for (int h = 0; h < H; ++h) {
                    const __m128 tu = Clamp4(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(uw0, _mm_mul_ps(duw, fi[h])), w[h]), lanesF(L.texScaleU)), nlim, lim);
                    const __m128 tv = Clamp4(_mm_mul_ps(_mm_mul_ps(_mm_add_ps(vw0, _mm_mul_ps(dvw, fi[h])), w[h]), lanesF(L.texScaleV)), nlim, lim);
                    const __m128i iu = _mm_and_si128(_mm_srai_epi32(_mm_cvttps_epi32(tu), 8), lanesI(L.maskU));
                    const __m128i iv = _mm_and_si128(_mm_srai_epi32(_mm_cvttps_epi32(tv), 8), lanesI(L.maskV));
                    _mm_store_si128(reinterpret_cast<__m128i*>(ix + 4 * h), _mm_or_si128(_mm_sll_epi32(iv, _mm_load_si128(reinterpret_cast<const __m128i*>(L.shiftV))), iu));
                }
                src16 = _mm_cvtsi32_si128(k.tex[ix[0]] | (static_cast<uint32_t>(k.tex[ix[1]]) << 16));
                src16 = _mm_unpacklo_epi32(src16, _mm_cvtsi32_si128(k.tex[ix[2]] | (static_cast<uint32_t>(k.tex[ix[3]]) << 16)));
                if constexpr (H == 2) {
                    __m128i hi = _mm_cvtsi32_si128(k.tex[ix[4]] | (static_cast<uint32_t>(k.tex[ix[5]]) << 16));
                    hi = _mm_unpacklo_epi32(hi, _mm_cvtsi32_si128(k.tex[ix[6]] | (static_cast<uint32_t>(k.tex[ix[7]]) << 16)));
                    src16 = _mm_unpacklo_epi64(src16, hi);
                }
                if (L.keyed) keep16 = _mm_andnot_si128(_mm_cmpeq_epi16(src16, k.key16), keep16);
            } else {
                src16 = k.flat16;
            }
            const __m128i dst16 = load16(cp + i);
            __m128i f16 = _mm_setzero_si128(), dith = _mm_setzero_si128();
            if constexpr (FOG) {
                __m128i f[H];
                for (int h = 0; h < H; ++h)
                    f[h] = _mm_cvttps_epi32(Clamp4(_mm_add_ps(_mm_mul_ps(w[h], lanesF(L.fogScale)), lanesF(L.fogBias)), _mm_setzero_ps(), _mm_set1_ps(256.0f)));
                f16 = pack(f);
            }
            if constexpr (FOG || BLEND) dith = load16(reinterpret_cast<const uint16_t*>(drow + ((xs + i) & 3)));
            const __m128i out = k.Shade<FOG, BLEND>(src16, dst16, f16, dith);
            store16(cp + i, _mm_or_si128(_mm_and_si128(keep16, out), _mm_andnot_si128(keep16, dst16)));
            if constexpr (ZM == kZTestWrite) {
                __m128i z[H];
                for (int h = 0; h < H; ++h) z[h] = _mm_sub_epi32(zi[h], _mm_set1_epi32(32768));
                const __m128i z16 = _mm_xor_si128(pack(z), _mm_set1_epi16(static_cast<short>(0x8000)));
                store16(zp + i, _mm_or_si128(_mm_and_si128(keep16, z16), _mm_andnot_si128(keep16, zb16)));
            }
        };
        // Eight at a time while more than four are left, then four; never past the scissor.
        int i = 0;
        while (i < n) {
            if (n - i > 4 && i + 8 <= room) {
                block.template operator()<8>(i);
                i += 8;
            } else if (i + 4 <= room) {
                block.template operator()<4>(i);
                i += 4;
            } else {
                break;
            }
        }
        if (i < n) SpanPixels<ZM, TM, FOG, BLEND, false>(c, SpanAt<false>(c, s, y, xs), i, n);
    });
}

} // namespace

RasterFn PickBlocks(int zm, int tm, bool fog, bool blend) {
    return PickBlockState(zm, tm, fog, blend, []<int ZM, int TM, bool FOG, bool BLEND>() { return &RasterizeBlocks<ZM, TM, FOG, BLEND>; });
}

} // namespace platform::raster

#endif
