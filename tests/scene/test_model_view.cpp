// Models leave out the faces outside the view, block by block: the pictures must be those of
// drawing every face, wherever the view's edges cut the terrain and the fish.
#include "scene/UnderwaterScene.h"

#include <gtest/gtest.h>

namespace {

struct View {
    const char* name;
    D3DVECTOR eye, along;
};

const View kViews[] = {
    {"the standard view", {0, -7, -20}, {0, 0.08f, 1}},
    {"along the terrain's edge", {47, -10, -47}, {0, -0.1f, 1}},
    {"from outside, looking in across a corner", {-60, -5, -60}, {1, -0.2f, 1}},
    {"steeply down over the middle", {3, -4, 2}, {0.1f, -1, 0.2f}},
    {"sideways through the shoal", {-4, -6, -2}, {1, 0.02f, 0.3f}},
    {"at the ground, looking back", {10, -15, 40}, {-0.3f, -0.05f, -1}},
    {"outside, looking away", {0, -10, -70}, {0, 0, -1}},
};

} // namespace

TEST(ModelView, LeavingOutBlocksOutsideTheViewChangesNoPixel) {
    underwater::Scene scene(160, 120, 12, 48);
    ASSERT_EQ(scene.Frame(), D3D_OK);
    CCamera* cam = GlobalPtr<CCamera>::Get();
    platform::RasterDevice* dev = scene.Device();
    uint64_t trisAll = 0, trisKept = 0;
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        cam->SetPosition(v.eye.x, v.eye.y, v.eye.z);
        cam->LookAlong(v.along.x, v.along.y, v.along.z);
        std::vector<uint16_t> pictures[2];
        for (int reject = 0; reject < 2; ++reject) {
            CModel::SetViewRejection(reject != 0);
            scene.FillColor(0x1234);
            dev->ResetStats();
            scene.Engine()->PrepareModels();
            ASSERT_EQ(scene.Engine()->Render(), D3D_OK);
            pictures[reject] = scene.Color();
            (reject ? trisKept : trisAll) += dev->Stats().trianglesIn;
        }
        CModel::SetViewRejection(true);
        EXPECT_EQ(pictures[0], pictures[1]);
    }
    // The views do leave blocks out (so the comparison above is of two different paths).
    EXPECT_LT(trisKept * 10, trisAll * 7);
}
