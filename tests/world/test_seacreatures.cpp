#include "world/WorldFixture.h"
#include "world/test_fishai_util.h"

#include "scene/Math3D.h"
#include "world/SeaCreatures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace worldtest;

namespace {

// A loaded fish at a place, heading along +z in the frame (so swimming toward -z).
struct Fish : CAnimatingFish {
    explicit Fish(D3DVECTOR at = {0, -20, 0}) {
        EXPECT_EQ(LoadFish("fish", 5.0f, "Test Fish"), 1);
        SetPosition(at.x, at.y, at.z);
    }
};

} // namespace

TEST(Swimming, CruiseSpeedTwoSettlesAtTwoPointOneFive) {
    CreatureScene s;
    Fish f;
    f.SetCruiseSpeed(2);
    f.SetSpeed(3.9f);
    for (int i = 0; i < 3000; ++i) {
        f.SetDesiredDirection(f.GetSwimDirection()); // P = 1
        f.Steer();
        ASSERT_GE(f.GetSpeed(), 1.0f);
        ASSERT_LE(f.GetSpeed(), 4.0f);
    }
    EXPECT_NEAR(f.GetSpeed(), 2.15f, 1e-3f);
    // Far above and far below the cruise speed, the clamp holds it within [c/2, 2c].
    f.SetSpeed(100);
    f.Steer();
    EXPECT_LE(f.GetSpeed(), 4.0f + 0.0015f);
    f.SetSpeed(0);
    f.Steer();
    EXPECT_GE(f.GetSpeed(), 1.0f);
}

TEST(Swimming, SteeringSides) {
    CreatureScene s;
    // The desired direction at an angle from the swimming direction (radians, about y), and
    // the yaw rate the fish settles at: behind, S = 0 and no turn; just off behind, P is near -1
    // and the rate nears U = 0.07 toward that side; straight ahead U = 0.0245, but |S| <= 0.05.
    struct Case {
        const char* what;
        float angle;
        float settledRate;
    };
    const Case cases[] = {
        {"exactly behind", 3.14159265f, 0},
        {"just to one side of behind", 3.0f, -(1 - std::cos(3.0f)) * 0.035f},
        {"just to the other side", -3.0f, (1 - std::cos(3.0f)) * 0.035f},
        {"straight ahead", 0, 0},
    };
    for (const Case& c : cases) {
        Fish f;
        f.SetCruiseSpeed(2);
        const D3DVECTOR w = f.GetSwimDirection();
        const float cs = std::cos(c.angle), sn = std::sin(c.angle);
        f.SetDesiredDirection(w.x * cs + w.z * sn, 0, -w.x * sn + w.z * cs);
        // The yaw is the state's; the frame, and so the geometry, stays as it is.
        for (int i = 0; i < 400; ++i) f.Steer();
        EXPECT_NEAR(f.GetYawRate(), c.settledRate, 1e-4f) << c.what;
    }
}

TEST(Swimming, StaysUnderItsClearanceAndAboveTheBed) {
    CreatureScene s;
    EXPECT_FLOAT_EQ(s.terrain->GetHeight(0, 0, 0), -40);
    Fish f({0, -3, 0});
    f.SetCruiseSpeed(2);
    const float clearance = f.GetClearance();
    EXPECT_FLOAT_EQ(clearance, 1.5f);
    for (int i = 0; i < 300; ++i) {
        f.SetDesiredDirection(0, 1, 0); // up, up, up
        f.Update();
        ASSERT_LE(f.GetPosition().y, -clearance) << "step " << i;
    }
    // Put on the bed, it is lifted to its clearance above it.
    f.SetPosition(0, -45, 0);
    f.SetDesiredDirection(0, -1, 0);
    f.Update();
    EXPECT_GE(f.GetPosition().y, -40 + clearance - 1e-4f);
}

TEST(AnimatingFish, StrayFishComesBack130UnitsFromTheDiverAt30Deep) {
    CreatureScene s;
    CFishAI& ai = *GlobalPtr<CFishAI>::Get();
    fishtest::Load(ai, [] {
        CFishAI::behaviourFile f = fishtest::Table(1);
        f.types[0].type.minWeight = 10;
        f.types[0].type.maxWeight = 20;
        return f;
    }());
    ai.SpawnSchool(0, nullptr);
    CFishAI::fish& record = ai.GetFish(0);
    record.type = 0;
    s.diver.SetPosition(50, -5, -20);
    Fish f;
    f.AttachAIRecord(&record);
    f.SetCruiseSpeed(2);
    f.SetPosition(50 + 201, -20, -20);
    f.Update();
    const D3DVECTOR p = f.GetPosition();
    EXPECT_FLOAT_EQ(p.y, -30);
    EXPECT_NEAR(std::hypot(p.x - 50, p.z + 20), 130, 1e-3);
    EXPECT_GE(f.GetWeight(), 10);
    EXPECT_LE(f.GetWeight(), 20);
    EXPECT_EQ(record.position, p);
    EXPECT_FLOAT_EQ(record.radius, f.GetRadius());
    // 199 units away it stays where it swims.
    f.SetPosition(50 + 199, -20, -20);
    f.Update();
    EXPECT_GT(f.GetPosition().x, 50 + 190);
}

TEST(SeaCreatures, AnimationChainHoldsItsLastPose) {
    CreatureScene s;
    Fish f;
    CSeaCreatures::animState hold;
    hold.rate = 0.5f;
    hold.mode = CSeaCreatures::kModeHold;
    CSeaCreatures::animState& a = f.GetAnimState();
    a.rate = 0.5f;
    a.time = 0;
    a.next = &hold;
    CModel* model = f.GetModel();
    // Eight frames, half a frame per step: the first cycle wraps at step 16; the held state
    // wraps 16 steps later and keeps the pose it had just before.
    float last = -1;
    for (int i = 0; i < 32; ++i) {
        last = model->GetAnimationTime();
        f.Animate();
    }
    EXPECT_FLOAT_EQ(a.rate, 0);
    EXPECT_FLOAT_EQ(model->GetAnimationTime(), last);
    for (int i = 0; i < 10; ++i) f.Animate();
    EXPECT_FLOAT_EQ(model->GetAnimationTime(), last);
    EXPECT_GT(last, 7.0f);
}

TEST(SeaCreatures, RestartAnimationWithAndWithoutAChainedState) {
    CreatureScene s;
    Fish f;
    CSeaCreatures::animState next;
    next.rate = 0.25f;
    f.GetAnimState().next = &next;
    f.GetAnimState().time = 5;
    f.RestartAnimation();
    EXPECT_FLOAT_EQ(f.GetAnimState().rate, 0.25f);
    EXPECT_FLOAT_EQ(f.GetAnimState().time, 1.0f);
    // Without one the running state starts again at 1.0.
    f.GetAnimState().time = 5;
    f.GetAnimState().rate = 0.75f;
    f.RestartAnimation();
    EXPECT_FLOAT_EQ(f.GetAnimState().rate, 0.75f);
    EXPECT_FLOAT_EQ(f.GetAnimState().time, 1.0f);
}

TEST(SeaCreatures, MissingModelOrTextureLeavesACreatureThatDoesNothing) {
    CreatureScene s;
    ModelData pale = FishData();
    pale.textureNames = {"missing"}; // the test texture loader has no such texture
    scenetest::WriteModel(s.dir.file("pale.model"), pale);
    for (const char* model : {"no such fish", "pale"}) {
        CAnimatingFish f;
        testing::internal::CaptureStderr();
        EXPECT_EQ(f.LoadFish(model, 1, "Ghost"), 0) << model;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(model), std::string::npos);
        EXPECT_EQ(f.GetFrame(), nullptr);
        f.SetDesiredDirection(0, 1, 0);
        f.Update();
        EXPECT_EQ(f.GetPosition(), (D3DVECTOR{0, 0, 0}));
    }
    EXPECT_EQ(s.Render(), D3D_OK);
}

TEST(Swimming, HiddenCreatureMovesCheaplyBetweenTheBedAndTheSurface) {
    CreatureScene s;
    Fish f({0, -20, 0});
    f.SetSpeed(15); // one unit per move
    f.GetFrame()->SetVisible(false);
    const D3DVECTOR forward = f.GetFrame()->GetDirection();
    f.SetDesiredDirection(0, 0, 0);
    // No steering: it moves by the desired direction less the frame's forward axis.
    f.Move();
    const D3DVECTOR moved = f.GetPosition() - D3DVECTOR{0, -20, 0};
    EXPECT_NEAR(moved.x, -forward.x, 1e-5f);
    EXPECT_NEAR(moved.z, -forward.z, 1e-5f);
    EXPECT_EQ(f.GetFrame()->GetPosition(), (D3DVECTOR{0, -20, 0})); // the frame stays
    EXPECT_FLOAT_EQ(f.GetYawRate(), 0);
    // Pushed down hard, it stops at its clearance over the bed; pushed up, at the surface.
    for (int i = 0; i < 40; ++i) {
        f.SetDesiredDirection(0, -5, 0);
        f.Move();
    }
    EXPECT_FLOAT_EQ(f.GetPosition().y, -40 + f.GetClearance());
    for (int i = 0; i < 60; ++i) {
        f.SetDesiredDirection(0, 5, 0);
        f.Move();
    }
    EXPECT_FLOAT_EQ(f.GetPosition().y, 0);
}
