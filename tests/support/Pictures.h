// Test pictures drawn by rule: pixel (x, y) is f(x, y) as 0xRRGGBB.
#pragma once

#include "platform/gfx/Png.h"

#include <cstdint>

namespace testutil {

template <class F> platform::RgbImage RgbImageOf(int w, int h, F f) {
    platform::RgbImage img;
    img.width = w;
    img.height = h;
    img.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = f(x, y);
            uint8_t* p = &img.rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    return img;
}

} // namespace testutil
