// The list of generators. To add one: write `void GenerateThing(Output&, Rng&)` in its own
// file under lib/ (a folder per kind of content), declare it below and add a row.
#include "content/lib/Content.h"

namespace content {

void GenerateSounds(Output& out, Rng& rng); // audio/Sounds.cpp
void GenerateMusic(Output& out, Rng& rng);  // audio/Music.cpp
namespace world {
void GenerateLocations(Output& out, Rng& rng); // world/Generate.cpp
void GenerateFeatures(Output& out, Rng& rng);
void GenerateFish(Output& out, Rng& rng);
void GenerateDivers(Output& out, Rng& rng);
} // namespace world
namespace pictures {
void GenerateDivePictures(Output& out, Rng& rng); // pictures/Pictures.cpp
} // namespace pictures
namespace menu {
void GenerateMenuArt(Output& out, Rng& rng);   // menu/MenuArt.cpp
void GenerateMenuFiles(Output& out, Rng& rng); // menu/MenuFiles.cpp
void GenerateClips(Output& out, Rng& rng);     // menu/Clips.cpp (after the world: it flies through it)
} // namespace menu
namespace handbook {
void GenerateHandbook(Output& out, Rng& rng); // handbook/Handbook.cpp
} // namespace handbook
namespace icon {
void GenerateIcon(Output& out, Rng& rng); // icon/Icon.cpp
} // namespace icon

const std::vector<Generator>& Generators() {
    static const std::vector<Generator> list = {
        {"audio", "sounds", "sound effects (WAV) of the dive and the menus", GenerateSounds},
        {"audio", "music", "music segments (Standard MIDI Files named .sgt)", GenerateMusic},
        {"world", "locations", "the six dive locations: terrains, sky, water, level scripts, behaviour files", world::GenerateLocations},
        {"world", "features", "sea features: kelp, weed, sea fans, sea whips, corals", world::GenerateFeatures},
        {"world", "fish", "fish and shark models: in the water, in the handbook, on the pier", world::GenerateFish},
        {"world", "divers", "diver scripts and the spear", world::GenerateDivers},
        {"pictures", "dive-pictures", "the dive's and the pier's pictures: loading picture, fog colours", pictures::GenerateDivePictures},
        {"menu", "menu-art", "the menus' pictures: backgrounds, record tables, collection, controls, pointer, locations", menu::GenerateMenuArt},
        {"menu", "menu-files", "the menus' fonts and locations file", menu::GenerateMenuFiles},
        {"menus", "handbook", "the diver's handbook: the fish descriptions and the page lists", handbook::GenerateHandbook},
        {"clips", "clips", "the menus' video clips and their captions, flown through the locations", menu::GenerateClips},
        {"desktop", "icon", "the program's icon for the desktop (PNG, 48, 128 and 256 pixels)", icon::GenerateIcon},
    };
    return list;
}

} // namespace content
