// The 2-D pictures of the dive and the pier: the loading picture, the fog colours, and (as
// they come) the panels, strips, warnings, crosshairs and the gun seen in first person.
//
// Files (game names, bitmap ids in res/bitmaps.txt), all in data\bitmaps\:
//   FogColours.bmp (133), Loading.bmp (143), DivePanel.bmp (130), ExertionStrip.bmp (137),
//   OxygenStrip.bmp (138), ClockWarning.bmp (13083), DepthWarning.bmp (139),
//   CompassWarning.bmp (140), TopBar.bmp (13085), PierPanel.bmp (147), CrosshairNone.bmp (145),
//   CrosshairFish.bmp (131), CrosshairOther.bmp (132), SpearGun.bmp (13084, 8 bits a pixel)
#pragma once

#include "content/lib/Content.h"
#include "content/lib/world/Canvas.h"
#include "platform/gfx/Bmp.h"

namespace content::pictures {

using world::Canvas;
using world::Rgb;

void GenerateDivePictures(Output& out, Rng& rng);

// The loading picture, 640 x 480: the game writes the caption in its bottom band, from
// (64, 460) to (640, 480), in orange; the band is kept dark and plain for it.
Canvas LoadingPicture(uint32_t seed);
constexpr int kCaptionTop = 452;

// A picture reduced to at most 255 colours (median cut) for an 8-bit file; index 0 is the
// colour key and stands for every transparent pixel.
platform::bmp::IndexedImage ToIndexed(const Canvas& c);

} // namespace content::pictures
