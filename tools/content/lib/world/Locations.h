// The six dive locations: names and file names, water colour, which fish live there, which
// sea features grow on which terrain textures, and how the sea bed is shaped.
#pragma once

#include "content/lib/world/Canvas.h"

#include <string>
#include <vector>

namespace content::world {

struct FeaturePlacement {
    const char* model;   // feature model name (under Terrain\)
    const char* texture; // the terrain texture it grows on (without ".bmp")
    float scale;         // the level script's scale
    int period;          // animation period
};

struct LocationInfo {
    int index;          // g_nLocation
    const char* code;   // prefix of the location's own files ("cali")
    const char* name;   // "Catalina Island"
    const char* level;  // the level name the game loads ("terrain\Cali_level"), without ".script"
    Rgb fog;            // water colour (the fog and the background)
    Rgb waterTop, waterUnder;
    std::vector<const char*> gameFish; // type names; the three campaign targets
    std::vector<const char*> reefFish;
    std::vector<const char*> predators;
    std::vector<FeaturePlacement> features;
    // The preview picture's view: heading (degrees from +z toward +x) and how far down it looks
    // (degrees).
    float viewHeading = 0, viewDown = 15;
};

const std::vector<LocationInfo>& Locations();

// File names of a location (game names, relative to the game root).
std::string LevelScriptName(const LocationInfo& l);   // "terrain\Cali_level.script"
std::string TerrainModelName(const LocationInfo& l);  // "Terrain\cali_terrain" (no ".model")
std::string SurfaceModelName(const LocationInfo& l);  // "Terrain\cali_sky"
std::string BehaviourFileName(const LocationInfo& l); // "Terrain\cali_fish.fai"
std::string WaterTopTexture(const LocationInfo& l);   // "cali_watertop.bmp"
std::string WaterUnderTexture(const LocationInfo& l);
// In-game models of a fish type and of a feature ("Terrain\yellowtail").
std::string FishModelName(const char* type);
std::string FeatureModelName(const char* model);

constexpr const char* kIceWater = "icewater.bmp";

// The level takes a location's fog colour from bitmap 133 ("data\bitmaps\FogColours.bmp",
// 96 x 16): the pixel at (16 n + 8, 8) for location n. This is that picture with each
// location's water colour in its 16-pixel column, for the generator that writes the bitmap.
Canvas FogColourBitmap();

} // namespace content::world
