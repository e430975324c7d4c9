// A whole dive at a generated location, without menus: the level loaded from the content
// generator's files, a dive from the surface, a game fish hunted, speared, followed and landed.
#include "content/test_world_support.h"

#include "app/GameState.h"
#include "device/DirectSound.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Crt.h"
#include "play/Diver.h"
#include "scene/Math3D.h"
#include "world/FishAI.h"
#include "world/GameFish.h"
#include "world/Level.h"
#include "world/Predator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Turns and pitches the diver a little toward the target, as the dive input would: its spear
// (along the diver's -z) then points from `from` at the target.
void SteerToward(CDiver* d, const D3DVECTOR& from, const D3DVECTOR& target) {
    const D3DVECTOR v = target - from;
    const double yaw = std::atan2(v.x, -v.z);
    const double pitch = std::clamp(std::asin(-double(v.y) / Magnitude(v)), -1.2, 1.2);
    d->Turn(-std::clamp(Wrap(yaw - d->GetDiverYaw()), -0.08, 0.08));
    d->Pitch(-std::clamp(pitch - d->GetDiverPitch(), -0.05, 0.05));
}

struct Dive {
    testutil::TempDir root;
    testutil::TempDir config;
    std::unique_ptr<worldtest::Game> game;
    std::unique_ptr<CDirectSound> sound;
    std::unique_ptr<CLevel> level;
    CDiver* diver = nullptr;

    Dive() {
        worldtest::MakeWorld(root.path());
        game = std::make_unique<worldtest::Game>(root.path());
        sound = std::make_unique<CDirectSound>();
        g_profile = diverProfile{}; // male, skill 0: the breath factor 4
        g_nLocation = 0;            // Catalina Island
        g_nTargetSpecies[0] = g_nTargetSpecies[1] = g_nTargetSpecies[2] = 0;
        g_bDebugLoad = 0;
        BuildSuitTextures();
        InstallDiverHooks();
        crt::srand(11);
        level = std::make_unique<CLevel>();
        level->Load("terrain\\Cali_level");
        diver = GlobalPtr<CDiver>::Get();
    }
    ~Dive() {
        level.reset();
        SetDiverFactory(nullptr);
        CGameMusic::SetDiverLookup(nullptr);
        CModel::ClearTextureSubstitutions();
    }
    D3DVECTOR SpearPoint() const { return diver->GetSpearFrame()->GetWorldPosition(); }
};

} // namespace

TEST(Dive, FromTheSurfaceToALandedFish) {
    Dive dive;
    CDiver* d = dive.diver;
    ASSERT_NE(d->GetFrame(), nullptr);
    ASSERT_NE(d->GetSpearFrame(), nullptr);

    // At the surface: idle, snorkel out, full of air; the band stretched four times.
    for (int i = 0; i < 3; ++i) dive.level->Update();
    EXPECT_LT(d->GetDepth(), 0.0f);
    EXPECT_EQ(d->GetState(), CDiver::STATE_IDLE);
    EXPECT_FLOAT_EQ(d->GetOxygen(), 1.0f);
    for (int i = 0; i < 4; ++i) d->LoadSpear();
    EXPECT_NEAR(d->GetTension(), 2.8561f, 1e-4);
    EXPECT_EQ(d->GetState(), CDiver::STATE_LOAD);
    for (int i = 0; i < 10 && d->GetState() != CDiver::STATE_IDLE; ++i) dive.level->Update();
    EXPECT_EQ(d->GetState(), CDiver::STATE_IDLE);

    // The nearest game fish is the quarry.
    CGameFish* fish = nullptr;
    for (CSeaCreatures* c : dive.level->GetCreatures())
        if (auto* g = dynamic_cast<CGameFish*>(c))
            if (!fish || SquareMagnitude(g->GetPosition() - d->GetPosition()) <
                             SquareMagnitude(fish->GetPosition() - d->GetPosition()))
                fish = g;
    ASSERT_NE(fish, nullptr);
    const int species = FindSpecies(fish->GetName());
    EXPECT_NE(std::find(g_nTargetSpecies, g_nTargetSpecies + 3, species), g_nTargetSpecies + 3) << fish->GetName();

    // The sharks are sent far off, so that none takes this fish wherever the seed put them (a
    // predator taking the catch is tested on its own).
    for (CSeaCreatures* c : dive.level->GetCreatures())
        if (auto* shark = dynamic_cast<CPredator*>(c)) {
            const D3DVECTOR p = d->GetPosition();
            shark->SetPosition(p.x + 190, -40, p.z);
            if (shark->GetAIRecord()) shark->GetAIRecord()->position = shark->GetPosition();
        }

    // Dive from the surface in the first-person view, swim at the fish and fire from 20-25 units.
    dive.level->ToggleView();
    d->SurfaceDive();
    EXPECT_EQ(d->GetState(), CDiver::STATE_SURFACE_DIVE);
    float lastOxygen = d->GetOxygen(), maxDepth = 0;
    int underwater = 0;
    bool fired = false;
    auto step = [&] {
        dive.level->Update();
        EXPECT_EQ(d->GetState(), CDiver::STATE_SURFACE_DIVE);
        EXPECT_FALSE(d->IsBlackout());
        if (d->GetDepth() > 0) {
            ++underwater;
            EXPECT_LT(d->GetOxygen(), lastOxygen);
        }
        lastOxygen = d->GetOxygen();
        maxDepth = std::max(maxDepth, d->GetDepth());
    };
    for (int i = 0; i < 3000 && !fired; ++i) {
        SteerToward(d, dive.SpearPoint(), fish->GetPosition());
        const float distance = Magnitude(fish->GetPosition() - dive.SpearPoint());
        if (distance > 30) d->Thrust(0.6);
        if (distance < 34 && distance > 26 && d->TargetUnderCrosshair() == fish) {
            d->Fire();
            fired = true;
        }
        step();
    }
    ASSERT_TRUE(fired);
    EXPECT_GT(d->GetDepth(), 0.0f);
    EXPECT_FALSE(d->IsSpearLoaded());

    // The spear flies into the fish.
    for (int i = 0; i < 40 && !d->IsSpearStuck(); ++i) step();
    ASSERT_TRUE(d->IsSpearStuck());
    ASSERT_EQ(d->GetSpearedFish(), fish);
    EXPECT_TRUE(fish->IsHooked());
    EXPECT_FALSE(d->IsCatchLanded());
    const float weight = fish->GetWeight();
    float lo = 0, hi = 0;
    GlobalPtr<CFishAI>::Get()->GetWeightRange(fish->GetSpecies(), lo, hi);
    EXPECT_GE(weight, lo);
    EXPECT_LE(weight, hi);
    // On the spear it carries the "dead fish" type that draws the sharks.
    ASSERT_GE(dive.level->GetDeadFishType(), 0);
    step();
    if (!d->IsCatchLanded()) {
        EXPECT_EQ(fish->GetAIRecord()->type, dive.level->GetDeadFishType());
    }

    // Follow it down until it is within reach: landed before it is exhausted.
    int fight = 0;
    while (d->GetSpearedFish() == fish && fight < 600) {
        SteerToward(d, d->GetPosition(), fish->GetPosition());
        d->Thrust(0.6);
        step();
        ++fight;
    }
    ASSERT_TRUE(d->IsCatchLanded()) << "after " << fight << " steps, taken " << d->IsTakenByPredator() << " lost " << d->IsFishLost() << " hooked " << fish->IsHooked();
    EXPECT_FALSE(d->IsFishLost());
    EXPECT_EQ(d->GetCatch(), fish);
    EXPECT_FLOAT_EQ(d->GetCatchWeight(), weight);
    EXPECT_FALSE(fish->IsHooked()); // let go of and back in the water

    // What the pier records of it: its species, and the points of its weight against the
    // species' typical weight.
    EXPECT_EQ(FindSpecies(d->GetCatch()->GetName()), species);
    const recordEntry entry = MakeRecord(species, static_cast<int32_t>(weight));
    EXPECT_EQ(entry.nSpecies, species);
    const speciesInfo* row = std::find_if(g_species, g_species + kSpeciesRows,
                                          [&](const speciesInfo& r) { return r.nRecordId == species; });
    ASSERT_NE(row, g_species + kSpeciesRows);
    EXPECT_EQ(entry.nPoints, static_cast<int32_t>(weight) * 1000 / row->nTypicalWeight);
    EXPECT_GT(entry.nPoints, 0);

    // Oxygen went down only under water, never near a blackout; the clock counted every step.
    EXPECT_GT(underwater, 20);
    EXPECT_LT(d->GetOxygen(), 1.0f);
    EXPECT_GT(d->GetOxygen(), 0.03f);
    EXPECT_EQ(d->GetDiveClock(), underwater * 60);
    EXPECT_GT(maxDepth, 5.0f);
    const float used = 1.0f - d->GetOxygen();
    EXPECT_GT(used, underwater * 60.0f / 240000); // more than at rest: it swam
    EXPECT_LT(used, underwater * (60.0f / 120000 * 1.0f + 60.0f / 240000) + 1e-4f);

    // The next step lets go of the catch entirely.
    dive.level->Update();
    EXPECT_FALSE(d->IsCatchLanded());
    EXPECT_EQ(d->GetCatch(), nullptr);
}
