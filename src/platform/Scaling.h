// Where the game's picture goes in a window of a given size, and the way back from a window
// point to a picture point.
#pragma once

#include "platform/Backend.h"

namespace platform {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture's rectangle in a window of outW x outH pixels, centred with its shape kept.
// Integer scaling uses the largest whole multiple that fits; a window smaller than the
// picture gets the largest fitting size instead (as Nearest).
PictureRect PlacePicture(int outW, int outH, int picW, int picH, ScaleMode mode);

// A window point (in the same pixels as outW x outH) as a point of the picture in units of
// 1/unitsPerPixel picture pixel, clamped to the picture.
void WindowToPicture(const PictureRect& rect, int picW, int picH, double wx, double wy,
                     int unitsPerPixel, int& px, int& py);

} // namespace platform
