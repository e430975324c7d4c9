// What a location shows above the water: a sky dome that rides on the surface with the camera
// (the terrain line's surface model), with the location's land on its horizon, and the two
// textures of the water surface seen from above and from below.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Locations.h"
#include "content/lib/world/Mesh.h"

namespace content::world {

struct SkyModel {
    Mesh mesh; // open at the bottom, its rim at y = 0, seen from inside
    std::string textureName;
    Canvas texture;
};

constexpr float kSkyRadius = 90.0f;

SkyModel BuildSky(const LocationInfo& loc, uint32_t seed);
// Tiling water textures (the game repeats them every 2.5 units).
Canvas WaterTopTextureOf(const LocationInfo& loc, uint32_t seed);
Canvas WaterUnderTextureOf(const LocationInfo& loc, uint32_t seed);

} // namespace content::world
