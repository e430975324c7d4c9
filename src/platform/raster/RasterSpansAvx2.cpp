// Spans eight pixels at a time with AVX2, on processors that have it (chosen at run time; the
// rest of the program stays plain x86-64). A block is two quads, each up to four pixels of one
// row: two quads of a row, or the last quad of one row and the first of the next, so short
// rows share a block. The float work is one 8-lane register, the colour and depth work 16-bit
// lanes of one 128-bit register, lane for lane the arithmetic of SpanPixels: AVX2 without
// fused multiply-adds (the target below leaves FMA out), so every path gives the same bits.
#include "platform/raster/RasterInternal.h"

#if defined(__SSE2__) && defined(__x86_64__)

#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace platform::raster {
namespace {

// Four consecutive pixels of one row, some of one span: a half of a block. Its lanes outside
// the span write back what they read; none lies past the scissor.
struct Quad {
    __m128 at;           // depth, 1 / w, u / w, v / w at the span's first pixel
    uint16_t* cp;        // the quad's first pixel
    uint16_t* zp;        // and its depth
    const int16_t* dith; // its four dither values
    int i;               // its first pixel's index in the span (less than 0 left of the span)
    unsigned bits;       // which of its pixels are the span's, one bit each from the first
};

inline __m128i Load2x64(const void* a, const void* b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(static_cast<const __m128i*>(a)), _mm_loadl_epi64(static_cast<const __m128i*>(b)));
}
inline void Store2x64(void* a, void* b, __m128i v) {
    _mm_storel_epi64(static_cast<__m128i*>(a), v);
    _mm_storeh_pi(static_cast<__m64*>(b), _mm_castsi128_ps(v)); // unaligned (storeh_pd wants 8-byte alignment)
}
inline __m128i Pack16(__m256i v) { return _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)); }
inline __m256 Clamp8(__m256 v, __m256 lo, __m256 hi) { return _mm256_min_ps(_mm256_max_ps(v, lo), hi); }

template <int ZM, int TM, bool FOG, bool BLEND>
void RasterizeAvx2(const DrawCtx& c, const TriSetup& s) {
    static_assert(TM != kTexAny);
    static_assert(kAz == 0 && kArhw == 1 && kAuw == 2 && kAvw == 3);
    const BlockConsts k(c);
    // Texels are fetched in 4-byte pairs where no pair can reach past the texture (its size is
    // even and its start 4-byte aligned; a 1 x 1 texture is neither).
    const bool gather = TM == kTexPow2 && (c.texW * c.texH) % 2 == 0 && reinterpret_cast<uintptr_t>(k.tex) % 4 == 0;
    const __m256i maskU = _mm256_set1_epi32(static_cast<int>(c.maskU)), maskV = _mm256_set1_epi32(static_cast<int>(c.maskV));
    const __m128i shiftV = _mm_cvtsi32_si128(TM == kTexPow2 ? __builtin_ctz(static_cast<unsigned>(c.texW)) : 0);
    const __m256 texScaleU = _mm256_set1_ps(c.texScaleU), texScaleV = _mm256_set1_ps(c.texScaleV);
    const __m256 fogScale = _mm256_set1_ps(c.fogScale), fogBias = _mm256_set1_ps(c.fogBias);
    const __m256 dz = _mm256_set1_ps(s.dx[kAz]), drhw = _mm256_set1_ps(s.dx[kArhw]);
    const __m256 duw = _mm256_set1_ps(s.dx[kAuw]), dvw = _mm256_set1_ps(s.dx[kAvw]);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3), laneBit = _mm256_setr_epi32(1, 2, 4, 8, 1, 2, 4, 8);
    // The four attributes of a row's first pixel at once, each as SpanAt works it out.
    const __m128 a0 = _mm_loadu_ps(s.a0), adx = _mm_loadu_ps(s.dx), ady = _mm_loadu_ps(s.dy);

    auto block = [&](const Quad& qa, const Quad& qb) __attribute__((always_inline)) {
        const __m256 at = _mm256_insertf128_ps(_mm256_castps128_ps256(qa.at), qb.at, 1);
        const __m256i first = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(qa.i)), _mm_set1_epi32(qb.i), 1);
        const __m256i bits = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(static_cast<int>(qa.bits))),
                                                     _mm_set1_epi32(static_cast<int>(qb.bits)), 1);
        const __m256 fi = _mm256_cvtepi32_ps(_mm256_add_epi32(lane, first)); // the pixel's index in its span
        __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(bits, laneBit), laneBit);
        __m256i zi = _mm256_setzero_si256();
        __m128i zb16 = _mm_setzero_si128();
        if constexpr (ZM != kZOff) {
            zb16 = Load2x64(qa.zp, qb.zp);
            const __m256 z0 = _mm256_shuffle_ps(at, at, 0x00);
            zi = _mm256_cvttps_epi32(Clamp8(_mm256_add_ps(z0, _mm256_mul_ps(dz, fi)), _mm256_setzero_ps(), _mm256_set1_ps(65535.0f)));
            keep = _mm256_andnot_si256(_mm256_cmpgt_epi32(zi, _mm256_cvtepu16_epi32(zb16)), keep);
        }
        __m128i keep16 = Pack16(keep);
        if constexpr (ZM != kZOff)
            if (_mm_movemask_epi8(keep16) == 0) return; // all hidden: nothing changes
        __m256 w = _mm256_set1_ps(1.0f);
        if constexpr (TM != kTexOff || FOG) {
            const __m256 rhw0 = _mm256_shuffle_ps(at, at, 0x55);
            w = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_set1_ps(1e-9f), _mm256_add_ps(rhw0, _mm256_mul_ps(drhw, fi))));
        }
        __m128i src16;
        if constexpr (TM == kTexPow2) {
            const __m256 lim = _mm256_set1_ps(1073741824.0f), nlim = _mm256_set1_ps(-1073741824.0f);
            const __m256 uw0 = _mm256_shuffle_ps(at, at, 0xAA), vw0 = _mm256_shuffle_ps(at, at, 0xFF);
            const __m256 tu = Clamp8(_mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(uw0, _mm256_mul_ps(duw, fi)), w), texScaleU), nlim, lim);
            const __m256 tv = Clamp8(_mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(vw0, _mm256_mul_ps(dvw, fi)), w), texScaleV), nlim, lim);
            const __m256i iu = _mm256_and_si256(_mm256_srai_epi32(_mm256_cvttps_epi32(tu), 8), maskU);
            const __m256i iv = _mm256_and_si256(_mm256_srai_epi32(_mm256_cvttps_epi32(tv), 8), maskV);
            const __m256i ixv = _mm256_or_si256(_mm256_sll_epi32(iv, shiftV), iu);
            if (gather) {
                // Texel pairs at even indices, then the wanted half of each.
                const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(k.tex), _mm256_srli_epi32(ixv, 1), 4);
                const __m256i half = _mm256_slli_epi32(_mm256_and_si256(ixv, _mm256_set1_epi32(1)), 4);
                const __m256i t32 = _mm256_and_si256(_mm256_srlv_epi32(pairs, half), _mm256_set1_epi32(0xFFFF));
                src16 = _mm_packus_epi32(_mm256_castsi256_si128(t32), _mm256_extracti128_si256(t32, 1));
            } else {
                alignas(32) uint32_t ix[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(ix), ixv);
                const uint64_t lo = k.tex[ix[0]] | (static_cast<uint64_t>(k.tex[ix[1]]) << 16) |
                                    (static_cast<uint64_t>(k.tex[ix[2]]) << 32) | (static_cast<uint64_t>(k.tex[ix[3]]) << 48);
                const uint64_t hi = k.tex[ix[4]] | (static_cast<uint64_t>(k.tex[ix[5]]) << 16) |
                                    (static_cast<uint64_t>(k.tex[ix[6]]) << 32) | (static_cast<uint64_t>(k.tex[ix[7]]) << 48);
                src16 = _mm_insert_epi64(_mm_cvtsi64_si128(static_cast<long long>(lo)), static_cast<long long>(hi), 1);
            }
            if (k.keyed) keep16 = _mm_andnot_si128(_mm_cmpeq_epi16(src16, k.key16), keep16);
        } else {
            src16 = k.flat16;
        }
        const __m128i dst16 = Load2x64(qa.cp, qb.cp);
        __m128i f16 = _mm_setzero_si128(), dith = _mm_setzero_si128();
        if constexpr (FOG)
            f16 = Pack16(_mm256_cvttps_epi32(Clamp8(_mm256_add_ps(_mm256_mul_ps(w, fogScale), fogBias), _mm256_setzero_ps(), _mm256_set1_ps(256.0f))));
        if constexpr (FOG || BLEND) dith = Load2x64(qa.dith, qb.dith);
        const __m128i out = k.Shade<FOG, BLEND>(src16, dst16, f16, dith);
        Store2x64(qa.cp, qb.cp, _mm_blendv_epi8(dst16, out, keep16));
        if constexpr (ZM == kZTestWrite) {
            const __m128i z16 = _mm_packus_epi32(_mm256_castsi256_si128(zi), _mm256_extracti128_si256(zi, 1));
            Store2x64(qa.zp, qb.zp, _mm_blendv_epi8(zb16, z16, keep16));
        }
    };

    // A row's first pixel at xs and the row's start in the buffers.
    auto rowAt = [&](int y, int xs) {
        const float fx = static_cast<float>(xs) - s.refX, fy = static_cast<float>(y) - s.refY;
        return _mm_add_ps(_mm_add_ps(a0, _mm_mul_ps(adx, _mm_set1_ps(fx))), _mm_mul_ps(ady, _mm_set1_ps(fy)));
    };
    auto colorAt = [&](int y, int x) { return k.color + static_cast<std::ptrdiff_t>(y) * k.colorPitch + x; };
    auto zAt = [&](int y, int x) { return ZM != kZOff ? k.zbuf + static_cast<std::ptrdiff_t>(y) * k.zPitch + x : colorAt(y, x); };

    // Quads in the order of the spans; each waits for the next to fill a block.
    Quad held;
    bool holding = false;
    auto add = [&](const Quad& q) __attribute__((always_inline)) {
        if (holding)
            block(held, q);
        else
            held = q;
        holding = !holding;
    };
    if (s.tiny && k.scX1 - s.xmin >= 7) {
        // At most eight rows of eight columns from xmin, whose covered columns are known: each
        // row is two quads at xmin and xmin + 4, or one when the triangle is four columns wide.
        const bool wide = s.xmax - s.xmin >= 4;
        uint64_t pixels = 0;
        for (int y = s.ymin; y <= s.ymax; ++y) {
            const unsigned bits = s.rowBits[y - s.ymin];
            if (!bits) continue;
            const int lo = __builtin_ctz(bits);
            pixels += static_cast<uint64_t>(32 - __builtin_clz(bits) - lo); // the bits run unbroken
            const __m128 at = rowAt(y, s.xmin + lo);
            uint16_t* const cp = colorAt(y, s.xmin);
            uint16_t* const zp = zAt(y, s.xmin);
            const int16_t* const drow = k.dither[y & 3] + (s.xmin & 3);
            if (wide)
                block(Quad{at, cp, zp, drow, -lo, bits & 15}, Quad{at, cp + 4, zp + 4, drow, 4 - lo, bits >> 4});
            else
                add(Quad{at, cp, zp, drow, -lo, bits});
        }
        if (holding) block(held, held); // both halves the same quad: the same pixels written twice
        c.stats->pixels += pixels;
        return;
    }
    ForEachSpan(c, s, [&](int y, int xs, int n) {
        const __m128 at = rowAt(y, xs);
        uint16_t* const cp = colorAt(y, xs);
        uint16_t* const zp = zAt(y, xs);
        const int16_t* const drow = k.dither[y & 3] + (xs & 3);
        const int room = k.scX1 - xs + 1; // pixels of the row from xs on
        int i = 0;
        for (; i < n && i + 4 <= room; i += 4) add(Quad{at, cp + i, zp + i, drow, i, (1u << std::min(4, n - i)) - 1});
        if (i < n) SpanPixels<ZM, TM, FOG, BLEND, false>(c, SpanAt<false>(c, s, y, xs), i, n);
    });
    if (holding) block(held, held);
}

} // namespace

RasterFn PickBlocksAvx2(int zm, int tm, bool fog, bool blend) {
    return PickBlockState(zm, tm, fog, blend, []<int ZM, int TM, bool FOG, bool BLEND>() { return &RasterizeAvx2<ZM, TM, FOG, BLEND>; });
}

} // namespace platform::raster

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace platform::raster {
bool CpuHasAvx2() { return __builtin_cpu_supports("avx2"); }
} // namespace platform::raster

#elif defined(__SSE2__)

namespace platform::raster {
RasterFn PickBlocksAvx2(int, int, bool, bool) { return nullptr; }
bool CpuHasAvx2() { return false; }
} // namespace platform::raster

#endif
