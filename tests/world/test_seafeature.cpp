#include "world/WorldFixture.h"

#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "world/SeaFeature.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace worldtest;

TEST(SeaFeature, AboutAQuarterOfFortyFacesGetACopyEachOnACentroid) {
    CreatureScene s;
    CSeaFeature weed;
    crt::srand(7);
    weed.PlaceOnTexture("weed", s.terrain->GetFrame()->GetModel(), "WEED.BMP");
    ASSERT_EQ(weed.GetModels().size(), 5u);
    const size_t n = weed.GetInstances().size();
    EXPECT_GE(n, 4u);
    EXPECT_LE(n, 18u);
    // The weed cells are the first row of 30-unit cells: z in [-300, -270], on the bed at -40.
    // A centroid of a cell's triangle lies a third of the way in from two of its sides.
    for (size_t i = 0; i < n; ++i) {
        const D3DVECTOR p = weed.GetInstances()[i]->GetPosition();
        EXPECT_FLOAT_EQ(p.y, -40);
        EXPECT_GT(p.z, -300);
        EXPECT_LT(p.z, -270);
        const float fx = std::fmod(p.x + 300, 30), fz = p.z + 300;
        EXPECT_TRUE(std::fabs(fx - 10) < 1e-3 || std::fabs(fx - 20) < 1e-3) << p.x;
        EXPECT_TRUE(std::fabs(fz - 10) < 1e-3 || std::fabs(fz - 20) < 1e-3) << p.z;
        // The copies are dealt out in turn, starting from the last placed.
        EXPECT_EQ(weed.GetInstances()[i]->GetModel(), weed.GetModels()[(n - 1 - i) % 5]);
    }
    // Five copies sway out of step: frames 0, 1, 2, 3, 4 of five.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(weed.GetModels()[static_cast<size_t>(i)]->GetAnimationTime(), i);
    // Over many features the share settles near a quarter.
    size_t total = 0;
    for (int k = 0; k < 40; ++k) {
        CSeaFeature f;
        f.PlaceOnTexture("weed", s.terrain->GetFrame()->GetModel(), "weed.bmp");
        total += f.GetInstances().size();
    }
    EXPECT_NEAR(static_cast<double>(total) / (40 * 40), 0.25, 0.04);
}

TEST(SeaFeature, TextureTheTerrainLacksPlacesNothing) {
    CreatureScene s;
    CSeaFeature f;
    testing::internal::CaptureStderr();
    f.PlaceOnTexture("weed", s.terrain->GetFrame()->GetModel(), "coral.bmp");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("coral.bmp"), std::string::npos);
    EXPECT_TRUE(f.GetInstances().empty());
    f.Update(); // and stepping it is harmless
}

TEST(SeaFeature, CopiesOutOfViewAreHiddenAndTheModelsSway) {
    CreatureScene s;
    CSeaFeature f;
    f.PlaceOnTexture("weed", s.terrain->GetFrame()->GetModel(), "weed.bmp");
    ASSERT_FALSE(f.GetInstances().empty());
    // The eye at the origin looking along +z sees nothing of the weed behind it at z < -270.
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->SetPosition(0, -20, 0);
    camera->SetTarget(0, -20, 10);
    const float t0 = f.GetModels()[0]->GetAnimationTime();
    f.Update();
    for (CFrame* i : f.GetInstances()) EXPECT_FALSE(i->IsVisible());
    EXPECT_GT(f.GetModels()[0]->GetAnimationTime(), t0);
    // Turned round and moved close, the nearest copies show.
    camera->SetPosition(0, -20, -200);
    camera->SetTarget(0, -20, -300);
    f.Update();
    size_t shown = 0;
    for (CFrame* i : f.GetInstances()) shown += i->IsVisible();
    EXPECT_GT(shown, 0u);
}
