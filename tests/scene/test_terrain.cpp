#include "scene/SceneFixture.h"
#include "scene/Terrain.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

CModel::modelFace Tri(int a, int b, int c, int texture = 0) {
    CModel::modelFace f;
    f.vertex[0] = a, f.vertex[1] = b, f.vertex[2] = c;
    f.texture = texture;
    return f;
}

// Ground: a 20 x 20 square from (x0, z0) at height y0, two triangles wound upwards; a ledge
// over part of it at y0 + 3; an ice-water sheet over everything at y0 + 5 (the file's top).
ModelData TerrainData(float x0, float z0, float y0) {
    ModelData d;
    d.textureNames = {"sand.bmp", "icewater.bmp"};
    d.texCoords = {{0, 0}};
    auto quad = [&](float xa, float za, float xb, float zb, float y, int tex) {
        int k = static_cast<int>(d.vertices.size());
        d.vertices.push_back({xa, y, za});
        d.vertices.push_back({xa, y, zb});
        d.vertices.push_back({xb, y, zb});
        d.vertices.push_back({xb, y, za});
        d.faces.push_back(Tri(k, k + 1, k + 2, tex));
        d.faces.push_back(Tri(k, k + 2, k + 3, tex));
    };
    quad(x0, z0, x0 + 20, z0 + 20, y0, 0);
    quad(x0 + 5, z0 + 5, x0 + 10, z0 + 10, y0 + 3, 0);
    quad(x0, z0, x0 + 20, z0 + 20, y0 + 5, 1);
    return d;
}

struct TerrainScene : Scene {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd{dir.path()};
    TerrainScene() {
        ModelData surface;
        surface.textureNames = {"rgb8080FF"};
        surface.vertices = {{-1, 2, -1}, {-1, 2, 1}, {1, 2, 1}};
        surface.texCoords = {{0, 0}};
        surface.faces = {Tri(0, 1, 2)};
        WriteModel(dir.file("surface.model"), surface);
    }
};

} // namespace

TEST(Terrain, CentredTerrainHeights) {
    TerrainScene s;
    WriteModel(s.dir.file("reef.model"), TerrainData(-10, -10, 0));
    CTerrain t({"surface", "top.bmp", "under.bmp", "reef"});
    EXPECT_EQ(GlobalPtr<CTerrain>::Get(), &t);
    // The file's highest point (the ice water at y = 5) is drawn at the surface.
    D3DVECTOR mn, mx;
    t.GetFrame()->GetModel()->GetBoundingBox(mn, mx);
    EXPECT_FLOAT_EQ(mx.y, 0);
    EXPECT_FLOAT_EQ(mn.y, -5);
    // The ice water is neither drawn nor in the way: the ground is at -5, the ledge at -2.
    EXPECT_EQ(t.GetFrame()->GetModel()->GetFaceCount(), 4);
    EXPECT_FLOAT_EQ(t.GetHeight(-8, 123, -8), -5);
    EXPECT_FLOAT_EQ(t.GetHeight(-2, 0, -2), -2); // overhang: the higher surface
    EXPECT_FLOAT_EQ(t.GetHeight(-5, 0, -3), -2); // on the ledge's edge
    EXPECT_FLOAT_EQ(t.GetHeight(9.9f, 0, 9.9f), -5);
    // Outside the box: the box minimum.
    EXPECT_FLOAT_EQ(t.GetHeight(50, 0, 0), -5);
    EXPECT_FLOAT_EQ(t.GetHeight(0, 0, -11), -5);
    EXPECT_FLOAT_EQ(t.GetHeight(std::nanf(""), 0, 0), -5);
}

TEST(Terrain, TerrainFilesNeedNotBeCentred) {
    TerrainScene s;
    // The same reef far from the origin in the file, with its top at y = 45.
    WriteModel(s.dir.file("reef.model"), TerrainData(300, -700, 40));
    CTerrain t({"surface", "top.bmp", "under.bmp", "reef"});
    // Drawn centred with its top at 0, and the heights follow it there.
    EXPECT_FLOAT_EQ(t.GetHeight(-8, 0, -8), -5);
    EXPECT_FLOAT_EQ(t.GetHeight(-2, 0, -2), -2);
    EXPECT_FLOAT_EQ(t.GetHeight(305, 0, -695), -5); // the file's coordinates are outside now
}

TEST(Terrain, HeightMapCells) {
    TerrainScene s;
    WriteModel(s.dir.file("reef.model"), TerrainData(-10, -10, 0));
    CTerrain t({"surface", "top.bmp", "under.bmp", "reef"});
    const CHeightMap* hm = t.GetHeightMap();
    EXPECT_EQ(hm->GetGrid(), 64);
    // The ground's triangles reach every corner cell; the ledge only the middle.
    EXPECT_FALSE(hm->GetCell(0, 0).empty());
    EXPECT_FALSE(hm->GetCell(63, 63).empty());
    EXPECT_EQ(hm->GetCell(0, 0).size(), 2u);
    EXPECT_EQ(hm->GetCell(24, 24).size(), 4u);
}

TEST(Terrain, WaterFollowsTheCamera) {
    TerrainScene s;
    WriteModel(s.dir.file("reef.model"), TerrainData(-10, -10, 0));
    CTerrain t({"surface", "top.bmp", "under.bmp", "reef"});
    t.Update(3.9f, -2, -0.1f);
    CWaterPlane* w = t.GetWaterPlane();
    EXPECT_EQ(w->GetSurfaceTop()->GetPosition(), (D3DVECTOR{2.5f, 0, -2.5f}));
    EXPECT_EQ(w->GetSurfaceUnder()->GetPosition(), (D3DVECTOR{2.5f, 0, -2.5f}));
    EXPECT_EQ(w->GetFollowFrame()->GetPosition(), (D3DVECTOR{3.9f, 0, -0.1f}));
    // The surface model sits on the water: its lowest point at 0.
    D3DVECTOR mn, mx;
    w->GetFollowFrame()->GetModel()->GetBoundingBox(mn, mx);
    EXPECT_FLOAT_EQ(mn.y, 0);
    // Both water meshes: 288 triangles, translucent, textured from above and from below.
    CModel* top = w->GetSurfaceTop()->GetModel();
    CModel* under = w->GetSurfaceUnder()->GetModel();
    EXPECT_EQ(top->GetFaceCount(), 288);
    EXPECT_TRUE(top->IsTranslucent());
    EXPECT_EQ(top->GetTextureNames()[0], "top.bmp");
    EXPECT_EQ(under->GetTextureNames()[0], "under.bmp");
    std::vector<CModel::modelFace> a, b;
    top->GetModelFaces(0, 1, a);
    under->GetModelFaces(0, 1, b);
    EXPECT_EQ(a[0].vertex[1], b[0].vertex[2]); // the same triangle wound the other way
}

TEST(Terrain, MissingModels) {
    TerrainScene s;
    WriteModel(s.dir.file("reef.model"), TerrainData(-10, -10, 0));
    const size_t frames = CFrame::LiveCount();
    EXPECT_THROW(CTerrain({"surface", "top.bmp", "under.bmp", "nowhere"}), CTerrain::error);
    EXPECT_THROW(CTerrain({"nosurface", "top.bmp", "under.bmp", "reef"}), CFrame::noModel);
    EXPECT_EQ(CFrame::LiveCount(), frames);
    EXPECT_FALSE(GlobalPtr<CTerrain>::Exists());
}
