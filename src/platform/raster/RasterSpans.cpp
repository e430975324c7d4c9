// Spans a pixel at a time (every state), and the choice of span loop for a state.
#include "platform/raster/RasterInternal.h"

namespace platform::raster {

namespace {

// Rows and spans of one set-up triangle, a pixel at a time, specialised per state.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
void Rasterize(const DrawCtx& c, const TriSetup& s) {
    ForEachSpan(c, s, [&](int y, int xs, int n) { SpanPixels<ZM, TM, FOG, BLEND, SHADE>(c, SpanAt<SHADE>(c, s, y, xs), 0, n); });
}

} // namespace

// The loop for a state: in blocks where the state allows it.
template <int ZM, int TM, bool FOG, bool BLEND, bool SHADE>
RasterFn RasterFor() {
#if defined(__SSE2__)
    if constexpr (TM != kTexAny && !SHADE) return PickBlocks(ZM, TM, FOG, BLEND);
    else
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
