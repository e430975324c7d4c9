/*
 * Drives one game fish through being hooked, tiring, respawning and having its weight guessed. The
 * scene loads a one-type behaviour table, spawns its school and ties the fish to record 0, because
 * the fish keeps its radius in that record. The tests then hook and step the fish by hand and read
 * its state between updates.
 */
#include "world/WorldFixture.h"
#include "world/test_fishai_util.h"

#include "scene/Math3D.h"
#include "world/GameFish.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

// One game fish of a 10-20 lb species, attached to its record.
struct GameFishScene : CreatureScene {
    CGameFish fish;
    GameFishScene() {
        CFishAI& ai = *GlobalPtr<CFishAI>::Get();
        CFishAI::behaviourFile f = fishtest::Table(1);
        f.types[0].type.minWeight = 10;
        f.types[0].type.maxWeight = 20;
        fishtest::Load(ai, f);
        ai.SpawnSchool(0, nullptr);
        // The fish weighs 12 lb only until Respawn, which draws its weight anew from the type.
        EXPECT_EQ(fish.LoadFish("fish", 12, "Test Bass"), 1);
        fish.SetCruiseSpeed(2);
        fish.AttachAIRecord(&ai.GetFish(0));
    }
};

} // namespace

TEST(GameFish, HookedFishNosesDownTo30DegreesAndTiresAfter450Updates) {
    GameFishScene s;
    s.fish.Respawn();
    // Set after Respawn, which writes a radius of its own into the record.
    s.fish.GetAIRecord()->radius = 3;
    s.fish.SetPosition(0, -34, 0);
    s.fish.SetSpeed(2);
    s.fish.SetPitch(0.4f);
    EXPECT_EQ(s.fish.Hook(), 1);
    EXPECT_FLOAT_EQ(s.fish.GetStruggle(), 0.5f);
    EXPECT_FLOAT_EQ(s.fish.GetAnimState().rate, 0);
    // From 0.4 the pitch is still under the limit after 12 updates, reaches it at the 13th and
    // holds it at the 14th.
    for (int i = 0; i < 12; ++i) s.fish.Update();
    EXPECT_LT(s.fish.GetPitch(), CGameFish::kHookedMaxPitch);
    s.fish.Update();
    EXPECT_FLOAT_EQ(s.fish.GetPitch(), 0.5235833525657654f);
    s.fish.Update();
    EXPECT_FLOAT_EQ(s.fish.GetPitch(), 0.5235833525657654f);
    EXPECT_FLOAT_EQ(s.fish.GetDesiredDirection().y, CGameFish::kHookedDive);

    while (s.fish.GetHookedUpdates() < 450) {
        EXPECT_FALSE(s.fish.IsExhausted());
        s.fish.Update();
    }
    // At a count of exactly 450 the fish still fights; the next update tires it.
    EXPECT_FALSE(s.fish.IsExhausted());
    s.fish.Update();
    EXPECT_TRUE(s.fish.IsExhausted());
    // By now it has reached the bed and slowed down there.
    EXPECT_LT(s.fish.GetStruggle(), 0.1f);
    EXPECT_LT(s.fish.GetPosition().y, -37); // within its radius (3) of the bed at -40

    s.fish.Respawn();
    EXPECT_FALSE(s.fish.IsHooked());
    EXPECT_FALSE(s.fish.IsExhausted());
    EXPECT_FLOAT_EQ(s.fish.GetStruggle(), 1);
}

TEST(GameFish, HookedFishIsNeverRespawned) {
    GameFishScene s;
    s.fish.SetPosition(500, -20, 0); // far beyond the 200-unit circle
    s.fish.Hook();
    s.fish.Update();
    EXPECT_GT(s.fish.GetPosition().x, 490);
    EXPECT_TRUE(s.fish.IsHooked());
}

TEST(GameFish, SizeFactorAndAnEstimateThatStays) {
    GameFishScene s;
    // A 12 lb fish of a 10-20 lb species: the factor is taken at respawn, from the weight then.
    s.fish.Respawn();
    const float w = s.fish.GetWeight();
    // 30 is the type's minimum plus maximum, so a fish of mean weight, 15 lb, has factor 1 and a
    // 12 lb one 0.8.
    EXPECT_NEAR(s.fish.GetSizeFactor(), w * 2 / 30, 1e-6f);
    EXPECT_FLOAT_EQ(s.fish.GetAIRecord()->radius, s.fish.GetSizeFactor() * s.fish.GetRadius());

    CGameFish twelve;
    twelve.LoadFish("fish", 12, "Twelve");
    float lo = 0, hi = 0, lo2 = 0, hi2 = 0;
    twelve.GetWeightEstimate(lo, hi);
    // The bounds lie within a tenth of the true weight: 12 * 0.9 = 10.8 and 12 * 1.1 = 13.2.
    EXPECT_GE(lo, 10.8f);
    EXPECT_LE(lo, 12.0f);
    EXPECT_GE(hi, 12.0f);
    EXPECT_LE(hi, 13.2f);
    twelve.GetWeightEstimate(lo2, hi2);
    EXPECT_EQ(lo, lo2);
    EXPECT_EQ(hi, hi2);
}
