// The behaviour step: forces, separation, the surface, the anchor, events, order and spawning.
#include "world/test_fishai_util.h"

#include "platform/Crt.h"
#include "platform/GlobalPtr.h"
#include "scene/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>

using fishtest::AddFish;
using fishtest::Load;
using fishtest::Table;

namespace {

// Absolute tolerance for float comparisons. Results that must come out exact, such as an axis on
// which nothing acts, are compared with EXPECT_EQ instead.
constexpr float kEps = 1e-5f;

// A fish far from the anchor and the surface, so that only what a test adds acts on it.
constexpr D3DVECTOR kFar{100, -20, 0};

// Each test gets its own controller and an empty list of calls. The list keeps growing from one
// Update to the next, so a test that steps more than once clears it before the step it wants to
// inspect.
struct FishAITest : ::testing::Test {
    CFishAI ai;
    std::vector<std::pair<CFishAI::fish*, D3DVECTOR>> calls;

    // With a callback set, the controller hands over the force and leaves the position alone, so
    // fish stay where a test put them. The callback survives Reset, which lets one call here serve
    // a whole loop of cases.
    void Record() {
        ai.SetUpdateCallback([this](CFishAI::fish* f, const D3DVECTOR& force) { calls.push_back({f, force}); });
    }
    // Finds the fish by address and returns the first recorded force, which is the oldest one if
    // calls was not cleared.
    D3DVECTOR ForceOn(const CFishAI::fish& f) const {
        for (auto& c : calls)
            if (c.first == &f) return c.second;
        ADD_FAILURE() << "no callback for the fish";
        return {};
    }
};

} // namespace

TEST(FishAIForces, SeparationOfTwoFishOfRadiusOne) {
    // Spheres of 4 × radius: push 1/k away, k = 4 - (8 - distance)/2 clamped to [0.05, 0.5].
    struct Case {
        // At distance 7.9, k = 4 - 0.1/2 = 3.95 is cut to 0.5, giving a push of 2. At 0.5, k =
        // 0.25 gives 4. At 0.01, k = 0.005 is raised to 0.05, which caps the push at 20. Spheres
        // that just touch, at 8, do not push.
        float distance, push;
    } cases[] = {{8, 0}, {9, 0}, {7.9f, 2}, {4, 2}, {1, 2}, {0.5f, 4}, {0.01f, 20}};
    for (const Case& c : cases) {
        // The centres differ in z alone, so the whole push must lie on that axis, and toward -z
        // for a.
        const D3DVECTOR a{3, -5, 2}, b{3, -5, 2 + c.distance};
        const D3DVECTOR push = CFishAI::Separation(a, 4, b, 4);
        EXPECT_NEAR(Magnitude(push), c.push, kEps) << "distance " << c.distance;
        if (c.push > 0) {
            EXPECT_NEAR(push.z, -c.push, kEps) << "pushed away from b";
            EXPECT_EQ(push.x, 0);
        }
    }
    // Two centres in one place have no direction: no push rather than NaN.
    const D3DVECTOR same = CFishAI::Separation({1, 2, 3}, 4, {1, 2, 3}, 4);
    EXPECT_EQ(same, (D3DVECTOR{0, 0, 0}));
}

TEST(FishAIForces, AttractionByFalloffAndDistance) {
    const D3DVECTOR lure{0, -10, 0};
    struct Case {
        int falloff;
        float strength, distance, pull; // pull > 0: toward the lure
    } cases[] = {
        {1, -5, 10, 0.0625f},                    // 0.1 * 5 / (10 - 2)
        {0, -5, 10, 0.5f},  {0, -5, 50, 0.5f},   // constant up to and including maxDistance
        {0, -5, 51, 0},     {0, -5, 2, 0},       // beyond the range; exactly at minDistance
        {1, -5, 2, 0},      {2, -5, 2, 0},
        {2, -5, 11, 0.5f / 3},                   // 0.1 * 5 / sqrt(9)
        {0, 5, 10, -0.5f},                       // positive strength pushes away
        {3, -5, 10, 0},     {-1, -5, 10, 0},     // unknown falloff
        {0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        CFishAI::fish f;
        // The fish stands on the +x side of the lure, so a pull toward the lure is a negative x
        // force. This is why the expected value is -pull.
        f.position = lure + D3DVECTOR{c.distance, 0, 0};
        const CFishAI::attraction a{c.strength, 2, 50, c.falloff};
        const D3DVECTOR force = CFishAI::AttractionForce(f, a, lure);
        EXPECT_NEAR(force.x, -c.pull, kEps) << "falloff " << c.falloff << " at " << c.distance;
        EXPECT_EQ(force.y, 0);
        EXPECT_EQ(force.z, 0);
    }
}

TEST_F(FishAITest, ALureEventPullsAFishAndTheForceIsLimitedToLengthOne) {
    auto table = Table(2); // t0 fish, t1 lure
    // A type's reactions are indexed by the type reacted to: this is how type 0 answers type 1.
    table.types[0].type.attractions[1] = {-5, 2, 50, 1};
    Load(ai, table);
    CFishAI::fish& near = AddFish(ai, 0, kFar);
    CFishAI::fish& far = AddFish(ai, 0, kFar + D3DVECTOR{0, 0, 60});
    // The lure is 10 units from the near fish, so the pull is 0.1 * 5 / (10 - 2) = 0.0625. The far
    // fish is about 60.8 units away, past the limit of 50.
    ai.AddEvent(1, kFar.x + 10, kFar.y, kFar.z, 150);
    Record();
    ai.Update();
    EXPECT_NEAR(ForceOn(near).x, 0.0625f, kEps);
    EXPECT_EQ(ForceOn(far), (D3DVECTOR{0, 0, 0})) << "beyond maxDistance";

    // Just beyond minDistance the inverse falloff is huge; the step limits it to length 1.
    near.position = {kFar.x + 10 - 2.001f, kFar.y, kFar.z};
    far.position = {kFar.x + 10 - 2, kFar.y, kFar.z + 60}; // out of range again
    calls.clear();
    ai.Update();
    // Here 0.1 * 5 / 0.001 would be about 500 before the limit.
    EXPECT_NEAR(ForceOn(near).x, 1, kEps);

    // Exactly at minDistance (and no other fish near): nothing.
    near.position = {kFar.x + 8, kFar.y, kFar.z};
    calls.clear();
    ai.Update();
    EXPECT_EQ(ForceOn(near), (D3DVECTOR{0, 0, 0}));
}

TEST_F(FishAITest, TwoCloseFishPushEachOtherApartThroughTheStep) {
    Load(ai, Table(1)); // no reactions at all: only separation keeps them apart
    CFishAI::fish& a = AddFish(ai, 0, kFar, 1);
    CFishAI::fish& b = AddFish(ai, 0, kFar + D3DVECTOR{4, 0, 0}, 1);
    CFishAI::fish& c = AddFish(ai, 0, kFar + D3DVECTOR{0, 0, 40}, 1);
    Record();
    // The fish are 4 apart with spheres of radius 4, so k = 4 - 4/2 = 2 is cut to 0.5. The third
    // fish, 40 away, touches neither sphere.
    ai.Update();
    // A push of 2 each, normalised to 1.
    EXPECT_NEAR(ForceOn(a).x, -1, kEps);
    EXPECT_NEAR(ForceOn(b).x, 1, kEps);
    EXPECT_EQ(ForceOn(c), (D3DVECTOR{0, 0, 0}));
}

TEST_F(FishAITest, TheSurfacePushesAFishDownByAtLeastOne) {
    // A constant pull of 0.5 along +x from a lure makes the vertical part visible after the
    // normalisation: the ratio y/x is the push divided by 0.5.
    auto table = Table(2);
    table.types[0].type.attractions[1] = {-5, 0, 50, 0};
    Load(ai, table);
    struct Case {
        // The push is how far y + radius rises above the ceiling, but at least 1 once it does. A
        // fish at -3 with radius 5 reaches 2 above it and gets -2; one at -0.99 with radius 1
        // reaches only 0.01 above and still gets -1.
        float y, radius, push;
    } cases[] = {{-0.5f, 1, -1}, {-3, 5, -2}, {-0.99f, 1, -1}, {-1.5f, 1, 0}, {-20, 5, 0}};
    Record();
    for (const Case& c : cases) {
        ai.Reset();
        Load(ai, table);
        ai.SetCeiling(0);
        CFishAI::fish& f = AddFish(ai, 0, {100, c.y, 0}, c.radius);
        ai.AddEvent(1, 110, c.y, 0, 150);
        calls.clear();
        ai.Update();
        const D3DVECTOR F = ForceOn(f);
        // Limiting the length scales x and y alike, so their ratio survives it: a push of -2
        // beside a pull of 0.5 gives -4 whatever the final length.
        EXPECT_NEAR(F.y / F.x, c.push / 0.5f, 1e-4f) << "y " << c.y << " radius " << c.radius;
    }
    // The ceiling moves the rule with it.
    ai.Reset();
    Load(ai, table);
    ai.SetCeiling(-10);
    CFishAI::fish& f = AddFish(ai, 0, {100, -10.5f, 0}, 1);
    calls.clear();
    ai.Update();
    // The top of the fish is at -9.5, half a unit above the lowered ceiling, so the minimum push
    // of 1 applies. No lure was added this time, so the force is purely vertical.
    EXPECT_NEAR(ForceOn(f).y, -1, kEps);
}

TEST_F(FishAITest, TheAnchorAttractsThroughTypeZeroAndKeepsFishAway) {
    auto table = Table(2);
    // The anchor takes part as a point of type 0 at the origin, so a reaction to type 0 is enough
    // to be drawn to it without any event.
    table.types[1].type.attractions[0] = {-5, 0, 1000, 0}; // t1 is drawn to the anchor's type
    Load(ai, table);
    EXPECT_EQ(ai.GetAnchor().direction, (D3DVECTOR{0, -1, 0}));
    EXPECT_EQ(ai.GetAnchor().position, (D3DVECTOR{0, 0, 0}));
    CFishAI::fish& drawn = AddFish(ai, 1, {100, -20, 0});
    CFishAI::fish& close = AddFish(ai, 1, {0, -20, 0}); // inside the anchor's 30 units
    Record();
    ai.Update();
    const D3DVECTOR toward = ForceOn(drawn);
    EXPECT_NEAR(Magnitude(toward), 0.5f, kEps);
    // The distance is sqrt(10400), about 101.98, so the x share of the 0.5 pull is about -0.49.
    EXPECT_NEAR(toward.x, -0.5f * 100 / std::sqrt(100.0f * 100 + 20 * 20), kEps);
    // The fish is 20 units straight below the anchor. Its reaction would pull it up by 0.5, yet
    // the result must still be a full unit downward.
    EXPECT_NEAR(ForceOn(close).y, -1, kEps) << "pushed straight away from the origin";
}

TEST_F(FishAITest, AnEventOfLifetime150IsGoneAtThe150thUpdate) {
    auto table = Table(2);
    table.types[0].type.attractions[1] = {-5, 0, 50, 0};
    table.points = {{1, {500, 0, 500}, 0}, {1, {600, 0, 600}, 0}}; // fixed points, far away
    Load(ai, table);
    CFishAI::fish& f = AddFish(ai, 0, kFar);
    ai.AddEvent(1, kFar.x + 10, kFar.y, kFar.z, 150);
    ASSERT_EQ(ai.GetPoints().size(), 3u);
    // Points from the file have lifetime 0 and the event brings its own, in the same order as the
    // points.
    EXPECT_EQ(ai.GetLifetimes(), (std::vector<int32_t>{0, 0, 150}));
    Record();
    for (int update = 1; update <= 149; ++update) {
        calls.clear();
        ai.Update();
        ASSERT_NEAR(ForceOn(f).x, 0.5f, kEps) << "update " << update;
    }
    EXPECT_EQ(ai.GetPoints().size(), 3u);
    calls.clear();
    ai.Update();
    // The event is already gone when the forces of the 150th step are worked out, so it acts for
    // exactly 149 updates.
    EXPECT_EQ(ForceOn(f), (D3DVECTOR{0, 0, 0}));
    ASSERT_EQ(ai.GetPoints().size(), 2u) << "the fixed points stay";
    EXPECT_EQ(ai.GetPoints()[1].position.x, 600);
    // Every lifetime drops by one per update and a point goes when its count reaches 0. Fixed
    // points start at 0 and move straight to -1, so they pass below that mark and stay.
    EXPECT_EQ(ai.GetLifetimes(), (std::vector<int32_t>{-150, -150}));
}

TEST_F(FishAITest, EventsTakeTheTypesExtraAndUnknownTypesAddNothing) {
    auto table = Table(2);
    table.types[1].type.extra = 2.5f;
    Load(ai, table);
    ai.AddEvent(1, 1, 2, 3, 10);
    // The value -1 is also what FindInteract returns for an unknown name, so its result can be
    // passed on to AddEvent unchecked.
    ai.AddEvent(-1, 1, 2, 3, 10); // a lure the file does not define
    ai.AddEvent(2, 1, 2, 3, 10);
    ASSERT_EQ(ai.GetPoints().size(), 1u);
    EXPECT_EQ(ai.GetPoints()[0].extra, 2.5f);
    EXPECT_EQ(ai.GetPoints()[0].position, (D3DVECTOR{1, 2, 3}));
    // The type is named "t1", so the lookup ignores case.
    EXPECT_EQ(ai.FindInteract("T1"), 1);
    EXPECT_EQ(ai.FindInteract("croaking"), -1);
}

TEST_F(FishAITest, RecordsAreProcessedFromLastToFirst) {
    Load(ai, Table(1));
    CFishAI::fish& first = AddFish(ai, 0, kFar);
    CFishAI::fish& second = AddFish(ai, 0, kFar + D3DVECTOR{0, 0, 50});
    CFishAI::fish& third = AddFish(ai, 0, kFar + D3DVECTOR{0, 0, 100});
    Record();
    ai.Update();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, &third);
    EXPECT_EQ(calls[1].first, &second);
    EXPECT_EQ(calls[2].first, &first);
}

TEST_F(FishAITest, EveryFishSeesThePositionsFromTheStartOfTheStep) {
    Load(ai, Table(1));
    CFishAI::fish& a = AddFish(ai, 0, kFar, 1);
    CFishAI::fish& b = AddFish(ai, 0, kFar + D3DVECTOR{4, 0, 0}, 1);
    // The first callback (for b) moves b far away; a must still feel b where it was.
    ai.SetUpdateCallback([&](CFishAI::fish* f, const D3DVECTOR& force) {
        calls.push_back({f, force});
        if (f == &b) b.position = {-500, -20, 0};
    });
    ai.Update();
    EXPECT_NEAR(ForceOn(a).x, -1, kEps);
}

TEST_F(FishAITest, SpeedBlendsTheForceIntoTheHeading) {
    auto table = Table(2);
    table.types[0].type.attractions[1] = {-5, 0, 50, 0};
    Load(ai, table);
    CFishAI::fish& f = AddFish(ai, 0, kFar, 0, 1);
    ai.AddEvent(1, kFar.x, kFar.y, kFar.z + 10, 100); // a pull of 0.5 along +z
    Record();
    ai.Update();
    // The new velocity is heading times speed plus force: (1, 0, 0) + (0, 0, 0.5) has length
    // sqrt(1.25), about 1.118. That length becomes the speed and the unit vector the heading.
    EXPECT_NEAR(f.speed, std::sqrt(1.25f), kEps);
    EXPECT_NEAR(f.direction.x, 1 / std::sqrt(1.25f), kEps);
    EXPECT_NEAR(f.direction.z, 0.5f / std::sqrt(1.25f), kEps);
    EXPECT_EQ(f.position, kFar) << "with a callback the controller does not move the fish";
}

TEST_F(FishAITest, WithoutACallbackTheRecordMovesItselfAtAClampedSpeed) {
    Load(ai, Table(1));
    struct Case {
        float speed, target, after;
    } cases[] = {
        {10, 2, 3 * 0.99f},   // clamped to 1.5 target, then slowed
        {0.5f, 2, 1 * 1.01f}, // clamped to 0.5 target, then sped up
        {2, 2, 2},            // within 10 per cent: unchanged
        {2.1f, 2, 2.1f},
    };
    for (const Case& c : cases) {
        ai.Reset();
        Load(ai, Table(1));
        CFishAI::fish& f = AddFish(ai, 0, kFar, 0, c.speed);
        f.targetSpeed = c.target;
        // The heading has a y part on purpose, so that the unchanged height checked below means
        // the climb was ignored and not merely absent.
        f.direction = Normalize(D3DVECTOR{3, 1, 4});
        const D3DVECTOR dir = f.direction;
        ai.Update();
        // Speed 10 is first cut to 1.5 * 2 = 3 and then loses one per cent, giving 2.97. The fish
        // then moves a tenth of that along x and z.
        EXPECT_NEAR(f.speed, c.after, kEps) << "speed " << c.speed;
        EXPECT_NEAR(f.position.x, kFar.x + dir.x * c.after * 0.1f, kEps);
        EXPECT_NEAR(f.position.z, kFar.z + dir.z * c.after * 0.1f, kEps);
        EXPECT_EQ(f.position.y, kFar.y) << "height unchanged";
    }
}

TEST(FishAISpawn, SchoolsCallTheCallbackPerRecordAroundOneStart) {
    CFishAI ai;
    auto table = Table(3);
    table.types[1].type.schoolSize = 4;
    table.types[1].type.speed = 2.5f;
    table.types[1].type.extra = 7;
    table.types[2].type.schoolSize = -3; // counts as one
    Load(ai, table);

    int info = 42;
    std::vector<CFishAI::fish*> spawned;
    // A stand-alone address serves as the owner; the test only compares it and never uses it as a
    // fish.
    auto* const owner = reinterpret_cast<CAnimatingFish*>(&info);
    ai.SetSpawnCallback([&](void* pInfo, CFishAI::fish* rec) {
        EXPECT_EQ(pInfo, &info);
        EXPECT_EQ(rec->owner, nullptr);
        spawned.push_back(rec);
        return owner;
    });
    // A fixed seed makes the random start, heading and spacing repeat on every run.
    crt::srand(99);
    ai.SpawnSchool(1, &info);
    ai.SpawnSchool(3, &info);  // outside the table
    ai.SpawnSchool(-1, &info);
    ai.SpawnSchool(2, &info);
    // Four records from type 1 and one from type 2; the two numbers outside the table add none.
    ASSERT_EQ(ai.GetFishCount(), 5);
    ASSERT_EQ(spawned.size(), 5u);
    const CFishAI::fish& lead = ai.GetFish(0);
    EXPECT_GE(lead.position.x, -100);
    EXPECT_LE(lead.position.x, 100);
    EXPECT_GE(lead.position.z, -100);
    EXPECT_LE(lead.position.z, 100);
    for (int i = 0; i < 4; ++i) {
        const CFishAI::fish& f = ai.GetFish(i);
        EXPECT_EQ(spawned[i], &f);
        EXPECT_EQ(f.owner, owner);
        EXPECT_EQ(f.type, 1);
        EXPECT_EQ(f.position.y, -12);
        // The allowed spread grows by 10 per record, so the fourth fish may be up to 30 from the
        // first on each axis.
        EXPECT_LE(std::abs(f.position.x - lead.position.x), 10.0f * i + kEps);
        EXPECT_LE(std::abs(f.position.z - lead.position.z), 10.0f * i + kEps);
        EXPECT_EQ(f.direction, lead.direction) << "one heading per school";
        EXPECT_NEAR(Magnitude(f.direction), 1, kEps);
        EXPECT_EQ(f.direction.z, 0);
        EXPECT_EQ(f.speed, 2.5f);
        EXPECT_EQ(f.targetSpeed, 2.5f);
        EXPECT_EQ(f.extra, 7);
        EXPECT_EQ(f.radius, 0);
    }
    // The upper bounds above would also accept a school stacked on one spot; this rules that out.
    EXPECT_NE(ai.GetFish(1).position.x, lead.position.x);
    EXPECT_EQ(ai.GetFish(4).type, 2);
}

TEST(FishAISpawn, RecordsKeepTheirAddressesAsTheArrayGrowsInStepsOf100) {
    CFishAI ai;
    auto table = Table(1);
    table.types[0].type.schoolSize = 150;
    Load(ai, table);
    std::vector<CFishAI::fish*> spawned;
    // The pointers are handed out while the array is still growing. A null owner is accepted and
    // the record is kept.
    ai.SetSpawnCallback([&](void*, CFishAI::fish* rec) -> CAnimatingFish* {
        spawned.push_back(rec);
        return nullptr;
    });
    EXPECT_EQ(ai.GetFishCapacity(), 0);
    ai.SpawnSchool(0, nullptr);
    ASSERT_EQ(ai.GetFishCount(), 150);
    EXPECT_EQ(ai.GetFishCapacity(), 200);
    for (int i = 0; i < 150; ++i) ASSERT_EQ(spawned[i], &ai.GetFish(i)) << "record " << i;
    ai.Reset();
    EXPECT_EQ(ai.GetFishCount(), 0);
    EXPECT_TRUE(ai.GetInteracts().empty());
}

TEST(FishAIWeights, RandomWeightAndRange) {
    CFishAI ai;
    auto table = Table(2);
    table.types[0].type.minWeight = table.types[0].type.maxWeight = 5;
    table.types[1].type.minWeight = 2;
    table.types[1].type.maxWeight = 10;
    Load(ai, table);
    // Equal limits give 0, not the shared value of 5.
    EXPECT_EQ(ai.RandomWeight(0), 0.0f);
    crt::srand(1234);
    // Draws the number that RandomWeight will use; seeding again replays it. A draw of 0 gives the
    // minimum 2 and 32767 gives the maximum 10.
    const int r = crt::rand();
    crt::srand(1234);
    EXPECT_NEAR(ai.RandomWeight(1), 2 + r * 8.0f / 32767, 1e-4f);
    for (int i = 0; i < 200; ++i) {
        const float w = ai.RandomWeight(1);
        ASSERT_GE(w, 2);
        ASSERT_LE(w, 10);
    }
    float lo = -1, hi = -1;
    ai.GetWeightRange(1, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 10);
}

TEST(FishAISingleton, RegistersWhileItLives) {
    // This holds only if no other controller is alive in the process, so a test must not leave one
    // behind.
    EXPECT_FALSE(GlobalPtr<CFishAI>::Exists());
    {
        CFishAI ai;
        EXPECT_EQ(GlobalPtr<CFishAI>::Get(), &ai);
        EXPECT_EQ(ai.GetCeiling(), 0);
    }
    EXPECT_THROW(GlobalPtr<CFishAI>::Get(), GlobalPtr<CFishAI>::error);
}
