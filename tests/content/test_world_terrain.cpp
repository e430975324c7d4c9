// The generated sea beds as the game draws them: big enough, from the surface down to about 60
// units, not shifted by the terrain's alignment, faces turned up, the ice-water faces exactly
// where the ground reaches the surface, textures chosen by depth and slope, and six places
// that differ from each other.
#include "scene/Terrain.h"
#include "test_world_support.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace worldtest;
using content::world::LocationInfo;
using content::world::Locations;

// Reads the model file straight from the shared generated root, so a test that only needs the raw
// data can do without a Game. The check is an EXPECT because a gtest ASSERT can only be used in a
// function returning void; after a failed read the caller still gets whatever d holds.
ModelData ReadTerrainFile(const LocationInfo& loc) {
    std::string bytes = testutil::readFile(Root().file("Terrain/" + std::string(loc.code) + "_terrain.model"));
    ModelData d;
    EXPECT_EQ(ReadModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d), ModelReadResult::Ok);
    return d;
}

// The unit normal from the cross product of the edges a-b and a-c, so the corner order decides its
// sign: (0,0,0), (0,0,1), (1,0,0) gives (0,1,0), and swapping the last two gives (0,-1,0). A face
// without area returns the zero vector instead of dividing by zero, and the y <= 0 test below then
// counts it as downward.
D3DVECTOR Normal(const ModelData& d, const CModel::modelFace& f) {
    const D3DVECTOR &a = d.vertices[size_t(f.vertex[0])], &b = d.vertices[size_t(f.vertex[1])], &c = d.vertices[size_t(f.vertex[2])];
    D3DVECTOR u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    D3DVECTOR n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return l > 0 ? D3DVECTOR{n.x / l, n.y / l, n.z / l} : n;
}

} // namespace

TEST(WorldTerrain, SeaBedsAsTheGameDrawsThem) {
    // Sets up the working folder, data paths and device that CTerrain loads through further down;
    // the raw file reads do not use it.
    Game game;
    for (const LocationInfo& loc : Locations()) {
        SCOPED_TRACE(loc.name);
        ModelData d = ReadTerrainFile(loc);
        // The box starts from a real vertex, not from zero: with a zero start mx.y would be 0 even
        // for a bed lying wholly under water, and the surface check would prove nothing.
        D3DVECTOR mn = d.vertices[0], mx = d.vertices[0];
        for (const D3DVECTOR& p : d.vertices) {
            mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
            mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
        }
        EXPECT_GE(mx.x - mn.x, 600);
        EXPECT_GE(mx.z - mn.z, 600);
        EXPECT_EQ(mx.y, 0.0f) << "the highest point lies at the surface, so the game does not shift the sea bed";
        EXPECT_LE(mn.y, -55);
        EXPECT_GE(mn.y, -65);
        // A grid of 129 by 129 vertices with two triangles to a cell would have 128 * 128 * 2 =
        // 32768 faces, well inside these limits.
        EXPECT_GE(d.faces.size(), 20000u);
        EXPECT_LE(d.faces.size(), 80000u);

        int ice = -1;
        std::set<std::string> names;
        for (size_t i = 0; i < d.textureNames.size(); ++i) {
            // The index is kept because faces name their texture by number. The set takes
            // lower-case names, so two spellings of one file count once.
            if (d.textureNames[i] == "icewater.bmp") ice = int(i);
            names.insert(Lower(d.textureNames[i]));
        }
        ASSERT_GE(ice, 0) << "the ground reaches the surface somewhere";
        EXPECT_GE(names.size(), 6u) << "several textures besides the ice water";
        int iceFaces = 0, wrongIce = 0, downward = 0;
        for (const CModel::modelFace& f : d.faces) {
            bool atSurface = true;
            // The comparison is exact, as is the check that the highest vertex is at 0. A face
            // with two corners at 0 and one at -0.01 is not at the surface and must not be ice
            // water.
            for (int k = 0; k < 3; ++k) atSurface = atSurface && d.vertices[size_t(f.vertex[k])].y == 0.0f;
            // Counts a mismatch in both directions: ice water below the surface, and another
            // texture on a face lying wholly at it.
            wrongIce += (f.texture == ice) != atSurface;
            iceFaces += f.texture == ice;
            // Seen from above (the game culls the other side, and sorts heights by it).
            downward += Normal(d, f).y <= 0.0f;
        }
        EXPECT_EQ(wrongIce, 0) << "ice water exactly where the ground is at the surface";
        EXPECT_GT(iceFaces, 0);
        EXPECT_EQ(downward, 0);

        // Through the game: the ice water is hidden and the heights are the file's.
        CTerrain terrain({std::string("Terrain\\") + loc.code + "_sky", std::string(loc.code) + "_watertop.bmp",
                          std::string(loc.code) + "_waterunder.bmp", std::string("Terrain\\") + loc.code + "_terrain"});
        // The loaded model must have lost the ice-water faces and nothing else.
        EXPECT_EQ(terrain.GetFrame()->GetModel()->GetFaceCount(), int(d.faces.size()) - iceFaces);
        const int n = 129;
        ASSERT_EQ(d.vertices.size(), size_t(n) * n);
        for (int k = 0; k < 200; ++k) {
            // The step 7919 shares no factor with 129 * 129 = 16641, so the 200 samples are
            // different vertices scattered over the grid: k = 3 gives 23757 % 16641 = 7116.
            const D3DVECTOR& p = d.vertices[size_t((k * 7919) % (n * n))];
            if (p.y > -0.5f) continue; // shore faces may be hidden
            EXPECT_NEAR(terrain.GetHeight(p.x, 0, p.z), p.y, 0.02f) << p.x << ", " << p.z;
        }
        // The dive starts at the surface over open water: room to dive, fish below.
        float start = terrain.GetHeight(0, 0, 0);
        EXPECT_LT(start, -20);
        EXPECT_GT(start, -60);
    }
}

// Judges the texture names against the geometry in the file: the digit before the extension
// against the slope, and the sand prefix against the height.
TEST(WorldTerrain, TexturesFollowDepthAndSlope) {
    for (const LocationInfo& loc : Locations()) {
        SCOPED_TRACE(loc.name);
        ModelData d = ReadTerrainFile(loc);
        // Light levels 1 (lit) to 3 (turned away): the darker, the steeper on average.
        double slope[4] = {0, 0, 0, 0};
        // Four slots let the digit be the index directly; slot 0 stays unused.
        int count[4] = {0, 0, 0, 0};
        double sandDepth = 0, otherDepth = 0;
        int sand = 0, other = 0;
        for (const CModel::modelFace& f : d.faces) {
            const std::string& name = d.textureNames[size_t(f.texture)];
            if (name == "icewater.bmp") continue;
            // The mean height of the corners. Heights are negative under water, so the lower sum
            // belongs to the deeper ground despite the name sandDepth.
            float h = (d.vertices[size_t(f.vertex[0])].y + d.vertices[size_t(f.vertex[1])].y + d.vertices[size_t(f.vertex[2])].y) / 3;
            // rfind from position 0 can only match at the start, which makes it a prefix test.
            if (name.rfind(std::string(loc.code) + "_sand", 0) == 0) {
                sandDepth += h;
                ++sand;
            } else {
                otherDepth += h;
                ++other;
            }
            // The character just before a four-character extension: "x_sand2.bmp" has 11
            // characters, and index 6 is '2'. A name too short for that gives 0, which the range
            // test leaves out.
            char level = name.size() > 5 ? name[name.size() - 5] : 0;
            if (level >= '1' && level <= '3') {
                // 0 for level ground, 0.5 for a face tilted by 60 degrees, so a larger mean is
                // steeper.
                slope[level - '0'] += 1 - Normal(d, f).y;
                ++count[level - '0'];
            }
        }
        // These guard the divisions below. Only levels 1 and 3 are compared, so level 2 may be
        // absent.
        ASSERT_GT(count[1], 0);
        ASSERT_GT(count[3], 0);
        EXPECT_LT(slope[1] / count[1], slope[3] / count[3]);
        ASSERT_GT(sand, 1000);
        ASSERT_GT(other, 1000);
        EXPECT_LT(sandDepth / sand, otherDepth / other) << "sand lies in the low ground, reef and rock stand up";
    }
}

TEST(WorldTerrain, SixDifferentPlaces) {
    std::vector<ModelData> all;
    for (const LocationInfo& loc : Locations()) all.push_back(ReadTerrainFile(loc));
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            SCOPED_TRACE(std::string(Locations()[a].name) + " / " + Locations()[b].name);
            ASSERT_EQ(all[a].vertices.size(), all[b].vertices.size());
            double diff = 0;
            // Vertices are compared by index, which is why the counts must be equal first. The
            // limit below is a mean height difference of 3 units per vertex.
            for (size_t i = 0; i < all[a].vertices.size(); ++i) diff += std::fabs(all[a].vertices[i].y - all[b].vertices[i].y);
            EXPECT_GT(diff / double(all[a].vertices.size()), 3.0);
            // Each place has textures of its own (only the hidden ice water is shared).
            for (const std::string& n : all[a].textureNames) {
                if (n == "icewater.bmp") continue;
                EXPECT_EQ(std::count(all[b].textureNames.begin(), all[b].textureNames.end(), n), 0) << n;
            }
        }
}

TEST(WorldTerrain, FogColourBitmapHoldsEachLocationsWater) {
    platform::RgbImage img = content::world::FogColourBitmap().ToImage();
    ASSERT_EQ(img.width, 96);
    ASSERT_EQ(img.height, 16);
    for (const LocationInfo& loc : Locations()) {
        // Each location owns a 16-pixel cell in the strip, picked by its index, and is read at the
        // cell's centre. Index 2 is x = 40 in row 8, at byte (8 * 96 + 40) * 3 = 2424.
        const uint8_t* p = &img.rgb[(size_t(8) * 96 + size_t(16 * loc.index + 8)) * 3];
        EXPECT_EQ(p[0], uint8_t(std::lround(loc.fog.r * 255))) << loc.name;
        EXPECT_EQ(p[1], uint8_t(std::lround(loc.fog.g * 255))) << loc.name;
        EXPECT_EQ(p[2], uint8_t(std::lround(loc.fog.b * 255))) << loc.name;
    }
}
