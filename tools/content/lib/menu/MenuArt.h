// The menu's pictures and files: backgrounds, record tables, the collection and its tiles, the
// control pictures, the pointer, the location backgrounds; the menu settings file, the
// locations file, the movie list.
//
// Files (game names; bitmap ids in res/bitmaps.txt), all pictures in MenuData\bitmaps\:
//   Background.bmp (13003), WorldRecords.bmp (13056), SingleDiveRecords.bmp (13057),
//   CampaignRecords.bmp (13058), Collection.bmp (13060), CollectionTiles.bmp (13081),
//   ComboButtonUp/Down.bmp (141, 142), ComboField.bmp (144), ListBackground.bmp (180),
//   SliderThumb.bmp (148), SliderTrack.bmp (149), ProgressFrame/Fill/Empty.bmp (151, 154, 155),
//   Pointer01.bmp ... Pointer24.bmp (2001-2024), Location<code>.bmp (named by the locations file)
//   menuData\Global.nfo, menuData\locations.txt, menuData\movieList.script
#pragma once

#include "content/lib/Content.h"
#include "content/lib/world/Canvas.h"
#include "content/lib/world/Locations.h"

#include <string>
#include <vector>

namespace content::menu {

using world::Canvas;
using world::Rgb;

void GenerateMenuArt(Output& out, Rng& rng);
void GenerateMenuFiles(Output& out, Rng& rng);
void GenerateClips(Output& out, Rng& rng);

// The menu background (13003): open water over a reef, darkened toward the middle where the
// screens put their buttons.
Canvas MenuBackground(uint32_t seed);
// A location's background for the location screen, in its own water colour.
Canvas LocationBackground(const world::LocationInfo& loc, uint32_t seed);
std::string LocationBackgroundName(const world::LocationInfo& loc); // "menuData\bitmaps\Location_cali.bmp"
// Pointer frame n (0 to 23): a small fish nosing toward the top-left corner (the hot spot),
// its tail beating once over the 24 frames, on the magenta key.
Canvas PointerFrame(int n);
constexpr int kPointerFrames = 24;
constexpr int kPointerSize = 32;

// The collection grid: 6 rows of locations, 4 columns of 160 x 76.
constexpr int kCellWidth = 160, kCellHeight = 76;

} // namespace content::menu
