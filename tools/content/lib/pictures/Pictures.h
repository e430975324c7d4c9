// The 2-D pictures of the dive and the pier: the loading picture, the fog colours, and (as
// they come) the panels, strips, warnings, crosshairs and the gun seen in first person.
//
// Files (game names, bitmap ids in res/bitmaps.txt):
//   data\bitmaps\FogColours.bmp (133), data\bitmaps\Loading.bmp (143)
#pragma once

#include "content/lib/Content.h"
#include "content/lib/world/Canvas.h"

namespace content::pictures {

using world::Canvas;
using world::Rgb;

void GenerateDivePictures(Output& out, Rng& rng);

// The loading picture, 640 x 480: the game writes the caption in its bottom band, from
// (64, 460) to (640, 480), in orange; the band is kept dark and plain for it.
Canvas LoadingPicture(uint32_t seed);
constexpr int kCaptionTop = 452;

} // namespace content::pictures
