// The generated fish and sea features: fish face -z with their tails beating, the body's
// texture never shows the colour key where the model samples it, features stand on their base
// and sway.
#include "platform/gfx/Bmp.h"
#include "test_world_support.h"
#include "content/lib/world/Features.h"
#include "content/lib/world/Species.h"

#include <cmath>

namespace {

using namespace worldtest;
using namespace content::world;

ModelData ReadModel(const std::string& rel) {
    std::string bytes = testutil::readFile(Root().file(rel));
    ModelData d;
    EXPECT_EQ(ReadModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d), ModelReadResult::Ok) << rel;
    return d;
}

D3DVECTOR FrameVertex(const ModelData& d, int frame, size_t v) {
    return d.frameVertices[size_t(frame) * size_t(d.verticesPerFrame) + v];
}

} // namespace

TEST(WorldModels, FishFaceMinusZAndBeatTheirTails) {
    for (const FishSpecies& s : AllSpecies()) {
        SCOPED_TRACE(s.design.type);
        ModelData d = ReadModel(std::string("Terrain/") + s.design.type + ".model");
        ASSERT_FALSE(d.vertices.empty());
        const float L = s.design.length;
        size_t snout = 0, tail = 0;
        float minX = 0, maxX = 0;
        for (size_t i = 0; i < d.vertices.size(); ++i) {
            if (d.vertices[i].z < d.vertices[snout].z) snout = i;
            if (d.vertices[i].z > d.vertices[tail].z) tail = i;
            minX = std::min(minX, d.vertices[i].x);
            maxX = std::max(maxX, d.vertices[i].x);
        }
        EXPECT_NEAR(d.vertices[tail].z - d.vertices[snout].z, L, 0.05f * L);
        EXPECT_LT(std::fabs(d.vertices[snout].x), 0.01f * L) << "the snout is on the middle line";
        // The widest part of the body (and the paired fins) lies toward the head, at -z.
        float widestZ = 0, widest = 0;
        for (const D3DVECTOR& p : d.vertices)
            if (std::fabs(p.x) > widest) {
                widest = std::fabs(p.x);
                widestZ = p.z;
            }
        EXPECT_LT(widestZ, 0.0f) << "the fish faces -z";

        // The tail swings through the frames, the head hardly moves.
        ASSERT_EQ(d.frameNames.size(), 8u);
        ASSERT_EQ(d.verticesPerFrame, int32_t(d.vertices.size()));
        float tMin = 1e9f, tMax = -1e9f, sMin = 1e9f, sMax = -1e9f;
        for (int f = 0; f < 8; ++f) {
            tMin = std::min(tMin, FrameVertex(d, f, tail).x);
            tMax = std::max(tMax, FrameVertex(d, f, tail).x);
            sMin = std::min(sMin, FrameVertex(d, f, snout).x);
            sMax = std::max(sMax, FrameVertex(d, f, snout).x);
        }
        EXPECT_GT(tMax - tMin, 0.05f * L);
        EXPECT_LT(sMax - sMin, (tMax - tMin) / 4);

        // Every face samples its texture where it is painted, never on the colour key.
        platform::Image565 tex;
        std::string err;
        ASSERT_EQ(d.textureNames.size(), 1u);
        ASSERT_TRUE(platform::bmp::ReadFile(Root().file("Terrain/" + d.textureNames[0]), tex, err)) << err;
        int keyed = 0;
        for (const CModel::modelFace& f : d.faces) {
            float u = 0, v = 0;
            for (int k = 0; k < 3; ++k) {
                u += d.texCoords[size_t(f.texCoord[k])].u / 3;
                v += d.texCoords[size_t(f.texCoord[k])].v / 3;
            }
            int x = std::clamp(int(u * float(tex.width)), 0, tex.width - 1), y = std::clamp(int(v * float(tex.height)), 0, tex.height - 1);
            keyed += tex.pixels[size_t(y) * size_t(tex.width) + size_t(x)] == 0xF81F;
        }
        EXPECT_EQ(keyed, 0);
    }
}

TEST(WorldModels, FeaturesStandOnTheirBaseAndSway) {
    for (const char* name : FeatureNames()) {
        SCOPED_TRACE(name);
        ModelData d = ReadModel(std::string("Terrain/") + name + ".model");
        ASSERT_EQ(d.frameNames.size(), size_t(kFeatureFrames));
        float lo = 1e9f, hi = -1e9f;
        for (const D3DVECTOR& p : d.vertices) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        EXPECT_NEAR(lo, 0.0f, 0.3f);
        EXPECT_GT(hi - lo, 1.0f);
        // The top moves more than the base between frames.
        float topMove = 0, baseMove = 0;
        for (size_t v = 0; v < d.vertices.size(); ++v)
            for (int f = 0; f < kFeatureFrames; ++f) {
                D3DVECTOR p = FrameVertex(d, f, v);
                float m = std::fabs(p.x - d.vertices[v].x) + std::fabs(p.z - d.vertices[v].z);
                if (d.vertices[v].y > lo + 0.8f * (hi - lo)) topMove = std::max(topMove, m);
                if (d.vertices[v].y < lo + 0.05f * (hi - lo)) baseMove = std::max(baseMove, m);
            }
        EXPECT_GT(topMove, 0.01f);
        EXPECT_LT(baseMove, topMove / 4);
    }
}
