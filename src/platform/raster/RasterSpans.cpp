// Spans a pixel at a time (every state), and the choice of span loop for a state.
#include "platform/raster/RasterInternal.h"

#include <atomic>

namespace platform::raster {

namespace {

// Rows and spans of one set-up triangle, a pixel at a time, specialised per state.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
void Rasterize(const DrawCtx& c, const TriSetup& s) {
    ForEachSpan(c, s, [&](int y, int xs, int n) { SpanPixels<ZM, TM, FOG, BLEND, SHADE>(c, SpanAt<SHADE>(c, s, y, xs), 0, n); });
}

} // namespace

namespace {

SpanPath BestSpanPath() {
#if defined(__SSE2__)
    return CpuHasAvx2() && PickBlocksAvx2(kZOff, kTexOff, false, false) ? kSpanAvx2 : kSpanSse2;
#else
    return kSpanPixels;
#endif
}

std::atomic<int> g_spanPath{-1}; // -1: not chosen yet

SpanPath CurrentSpanPath() {
    int p = g_spanPath.load(std::memory_order_relaxed);
    if (p < 0) {
        p = BestSpanPath();
        g_spanPath.store(p, std::memory_order_relaxed);
    }
    return static_cast<SpanPath>(p);
}

} // namespace

bool HasSpanPath(SpanPath p) { return p >= kSpanPixels && p <= BestSpanPath(); }

SpanPath SetSpanPath(SpanPath p) {
    const SpanPath before = CurrentSpanPath();
    g_spanPath.store(HasSpanPath(p) ? p : BestSpanPath(), std::memory_order_relaxed);
    return before;
}

// The loop for a state: in blocks where the state and the path allow it.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
RasterFn RasterFor() {
#if defined(__SSE2__)
    if constexpr (TM != kTexAny && !SHADE) {
        switch (CurrentSpanPath()) {
        case kSpanAvx2: return PickBlocksAvx2(ZM, TM, FOG, BLEND);
        case kSpanSse2: return PickBlocks(ZM, TM, FOG, BLEND);
        default: break;
        }
    }
#endif
    return &Rasterize<ZM, TM, FOG, BLEND, SHADE>;
}

template <int ZM, int TM, bool FOG, bool BLEND>
RasterFn PickShade(bool shade) {
    return shade ? RasterFor<ZM, TM, FOG, BLEND, true>() : RasterFor<ZM, TM, FOG, BLEND, false>();
}
template <int ZM, int TM, bool FOG>
RasterFn PickBlend(bool blend, bool shade) {
    return blend ? PickShade<ZM, TM, FOG, true>(shade) : PickShade<ZM, TM, FOG, false>(shade);
}
template <int ZM, int TM>
RasterFn PickFog(bool fog, bool blend, bool shade) {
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

} // namespace platform::raster
