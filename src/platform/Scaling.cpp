/*
 * Fits a picture into a window and maps window points back through the resulting rectangle. A size
 * of zero or less gives an empty rectangle, for which WindowToPicture returns 0.
 */
#include "platform/Scaling.h"

#include <algorithm>
#include <cmath>

namespace platform {

PictureRect PlacePicture(int outW, int outH, int picW, int picH, ScaleMode mode) {
    PictureRect r;
    if (outW <= 0 || outH <= 0 || picW <= 0 || picH <= 0) return r;
    int k = std::min(outW / picW, outH / picH);
    // For a 640x480 picture in 1000x700, k is 1, so Integer gives 640x480 at (180, 110); other
    // modes give 933x700 at (33, 0).
    if (mode == ScaleMode::Integer && k >= 1) {
        r.width = picW * k;
        r.height = picH * k;
    } else if (int64_t(outW) * picH <= int64_t(outH) * picW) {
        // The window is narrower than the picture's shape: full width, bars above and below.
        r.width = outW;
        r.height = std::max(1, int(int64_t(outW) * picH / picW));
    } else {
        r.height = outH;
        r.width = std::max(1, int(int64_t(outH) * picW / picH));
    }
    r.x = (outW - r.width) / 2;
    r.y = (outH - r.height) / 2;
    return r;
}

void WindowToPicture(const PictureRect& rect, int picW, int picH, double wx, double wy,
                     int unitsPerPixel, int& px, int& py) {
    auto map = [&](double w, int origin, int size, int pic) {
        if (size <= 0) return 0;
        double v = std::floor((w - origin) * pic * unitsPerPixel / size);
        // Points on the bars land on the nearest picture edge.
        return int(std::clamp(v, 0.0, double(pic * unitsPerPixel - 1)));
    };
    px = map(wx, rect.x, rect.width, picW);
    py = map(wy, rect.y, rect.height, picH);
}

} // namespace platform
