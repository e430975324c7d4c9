/*
 * Checks when a predator's Update takes the fish that the diver holds: only within reach, and
 * nothing when no fish is held.
 */
#include "world/WorldFixture.h"

#include "world/GameFish.h"
#include "world/Predator.h"

#include <gtest/gtest.h>

using namespace worldtest;

TEST(Predator, TakesTheHeldFishWithin17Point5Units) {
    struct Case {
        float distance;
        bool taken;
    };
    // The two fish differ only in x, so the offset is the whole distance. The limit itself is
    // outside: 17.4 is taken, 17.5 is not.
    for (const Case c : {Case{17.4f, true}, Case{17.5f, false}, Case{5.0f, true}}) {
        CreatureScene s;
        CGameFish held;
        ASSERT_EQ(held.LoadFish("fish", 10, "Held"), 1);
        held.SetPosition(20, -20, 10);
        CPredator shark;
        ASSERT_EQ(shark.LoadFish("fish", 100, "Shark"), 1);
        shark.SetPosition(20 + c.distance, -20, 10);
        s.diver.held = &held;
        shark.Update();
        EXPECT_EQ(s.diver.taken == &held, c.taken) << c.distance;
    }
}

TEST(Predator, NothingHeldNothingTaken) {
    CreatureScene s;
    CPredator shark;
    ASSERT_EQ(shark.LoadFish("fish", 100, "Shark"), 1);
    shark.SetPosition(0, -20, 0);
    shark.Update();
    EXPECT_EQ(s.diver.taken, nullptr);
}
