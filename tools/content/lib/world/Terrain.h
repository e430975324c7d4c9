// The sea bed of a location: a height field over 640 x 640 units with the water surface at 0,
// turned into the terrain model. Every face gets a texture by what lies there (sand, rock,
// coral ...), its slope and a baked light level (the game draws models unlit); faces where
// the ground reaches the surface get "icewater.bmp", which the game hides; some faces get a
// location's reserved feature textures, on which the level grows kelp, weed and coral.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Locations.h"
#include "content/lib/world/Mesh.h"

#include <map>
#include <string>
#include <vector>

namespace content::world {

// What covers the ground at a vertex, 0 to 1 each; the location's rules turn it into textures.
struct Cover {
    float rock = 0;  // hard ground
    float coral = 0; // live coral
    float a = 0;     // the location's first feature mask
    float b = 0;     // its second
    float c = 0;     // its third
};

struct Heightfield {
    static constexpr int kCells = 128;       // cells per side
    static constexpr float kSize = 640.0f;   // world units per side, centred on the origin
    static constexpr float kCell = kSize / kCells;
    static constexpr float kDeepest = -62.0f;

    std::vector<float> height; // (kCells + 1)^2 vertices, x fastest
    std::vector<Cover> cover;

    Heightfield();
    static float X(int i) { return -kSize / 2 + float(i) * kCell; }
    static float Z(int j) { return -kSize / 2 + float(j) * kCell; }
    float& At(int i, int j) { return height[size_t(i) + size_t(j) * (kCells + 1)]; }
    float At(int i, int j) const { return height[size_t(i) + size_t(j) * (kCells + 1)]; }
    Cover& CoverAt(int i, int j) { return cover[size_t(i) + size_t(j) * (kCells + 1)]; }
    // Bilinear height under (x, z); the edge value outside.
    float Sample(float x, float z) const;
};

// A terrain material: its texture kind, colours and how many world units one repeat covers.
enum class Ground { Sand, Rock, Cobble, Coral, Lava, Sandstone, KelpBed, WeedBed, Rubble, Fans };
struct Material {
    std::string name; // texture base name, e.g. "cali_sand"
    Ground kind;
    Rgb a, b, c;      // main, second and accent colours
    float repeat;     // world units per texture repeat
    bool shaded;      // gets light-level variants ("cali_sand1" .. "cali_sand3")
    // Feature beds (not shaded): about this many faces keep the texture, chosen at random
    // among the faces the rules give it; the others get the fallback material.
    int target = 0;
    int fallback = 0;
};

struct TerrainBuild {
    Heightfield field;
    Mesh mesh;                              // the terrain model, static
    std::map<std::string, Canvas> textures; // every texture the mesh names but "icewater.bmp", by file name
    std::vector<Material> materials;
};

// The light levels of shaded materials, brightest first.
constexpr int kShadeLevels = 3;

// Builds the location's sea bed, model and textures from a seed.
TerrainBuild BuildTerrain(const LocationInfo& loc, uint32_t seed);
// Only the height field (cheap; the behaviour file places its deep points by it).
Heightfield BuildHeightfield(const LocationInfo& loc, uint32_t seed);

// The tiling texture of a material at a light level (1 = as lit, smaller darker).
Canvas GroundTexture(const Material& m, float light, uint32_t seed, int size = 128);
// The texture of faces the game hides.
Canvas IceWaterTexture();

} // namespace content::world
