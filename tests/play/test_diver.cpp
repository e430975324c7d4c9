#include "play/DiverFixture.h"

#include "world/FishAI.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace divertest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The world height of a model vertex of the diver as drawn now.
float VertexY(CDiver* d, int vertex) {
    std::vector<D3DVECTOR> v;
    d->GetModel()->Prepare();
    d->GetModel()->GetVertices(vertex, 1, v);
    return TransformPoint(v.at(0), d->GetFrame()->GetWorldMatrix()).y;
}

} // namespace

TEST(Diver, ReadScriptFillsTheStatesTheSpearAndTheSnorkel) {
    DiverScene s;
    CDiver* d = s.diver;
    ASSERT_EQ(GlobalPtr<ILevelDiver>::Get(), d);
    // Frame runs: the last run of names containing the prefix, compared in lower case.
    struct {
        int state, first, last;
        float rate;
    } runs[] = {{CDiver::STATE_MAPPING, 0, 1, 0.5f},      {CDiver::STATE_SWIMMING, 5, 8, 0.25f},
                {CDiver::STATE_SWIMMING_TO_IDLE, 9, 10, 0.5f}, {CDiver::STATE_IDLE, 15, 16, 0.2f},
                {CDiver::STATE_LOAD, 11, 12, 0.5f},        {CDiver::STATE_BLACKOUT, 13, 14, 1.0f / 3}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.state);
        const CDiver::animEntry& e = d->GetAnimEntry(r.state);
        EXPECT_EQ(e.first, r.first);
        EXPECT_EQ(e.last, r.last);
        EXPECT_FLOAT_EQ(e.anim.rate, r.rate);
        EXPECT_FLOAT_EQ(e.anim.time, 0.01f);
        // The box of the frames from the first up to, not including, the last: frame f is moved
        // by 0.01 f along x; the snorkel tops the body at 1.0.
        EXPECT_NEAR(e.anim.box[0], -0.4f + 0.01f * r.first, 1e-5);
        EXPECT_NEAR(e.anim.box[3], 0.4f + 0.01f * (r.last - 1), 1e-5);
        EXPECT_NEAR(e.anim.box[1], -0.4f, 1e-5);
        EXPECT_NEAR(e.anim.box[4], 1.0f, 1e-5);
    }
    // No key fills the surface dive; the unknown key changed nothing.
    EXPECT_EQ(d->GetAnimEntry(CDiver::STATE_SURFACE_DIVE).last, 0);
    EXPECT_FLOAT_EQ(d->GetAnimEntry(CDiver::STATE_SURFACE_DIVE).anim.rate, 1.0f);

    // The spear rests hidden and loaded on the diver's frame; the eye is its rest point.
    ASSERT_NE(d->GetSpearFrame(), nullptr);
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), d->GetFrame());
    EXPECT_FALSE(d->GetSpearFrame()->IsVisible());
    EXPECT_TRUE(d->IsSpearLoaded());
    EXPECT_FALSE(d->IsSpearStuck());
    const D3DVECTOR eye = d->GetEyePoint();
    EXPECT_FLOAT_EQ(eye.x, 0.3f);
    EXPECT_FLOAT_EQ(eye.y, 0.2f);
    EXPECT_FLOAT_EQ(eye.z, -1.2f);
    const D3DVECTOR rest = d->GetSpearFrame()->GetPosition();
    EXPECT_NEAR(rest.z, -1.2f, 1e-5);

    // The snorkel's ends, found among the faces of its texture; the model is not re-centred.
    const ModelData model = DiverModel();
    EXPECT_FLOAT_EQ(model.vertices[static_cast<size_t>(d->GetSnorkelTop())].y, 1.0f);
    EXPECT_FLOAT_EQ(model.vertices[static_cast<size_t>(d->GetSnorkelBottom())].y, 0.4f);
    EXPECT_GE(d->GetSnorkelBottom(), 8);
    EXPECT_EQ(d->GetModel()->GetOffset(), (D3DVECTOR{0, 0, 0}));

    // It starts idle, playing the IDLE entry; the level gave it the factor of skill 0.
    EXPECT_EQ(d->GetState(), CDiver::STATE_IDLE);
    EXPECT_FLOAT_EQ(d->GetAnimState().rate, 0.2f);
    EXPECT_FLOAT_EQ(d->GetBreathExertion(), 120.0f);
    EXPECT_FLOAT_EQ(d->GetBreathRest(), 240.0f);
}

TEST(Diver, BadScriptLinesAreSkipped) {
    struct {
        const char* script;
        bool spear;
        const char* message;
    } cases[] = {
        {"[diver]\nIDLE, \"tread\", 4\nWEAPON, \"spear\", 1.0, 0, 0, 0.3\n", false, "weapon line"},
        {"[diver]\nIDLE, \"tread\", 4\nWEAPON, \"no such spear\", 1.0, 0, 0, 0, 0, 0\n", false, "no such spear"},
        {"[diver]\nIDLE, tread, 4\nSWIMMING, \"nothing like it\", 3\nWEAPON, \"spear\", 1, 0, 0, 0, 0, 0\n", true,
         "nothing like it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        testing::internal::CaptureStderr();
        DiverScene s(c.script);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(s.diver->GetSpearFrame() != nullptr, c.spear);
        EXPECT_EQ(s.diver->IsSpearLoaded(), c.spear);
        EXPECT_EQ(s.diver->GetState(), CDiver::STATE_IDLE);
        // Without a spear the trigger clicks and loading does not make one.
        s.Steps(2);
        s.diver->LoadSpear();
        s.diver->Fire();
        EXPECT_EQ(s.diver->GetLastSound(), c.spear ? CLevel::SOUND_SPEAR_FIRING : CLevel::SOUND_NULL_SHOT);
    }
}

TEST(Diver, FloatsAtTheSurfaceAndRecoversItsBreath) {
    DiverScene s;
    CDiver* d = s.diver;
    d->SetOxygen(0.5f);
    s.Steps(3);
    // Where the level puts it, idle at the surface with the snorkel out, it stays.
    EXPECT_FLOAT_EQ(d->GetPosition().y, 0.0f);
    EXPECT_NEAR(d->GetDepth(), -1.0f, 1e-4);
    EXPECT_NEAR(d->GetOxygen(), 0.5f + 3 * 0.012f, 1e-5);
    EXPECT_EQ(d->GetDiveClock(), 0);
    s.Steps(50);
    EXPECT_FLOAT_EQ(d->GetOxygen(), 1.0f);
    // Dropped from above, the snorkel's lower end is held 0.6 above the water when idle...
    s.PlaceAt(2.0f);
    EXPECT_NEAR(VertexY(d, d->GetSnorkelBottom()), 0.6f, 1e-4);
    EXPECT_NEAR(d->GetDepth(), -1.2f, 1e-4);
    // ... and 0.2 in any other state.
    d->Thrust(0.05);
    s.PlaceAt(2.0f);
    ASSERT_EQ(d->GetState(), CDiver::STATE_SWIMMING);
    EXPECT_NEAR(VertexY(d, d->GetSnorkelBottom()), 0.2f, 1e-4);

    // Under water the clock runs 60 ms a step; deeper than its height it stays where it is.
    s.PlaceAt(-20);
    s.Steps(9);
    EXPECT_EQ(d->GetDiveClock(), 600);
    EXPECT_NEAR(d->GetPosition().y, -20.0f, 1e-5);
    EXPECT_NEAR(d->GetDepth(), 19.0f, 1e-4);

    // Just under the surface it rises 1/150 a step.
    s.PlaceAt(-1.0f);
    const float y = d->GetPosition().y;
    s.Steps(3);
    EXPECT_NEAR(d->GetPosition().y - y, 3.0f / 150, 1e-5);

    // It never sinks into the bed (40 down): its box stays above it.
    s.PlaceAt(-39.5f);
    EXPECT_NEAR(d->GetPosition().y, -40.0f + 1.4f, 1e-4);
}

TEST(Diver, OxygenAtRestLastsSixtySecondsTimesTheFactor) {
    for (auto [factor, steps] : {std::pair{4.0f, 4000}, std::pair{2.0f, 2000}}) {
        SCOPED_TRACE(factor);
        DiverScene s;
        s.diver->SetDifficulty(factor);
        s.PlaceAt(-20); // one step under water
        s.Steps(steps - 2);
        EXPECT_GT(s.diver->GetOxygen(), 0.0001f);
        s.Steps(1);
        EXPECT_LT(s.diver->GetOxygen(), 0.0001f);
        s.Steps(5);
        EXPECT_EQ(s.diver->GetOxygen(), 0.0f);
        EXPECT_EQ(s.diver->GetDiveClock(), (steps + 5) * 60);
    }
}

TEST(Diver, SwimmingBackwardsCostsWhatTwiceTheSpeedForwardsCosts) {
    DiverScene s;
    auto used = [&](double thrust) {
        s.diver->SetCruiseSpeed(0); // stops the diver
        s.PlaceAt(-20);
        s.diver->SetOxygen(1.0f);
        s.diver->Thrust(thrust);
        s.diver->Update();
        return 1.0f - s.diver->GetOxygen();
    };
    EXPECT_NEAR(used(-0.3), used(0.6), 1e-7);
    EXPECT_NEAR(used(-0.15), used(0.3), 1e-7);
    EXPECT_LT(used(0.3) + 0.0002f, used(0.6));
    // The speed is limited to -0.3 .. 0.6; the exertion shown is the same both ways.
    s.PlaceAt(-20);
    s.diver->Thrust(-5);
    EXPECT_DOUBLE_EQ(s.diver->GetSpeed(), -0.3);
    EXPECT_DOUBLE_EQ(s.diver->GetExertion(), 1.0);
    s.diver->Thrust(5);
    EXPECT_DOUBLE_EQ(s.diver->GetSpeed(), 0.6);
    EXPECT_DOUBLE_EQ(s.diver->GetExertion(), 1.0);
}

TEST(Diver, LoadingAndStretchingTheBand) {
    DiverScene s;
    CDiver* d = s.diver;
    s.Steps(2); // at the surface
    // Four stretches with a sound each; the fifth holds at 2.86 without one.
    const float tensions[] = {1.3f, 1.69f, 2.197f, 2.8561f, 2.86f, 2.86f};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int sounds = d->GetSoundCount();
        d->LoadSpear();
        EXPECT_NEAR(d->GetTension(), tensions[i], 1e-5);
        EXPECT_EQ(d->GetSoundCount() - sounds, i < 4 ? 1 : 0);
        if (i < 4) {
            EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_BAND_STRETCH_2);
        }
    }
    EXPECT_EQ(d->GetState(), CDiver::STATE_LOAD);
    // The load animation hands back to idle.
    s.Steps(6);
    EXPECT_EQ(d->GetState(), CDiver::STATE_IDLE);
    EXPECT_EQ(d->GetAnimState().mode, CDiver::MODE_LOOP);

    // Fired at full tension, the spear leaves at 28.6 units a second along the diver's -z.
    d->Fire();
    EXPECT_FALSE(d->IsSpearLoaded());
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_SPEAR_FIRING);
    EXPECT_TRUE(d->GetSpearFrame()->IsVisible());
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), GlobalPtr<CRenderEngine>::Get()->GetSceneRoot());
    const D3DVECTOR v = d->GetSpearFrame()->GetVelocity();
    EXPECT_NEAR(v.z, -28.6f, 1e-3);
    d->Fire();
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_NULL_SHOT);

    // Under water loading does nothing (no state, no sound, no spear) unless debug loading is on.
    s.PlaceAt(-20);
    const int state = d->GetState(), sounds = d->GetSoundCount();
    d->LoadSpear();
    EXPECT_FALSE(d->IsSpearLoaded());
    EXPECT_EQ(d->GetState(), state);
    EXPECT_EQ(d->GetSoundCount(), sounds);
    g_bDebugLoad = 1;
    d->LoadSpear();
    EXPECT_TRUE(d->IsSpearLoaded());
    EXPECT_FLOAT_EQ(d->GetTension(), 1.0f);
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_BAND_STRETCH);
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), d->GetFrame());
    EXPECT_FALSE(d->GetSpearFrame()->IsVisible());
}

TEST(Diver, ASpearThatHitsRockFliesOnAndSinksUntilReloaded) {
    DiverScene t(kDiverScript, 2); // skill 2: the spear sinks fastest
    CDiver* d = t.diver;
    t.PlaceAt(-20);
    CFrame rock;
    CModelFile* model = scenetest::ModelFrom(scenetest::BoxData(3, 3, 1, {"rock.bmp"}, false));
    rock.SetModel(model);
    model->Release();
    rock.SetPosition(0.3f, -19.8f, -8);
    rock.SetPickable(true);

    d->Fire();
    const float y0 = d->GetSpearFrame()->GetWorldPosition().y;
    t.Steps(30);
    const D3DVECTOR p = d->GetSpearFrame()->GetWorldPosition();
    EXPECT_FALSE(d->IsSpearStuck());
    EXPECT_LT(p.z, -15.0f); // past the rock
    EXPECT_LT(p.y, y0 - 0.5f);
    const D3DVECTOR v = d->GetSpearFrame()->GetVelocity();
    EXPECT_LT(v.y, -0.5f);

    // Only loading at the surface brings it back.
    t.Steps(30);
    EXPECT_LT(d->GetSpearFrame()->GetWorldPosition().z, p.z);
    t.PlaceAt(0);
    t.Steps(2);
    d->LoadSpear();
    EXPECT_TRUE(d->IsSpearLoaded());
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), d->GetFrame());
}

TEST(Diver, TheSpearSinksByTheDiversSkill) {
    const float sinks[3] = {0.0021333333f, 0.010666667f, 0.021333333f}; // hard, medium, easy
    for (int skill = 0; skill < 3; ++skill) {
        SCOPED_TRACE(skill);
        DiverScene s(kDiverScript, skill);
        s.PlaceAt(-20);
        s.diver->Fire();
        s.Steps(10);
        float expected = 0;
        for (int i = 0; i < 10; ++i) expected = 0.99f * (expected - sinks[skill]);
        const D3DVECTOR v = s.diver->GetSpearFrame()->GetVelocity();
        EXPECT_NEAR(v.y, expected, 1e-5);
        EXPECT_NEAR(v.z, -10.0f * std::pow(0.99f, 10.0f), 1e-4);
        // It points back along its flight.
        const D3DVECTOR dir = s.diver->GetSpearFrame()->GetWorldDirection();
        EXPECT_NEAR(DotProduct(dir, Normalize(v)), -1.0f, 1e-4);
    }
}

TEST(Diver, AnExhaustedFishOutOfReachIsLostAndTheSpearComesBack) {
    DiverScene s;
    CDiver* d = s.diver;
    CGameFish* fish = s.SpearAFish();
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(fish->IsHooked());
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), fish->GetFrame());
    EXPECT_EQ(d->GetCatch(), fish);
    EXPECT_FLOAT_EQ(d->GetCatchWeight(), fish->GetWeight());
    EXPECT_TRUE(d->MusicHasCatch());
    EXPECT_FALSE(d->MusicCatchLanded());

    // The fish fights until it is exhausted; it is kept out of reach.
    for (int i = 0; i <= CGameFish::kExhaustedUpdates; ++i) fish->Move();
    fish->SetPosition(0, -20, -30);
    ASSERT_TRUE(fish->IsExhausted());
    d->Update();
    EXPECT_TRUE(d->IsFishLost());
    EXPECT_EQ(d->GetSpearedFish(), nullptr);
    EXPECT_EQ(d->GetCatch(), fish); // let go of in this step
    EXPECT_EQ(CDiver::GetReleasedFish(), fish);
    EXPECT_FALSE(fish->IsHooked());  // respawned
    EXPECT_FALSE(d->IsCatchLanded());
    // The spear is back at the gun, hidden, and the gun is empty.
    CFrame* spear = d->GetSpearFrame();
    EXPECT_EQ(spear->GetParent(), d->GetFrame());
    EXPECT_FALSE(spear->IsVisible());
    EXPECT_NEAR(spear->GetPosition().z, -1.2f, 1e-5);
    EXPECT_FALSE(d->IsSpearLoaded());
    d->Fire();
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_NULL_SHOT);

    // The music hears of the loss once, however often it asks.
    EXPECT_TRUE(d->MusicCatchLost());
    EXPECT_FALSE(d->MusicCatchLost());
    EXPECT_FALSE(d->MusicHasCatch());
    d->Update();
    EXPECT_FALSE(d->IsFishLost());
    EXPECT_EQ(d->GetCatch(), nullptr);
    EXPECT_FALSE(d->MusicCatchLost());

    // A second lost fish is heard again.
    s.PlaceAt(0);
    s.Steps(2);
    d->LoadSpear();
    fish = s.SpearAFish();
    ASSERT_NE(fish, nullptr);
    for (int i = 0; i <= CGameFish::kExhaustedUpdates; ++i) fish->Move();
    fish->SetPosition(0, -20, -30);
    EXPECT_TRUE(d->CheckFishLost()); // asked before the step: the spear comes back at once
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), d->GetFrame());
    EXPECT_TRUE(d->MusicCatchLost());
    EXPECT_FALSE(d->MusicCatchLost());
    d->Update();
    EXPECT_EQ(d->GetSpearedFish(), nullptr);
    EXPECT_FALSE(d->MusicCatchLost());
}

TEST(Diver, APredatorTakesTheFishAndKeepsTheSpear) {
    DiverScene s;
    CDiver* d = s.diver;
    CGameFish* fish = s.SpearAFish();
    ASSERT_NE(fish, nullptr);
    CPredator* shark = s.Predator();
    ASSERT_NE(shark, nullptr);
    EXPECT_EQ(d->FishTaken(s.GameFish(1)), 0); // not the speared one

    const D3DVECTOR f = fish->GetPosition();
    shark->SetPosition(f.x + 10, f.y, f.z);
    shark->Update();
    EXPECT_TRUE(d->IsTakenByPredator());
    EXPECT_TRUE(d->MusicCatchTaken());
    d->Update();
    EXPECT_EQ(d->GetSpearedFish(), nullptr);
    EXPECT_EQ(d->GetCatch(), fish);
    EXPECT_FALSE(d->IsCatchLanded());
    EXPECT_FALSE(d->MusicCatchLost());
    // The spear went with the fish; the gun stays empty until the spear is reloaded.
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), fish->GetFrame());
    EXPECT_FALSE(d->IsSpearLoaded());
    d->Update();
    EXPECT_FALSE(d->IsTakenByPredator());
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), fish->GetFrame());
    s.PlaceAt(0);
    s.Steps(2);
    d->LoadSpear();
    EXPECT_TRUE(d->IsSpearLoaded());
    EXPECT_EQ(d->GetSpearFrame()->GetParent(), d->GetFrame());
}

TEST(Diver, AFishWithinReachIsLandedWithTheWeightItHadWhenSpeared) {
    DiverScene s;
    CDiver* d = s.diver;
    CGameFish* fish = s.SpearAFish();
    ASSERT_NE(fish, nullptr);
    const float weight = fish->GetWeight();
    EXPECT_GE(weight, 10.0f);
    EXPECT_LE(weight, 20.0f);
    fish->SetPosition(0, -20, -17.2f); // just within 17.32
    EXPECT_TRUE(d->IsCatchLanded());
    EXPECT_TRUE(d->MusicCatchLanded());
    d->Update();
    EXPECT_TRUE(d->IsCatchLanded());
    EXPECT_EQ(d->GetSpearedFish(), nullptr);
    EXPECT_EQ(d->GetCatch(), fish);
    EXPECT_FALSE(fish->IsHooked());
    EXPECT_FLOAT_EQ(d->GetCatchWeight(), weight);
    EXPECT_TRUE(d->MusicHasCatch());
    EXPECT_TRUE(d->MusicCatchLanded());
    d->Update();
    EXPECT_FALSE(d->IsCatchLanded());
    EXPECT_EQ(d->GetCatch(), nullptr);
}

TEST(Diver, ALureWhoseEventIsActiveAddsNoSecondOne) {
    DiverScene s;
    CDiver* d = s.diver;
    CFishAI* ai = GlobalPtr<CFishAI>::Get();
    auto count = [&](int type) {
        int n = 0;
        for (const CFishAI::terrain& p : ai->GetPoints()) n += p.type == type;
        return n;
    };
    const int croak = 4;
    for (int i = 0; i < 3; ++i) {
        const int sounds = d->GetSoundCount();
        d->Lure(CDiver::LURE_CROAK);
        EXPECT_EQ(d->GetSoundCount(), sounds + 1);
        EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_CROAK);
        EXPECT_EQ(count(croak), 1);
    }
    const CFishAI::terrain& event = ai->GetPoints().back();
    EXPECT_EQ(event.position, d->GetPosition());
    d->Lure(CDiver::LURE_STRUM);
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_STRUM);
    EXPECT_EQ(count(5), 1);
    // The file has no "flashing": the flasher sounds and draws nothing.
    const size_t points = ai->GetPoints().size();
    d->Lure(CDiver::LURE_FLASH);
    EXPECT_EQ(d->GetLastSound(), CLevel::SOUND_FLASHER);
    EXPECT_EQ(ai->GetPoints().size(), points);
    // Once the event has run out, the next croak raises a new one.
    for (int i = 0; i < CDiver::kLureLifetime; ++i) ai->Update();
    EXPECT_EQ(count(croak), 0);
    d->Lure(CDiver::LURE_CROAK);
    EXPECT_EQ(count(croak), 1);
}

TEST(Diver, SurfaceDiveEntersStateFiveWhichRefusesEveryOther) {
    DiverScene s;
    CDiver* d = s.diver;
    s.PlaceAt(-20);
    d->SurfaceDive(); // under water: nothing
    EXPECT_NE(d->GetState(), CDiver::STATE_SURFACE_DIVE);
    s.PlaceAt(0);
    s.Steps(2);
    ASSERT_LE(d->GetDepth(), 0.0f);
    d->SurfaceDive();
    EXPECT_EQ(d->GetState(), CDiver::STATE_SURFACE_DIVE);
    EXPECT_EQ(d->GetAnimState().next, &d->GetAnimEntry(CDiver::STATE_SURFACE_DIVE).anim);
    EXPECT_EQ(d->GetAnimEntry(CDiver::STATE_SURFACE_DIVE).anim.next, &d->GetAnimEntry(CDiver::STATE_SWIMMING).anim);
    for (int state = 0; state < CDiver::kStates; ++state) {
        d->SetState(state);
        EXPECT_EQ(d->GetState(), CDiver::STATE_SURFACE_DIVE);
    }
    d->Pitch(0.1);
    d->Thrust(0.6);
    d->LoadSpear();
    d->Blackout();
    s.Steps(20);
    EXPECT_EQ(d->GetState(), CDiver::STATE_SURFACE_DIVE);
    EXPECT_TRUE(d->IsBlackout());
    // The animation has gone on into the swimming loop.
    EXPECT_EQ(d->GetAnimState().mode, CDiver::MODE_LOOP);
    EXPECT_FLOAT_EQ(d->GetAnimState().rate, 0.25f);
}

TEST(Diver, ABlackedOutDiverFloatsUpAndCannotSteer) {
    DiverScene s;
    CDiver* d = s.diver;
    s.PlaceAt(-20);
    d->Thrust(0.05);
    d->Blackout();
    EXPECT_TRUE(d->IsBlackout());
    EXPECT_EQ(d->GetState(), CDiver::STATE_BLACKOUT);
    EXPECT_EQ(d->GetAnimEntry(CDiver::STATE_BLACKOUT).anim.mode, CDiver::MODE_HOLD);
    const double yaw = d->GetDiverYaw(), speed = d->GetSpeed(), pitch = d->GetDiverPitch();
    d->Turn(0.5);
    d->Pitch(0.5);
    d->Thrust(0.5);
    EXPECT_EQ(d->GetDiverYaw(), yaw);
    EXPECT_EQ(d->GetDiverPitch(), pitch);
    EXPECT_EQ(d->GetSpeed(), speed);
    d->SetCruiseSpeed(0);
    float y = d->GetPosition().y;
    for (int i = 0; i < 5; ++i) {
        d->Update();
        EXPECT_NEAR(d->GetPosition().y - y, 0.1f, 1e-4);
        y = d->GetPosition().y;
    }
    EXPECT_EQ(d->GetState(), CDiver::STATE_BLACKOUT);
    // The limp animation plays once and holds its last pose.
    s.Steps(10);
    EXPECT_EQ(d->GetAnimState().mode, CDiver::MODE_HOLD);
    EXPECT_EQ(d->GetAnimState().rate, 0.0f);
    const float pose = d->GetModel()->GetAnimationTime();
    EXPECT_GT(pose, 1.0f); // in the last of its two frames, not back at the first
    s.Steps(3);
    EXPECT_EQ(d->GetModel()->GetAnimationTime(), pose);
    // It still breathes nothing on the way up, and stops rising near the surface.
    const float o = d->GetOxygen();
    s.Steps(200);
    EXPECT_LT(d->GetOxygen(), o);
    EXPECT_LE(d->GetDepth(), 0.3f + 0.1f);
    EXPECT_GT(d->GetPosition().y, -2.0f);
}

TEST(Diver, CompassIndex) {
    DiverScene s;
    CDiver* d = s.diver;
    auto at = [&](double yaw) {
        d->GetFrame()->SetYaw(static_cast<float>(yaw));
        return d->GetCompassIndex();
    };
    EXPECT_EQ(at(0), 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(at(-(k * kPi / 4 + kPi / 8)), k) << k;
    EXPECT_EQ(at(0.1), 7);
    EXPECT_EQ(at(-2 * kPi - kPi / 8), 0);
    EXPECT_EQ(at(3 * kPi - kPi / 8), 4);
    // Four and more whole turns to the left still give the right point.
    EXPECT_EQ(at(8 * kPi + kPi / 8), 7);
    EXPECT_EQ(at(10 * kPi - kPi / 8), 0);
    // Turning right lowers the yaw, which the next step gives the frame.
    s.PlaceAt(-20);
    d->Turn(kPi / 2 + 0.1);
    d->Update();
    EXPECT_EQ(d->GetCompassIndex(), 2);
}

TEST(Diver, ViewModeShowsTheModelOnlyInThirdPerson) {
    DiverScene s;
    CDiver* d = s.diver;
    g_nViewMode = 2;
    d->Update();
    EXPECT_FALSE(d->GetFrame()->IsVisible());
    g_nViewMode = 1;
    d->Update();
    EXPECT_TRUE(d->GetFrame()->IsVisible());
}

TEST(Diver, SteeringPitchHoldAndSwimming) {
    DiverScene s;
    CDiver* d = s.diver;
    s.PlaceAt(-20);
    d->Turn(0.2);
    d->Pitch(0.3); // nose up
    EXPECT_DOUBLE_EQ(d->GetDiverYaw(), -0.2);
    EXPECT_DOUBLE_EQ(d->GetDiverPitch(), -0.3);
    d->Thrust(0.6);
    EXPECT_EQ(d->GetState(), CDiver::STATE_SWIMMING);
    const D3DVECTOR p0 = d->GetPosition();
    d->Update();
    // It moves 0.6 along its -z, nose up and turned right; the speed drags by 2 per cent.
    const D3DVECTOR step = d->GetPosition() - p0;
    EXPECT_NEAR(Magnitude(step), 0.6f, 1e-4);
    EXPECT_GT(step.y, 0.1f);
    EXPECT_DOUBLE_EQ(d->GetSpeed(), 0.6 * 0.98);
    // The pitch holds for seven steps after the last steering, then relaxes.
    s.Steps(6);
    EXPECT_DOUBLE_EQ(d->GetDiverPitch(), -0.3);
    s.Steps(2);
    EXPECT_NEAR(d->GetDiverPitch(), -0.3 * 0.99, 1e-12);
}

TEST(Diver, TargetUnderCrosshair) {
    DiverScene s;
    CDiver* d = s.diver;
    s.PlaceAt(-20);
    s.level->ToggleView(); // first person: the camera at the eye, looking ahead
    d->Update();
    EXPECT_EQ(d->TargetUnderCrosshair(), nullptr);
    CGameFish* fish = s.GameFish();
    const D3DVECTOR eye = GlobalPtr<CCamera>::Get()->GetWorldPosition();
    fish->SetPosition(eye.x, eye.y, eye.z - 30);
    EXPECT_EQ(d->TargetUnderCrosshair(), fish);
    fish->SetPosition(eye.x, eye.y, eye.z - 130); // beyond 100
    EXPECT_EQ(d->TargetUnderCrosshair(), nullptr);
}

TEST(Diver, HooksServeTheLevelAndTheMusic) {
    EXPECT_EQ(DiverMusicLookup(), nullptr);
    {
        DiverScene s;
        EXPECT_EQ(GetDiverFactory(), &CreateDiverForLevel);
        EXPECT_EQ(DiverMusicLookup(), static_cast<IDiverMusicState*>(s.diver));
        EXPECT_EQ(s.level->GetDiver(), static_cast<ILevelDiver*>(s.diver));
        s.Steps(2);
        // Floating with the snorkel out, the music hears a diver at the surface.
        EXPECT_LT(s.diver->MusicDepth(), 0.0f);
    }
    EXPECT_EQ(DiverMusicLookup(), nullptr);
    EXPECT_FALSE(GlobalPtr<ILevelDiver>::Exists());
}
