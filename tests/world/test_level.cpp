#include "world/WorldFixture.h"
#include "world/test_fishai_util.h"

#include "app/GameState.h"
#include "device/test_display_fixture.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Png.h"
#include "platform/audio/Sound.h"
#include "platform/headless/HeadlessBackend.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "world/GameFish.h"
#include "world/Level.h"
#include "world/Predator.h"
#include "world/SeaFeature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace worldtest;

namespace {

// A raw string, so the backslash in Terrain\bass reaches the loader as written, while the scene
// stores that model under Terrain/bass.model. A species line finds its behaviour type by the
// model's name without the folder: Terrain\bass becomes type 2, "bass".
const char* kScript = R"(; a test location
[Terrain]
surface
top.bmp
under.bmp
bed

[Feature]
"weed", 1.00, 0, 12, "weed.bmp"

[AI]
ai.fai

[Game]
"Yellowtail", "Terrain\bass", 1.0, 3, 5, 0, 0, 0, 0.5

[Animating]
"Reef Fish", "fish", 1.0, 4

[predators]
"Blue Shark", "shark", 1.0, 1, 8, 0, 0, 0, 0
)";

// The terrain and behaviour sections that the scripts of single cases start with.
const std::string kBedAndBehaviour = "[Terrain]\nsurface\ntop.bmp\nunder.bmp\nbed\n[AI]\nai.fai\n";

// The same location, sections in another order and other letter cases.
const char* kShuffledScript = R"([PREDATORS]
"Blue Shark", "shark", 1.0, 1, 8, 0, 0, 0, 0
[animating]
"Reef Fish", "fish", 1.0, 4
[feature]
"weed", 1.00, 0, 12, "weed.bmp"
[Unknown]
whatever
[ai]
ai.fai
[GAME]
"Yellowtail", "Terrain\bass", 1.0, 3, 5, 0, 0, 0, 0.5
[terrain]
surface
top.bmp
under.bmp
bed
)";

// Types: 0 home, 1 fish (school 3), 2 bass (school 2, 10-20 lb), 3 shark (school 1), 4 dead fish.
CFishAI::behaviourFile Behaviour(int fishSchool = 3) {
    // The school sizes decide how many fish a script makes. The default 3 reef fish, 2 bass and 1
    // shark give the 6 records that the loading test counts.
    CFishAI::behaviourFile f = fishtest::Table(5);
    const char* names[] = {"home", "fish", "bass", "shark", "dead fish"};
    // The place in the array is the type number that the tests compare with, so a new name belongs
    // at the end.
    for (int i = 0; i < 5; ++i) f.types[static_cast<size_t>(i)].type.name = names[i];
    f.types[1].type.schoolSize = fishSchool;
    f.types[1].type.speed = 2;
    f.types[2].type.schoolSize = 2;
    f.types[2].type.minWeight = 10;
    f.types[2].type.maxWeight = 20;
    f.types[2].type.speed = 3;
    f.types[3].type.speed = 4;
    return f;
}

// A location on disk with a level that is not loaded yet. The script and the size of the reef fish
// school can be chosen per test; the other files stay the same.
struct LevelScene : WorldScene {
    std::unique_ptr<CLevel> level;

    explicit LevelScene(const std::string& script = kScript, int fishSchool = 3) {
        // These globals outlive a scene. Without the reset, the targets that one test's load
        // filled in would still take up slots in the next.
        g_nLocation = 0;
        g_nTargetSpecies[0] = g_nTargetSpecies[1] = g_nTargetSpecies[2] = 0;
        g_profile = diverProfile{};
        std::filesystem::create_directories(dir.file("Terrain"));
        std::filesystem::create_directories(dir.file("diver"));
        scenetest::WriteModel(dir.file("Terrain/bass.model"), FishData());
        scenetest::WriteModel(dir.file("shark.model"), FishData());
        scenetest::WriteModel(dir.file("m_lngtextures000.model"), FishData());
        WriteText(dir.file("diver/diverm0.script"), "[diver]\nIDLE, \"tread\", 4\n");
        WriteText(dir.file("level.script"), script);
        const std::vector<uint8_t> ai = fishtest::Bytes(Behaviour(fishSchool));
        // Binary mode keeps the table's bytes from being changed as line ends. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before Load can
        // read the file.
        std::ofstream(dir.file("ai.fai"), std::ios::binary).write(reinterpret_cast<const char*>(ai.data()),
                                                                static_cast<std::streamsize>(ai.size()));
        // Load makes the diver through this factory and throws if there is none.
        SetDiverFactory(MakeStandInDiver);
        level = std::make_unique<CLevel>();
    }
    ~LevelScene() {
        // The level goes while the factory and the WorldScene base are still in place; clearing
        // the factory afterwards keeps it from leaking into the next test.
        level.reset();
        SetDiverFactory(nullptr);
    }
    // The cast is unchecked: it relies on MakeStandInDiver being the factory in use when the level
    // was loaded.
    StandInDiver* diver() const { return static_cast<StandInDiver*>(level->GetDiver()); }

    // How many creatures of each kind: diver, features, game fish, predators, other fish.
    std::vector<int> Census() const {
        // A creature counts under the first kind it matches, and the last slot takes whatever
        // matches none. The standard script gives {1, 1, 2, 1, 3}: a diver, a feature, two bass, a
        // shark and three reef fish.
        std::vector<int> n(5);
        for (CSeaCreatures* c : level->GetCreatures()) {
            if (dynamic_cast<StandInDiver*>(c)) ++n[0];
            else if (dynamic_cast<CSeaFeature*>(c)) ++n[1];
            else if (dynamic_cast<CGameFish*>(c)) ++n[2];
            else if (dynamic_cast<CPredator*>(c)) ++n[3];
            else ++n[4];
        }
        return n;
    }
};

} // namespace

TEST(Level, LoadsTheScriptWhateverTheSectionOrderAndCase) {
    std::vector<int> census[2];
    for (int k = 0; k < 2; ++k) {
        // The shuffled script names its species before the behaviour file and the terrain they
        // depend on, and has a section the level does not know. Both loads must still pass the
        // same checks and end with the same census.
        LevelScene s(k == 0 ? kScript : kShuffledScript);
        s.level->Load("level");
        census[k] = s.Census();
        ASSERT_NE(s.level->GetTerrain(), nullptr);
        EXPECT_EQ(GlobalPtr<CFishAI>::Get()->GetFishCount(), 3 + 2 + 1);
        EXPECT_EQ(s.level->GetDeadFishType(), 4);
        // The game fish's species is among the targets.
        EXPECT_NE(std::find(g_nTargetSpecies, g_nTargetSpecies + 3, FindSpecies("Yellowtail")), g_nTargetSpecies + 3);
        // The diver is made from the script with the skill's factor, and the camera rides it.
        ASSERT_NE(s.diver(), nullptr);
        EXPECT_EQ(s.diver()->scriptFirstValue, "IDLE, \"tread\", 4");
        EXPECT_FLOAT_EQ(s.diver()->difficulty, 4.0f); // skill 0
        EXPECT_EQ(GlobalPtr<CCamera>::Get()->GetAttachment(), s.diver()->GetFrame());
        EXPECT_EQ(g_nViewMode, 1);
        // The level steps the diver and the features itself; fish go through the behaviour.
        const std::vector<CSeaCreatures*>& updates = s.level->GetUpdateList();
        // Two entries are the diver and one feature. A fish in this list would be stepped twice
        // per update, once here and once through the behaviour.
        ASSERT_EQ(updates.size(), 2u);
        for (CSeaCreatures* c : updates) EXPECT_TRUE(c == s.diver() || dynamic_cast<CSeaFeature*>(c));
        EXPECT_EQ(s.level->GetSoundHandles().size(), static_cast<size_t>(CLevel::SOUND_COUNT));
    }
    EXPECT_EQ(census[0], (std::vector<int>{1, 1, 2, 1, 3}));
    EXPECT_EQ(census[0], census[1]);
}

TEST(Level, SpeciesLinesAndFeatureLines) {
    LevelScene s(kBedAndBehaviour + R"([Animating]
"Reef Fish", "fish", 1.0, 4
"No model line"
[Game]
"Yellowtail", "Terrain\bass", 1.0, 3, 5, 0, 0, 0, 0.5
[predators]
"Blue Shark", "shark", 1.0, 1, 8
[Feature]
"weed", 1.0, zero, 12, "weed.bmp"
"weed", 1.0, 0, 12
"weed", 1.0, 0, 12, "weed.bmp"
)");
    // The script holds three bad lines: a species without a model, a feature with a word for a
    // number and a feature without its texture. None of them may make a creature or stop the lines
    // after them, so the census equals that of the standard script.
    testing::internal::CaptureStderr();
    s.level->Load("level");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No model line"), std::string::npos);
    EXPECT_NE(err.find("zero"), std::string::npos);
    EXPECT_EQ(s.Census(), (std::vector<int>{1, 1, 2, 1, 3}));
    // Missing numbers count as 0: the reef fish's period is 0, the others' their third number.
    std::set<float> periods[3];
    // Each set gathers the periods of one kind, so a single element in it means that the whole
    // school shares the same value.
    for (CSeaCreatures* c : s.level->GetCreatures()) {
        if (dynamic_cast<CGameFish*>(c)) periods[0].insert(c->GetAnimPeriod());
        else if (dynamic_cast<CPredator*>(c)) periods[1].insert(c->GetAnimPeriod());
        else if (dynamic_cast<CAnimatingFish*>(c) && c != s.diver()) periods[2].insert(c->GetAnimPeriod());
    }
    EXPECT_EQ(periods[0], (std::set<float>{5}));
    EXPECT_EQ(periods[1], (std::set<float>{8}));
    EXPECT_EQ(periods[2], (std::set<float>{0}));
}

TEST(Level, GameFishSpeciesJoinsTheTargetsOnce) {
    // A location without campaign targets keeps the slots it had; the game fish's species goes
    // into the last empty slot, unless it is a target already (in any slot).
    const int32_t id = FindSpecies("Yellowtail");
    // 0 marks an empty slot, so the cases only make sense for a species with a real id.
    ASSERT_NE(id, 0);
    // Any id that is neither empty nor the game fish's own will do to fill a slot.
    const int32_t other = id == 1 ? 2 : 1;
    struct Case {
        int32_t before[3], after[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, id}},
        {{id, 0, 0}, {id, 0, 0}},
        {{0, id, 0}, {0, id, 0}},
        {{other, 0, other}, {other, id, other}},
        {{other, other, other}, {other, other, other}},
    };
    for (const Case& c : cases) {
        LevelScene s;
        // Set after the scene is built, because its constructor resets both the location and the
        // slots, and before Load, which reads them.
        g_nLocation = 6;
        std::copy(c.before, c.before + 3, g_nTargetSpecies);
        testing::internal::CaptureStderr();
        s.level->Load("level");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::vector<int32_t>(g_nTargetSpecies, g_nTargetSpecies + 3),
                  std::vector<int32_t>(c.after, c.after + 3))
            << c.before[0] << " " << c.before[1] << " " << c.before[2];
        g_nLocation = 0;
    }
}

TEST(Level, DeadFishTypeIsGivenToTheHeldFishAndReturned) {
    LevelScene s;
    s.level->Load("level");
    CGameFish* held = nullptr;
    // Keeps the last game fish found; either of the two bass would serve.
    for (CSeaCreatures* c : s.level->GetCreatures())
        if (auto* g = dynamic_cast<CGameFish*>(c)) held = g;
    ASSERT_NE(held, nullptr);
    CFishAI::fish* record = held->GetAIRecord();
    ASSERT_EQ(record->type, 2);
    s.diver()->held = held;
    s.level->Update();
    EXPECT_EQ(record->type, 4);
    // A second update with the same fish in hand must not record 4 as the type to go back to, or
    // letting go could not restore 2.
    s.level->Update();
    EXPECT_EQ(record->type, 4);
    // The other fish keep their own types.
    for (int i = 0; i < GlobalPtr<CFishAI>::Get()->GetFishCount(); ++i) {
        const CFishAI::fish& f = GlobalPtr<CFishAI>::Get()->GetFish(i);
        if (&f != record) {
            EXPECT_NE(f.type, 4);
        }
    }
    s.diver()->held = nullptr;
    s.level->Update();
    EXPECT_EQ(record->type, 2);
}

TEST(Level, FogEndsByTheCameraDepth) {
    LevelScene s;
    s.level->Load("level");
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    struct Case {
        float diverY;
        float fogEnd; // 0: from the formula
    };
    // At the surface the end is 100 * 1.6 = 160, and a camera at -30 would give 100 * 0.5 * 1.6 =
    // 80. At -70 and -200 the formula falls below zero, and the end is held at 20.
    for (const Case c : {Case{0, 160}, Case{-30, 0}, Case{-70, 20}, Case{-200, 20}}) {
        s.diver()->SetPosition(0, c.diverY, 0);
        s.level->Update();
        // The camera sits off the diver's position, so the expected value comes from the camera's
        // own height. Above the water it counts as 0, which keeps the end from passing 160.
        const float y = std::min(GlobalPtr<CCamera>::Get()->GetWorldPosition().y, 0.0f);
        const float expected = c.fogEnd ? c.fogEnd : 100 * (y / 60 + 1) * 1.6f;
        EXPECT_FLOAT_EQ(engine->GetFogStart(), 12) << c.diverY;
        EXPECT_FLOAT_EQ(engine->GetFogEnd(), expected) << c.diverY;
        EXPECT_EQ(engine->GetFogColor(), s.level->GetFogColour());
    }
}

TEST(Level, SecondLoadLeavesNothingOfTheFirst) {
    LevelScene s;
    // Frames apart from the feature copies, whose number is drawn anew at each load.
    auto frameCount = [&s] {
        size_t n = CFrame::LiveCount();
        for (CSeaCreatures* c : s.level->GetCreatures())
            if (auto* f = dynamic_cast<CSeaFeature*>(c)) n -= f->GetInstances().size();
        return n;
    };
    s.level->Load("level");
    const size_t creatures = s.level->GetCreatures().size();
    const size_t frames = frameCount();
    const int fish = GlobalPtr<CFishAI>::Get()->GetFishCount();
    // A few steps give the first load some running state, so the second load has more to clear
    // away than freshly made objects.
    for (int i = 0; i < 5; ++i) s.level->Update();
    s.level->Load("level");
    EXPECT_EQ(s.level->GetCreatures().size(), creatures);
    EXPECT_EQ(frameCount(), frames);
    EXPECT_EQ(GlobalPtr<CFishAI>::Get()->GetFishCount(), fish);
    // The global must name the new diver and not be left empty or stale by the removal of the old
    // one.
    EXPECT_EQ(GlobalPtr<ILevelDiver>::Get(), s.level->GetDiver());
    EXPECT_EQ(s.level->GetUpdateList().size(), 2u);
    // Every fish of the new load owns a record of the new load.
    for (CSeaCreatures* c : s.level->GetCreatures()) {
        auto* f = dynamic_cast<CAnimatingFish*>(c);
        if (f && f != s.diver()) {
            EXPECT_EQ(f->GetAIRecord()->owner, f);
        }
    }
    // Steps the new lists once, where a pointer kept from the first load would come into use.
    s.level->Update();
}

TEST(Level, MissingScriptGivesOnlyTheDiver) {
    LevelScene s;
    testing::internal::CaptureStderr();
    s.level->Load("nowhere");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nowhere.script"), std::string::npos);
    EXPECT_EQ(s.Census(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(s.level->GetTerrain(), nullptr);
    // -1 stands for no dead fish type, as no behaviour file was read.
    EXPECT_EQ(s.level->GetDeadFishType(), -1);
    s.level->Update();
    EXPECT_EQ(s.diver()->updates, 1);
}

TEST(Level, AbsurdSchoolIsCappedAndMissingModelsAreSurvived) {
    LevelScene s(kBedAndBehaviour + R"([Animating]
"Reef Fish", "fish", 1.0, 4
[predators]
"Ghost Shark", "ghost", 1.0, 1, 8
)",
                 1000000);
    testing::internal::CaptureStderr();
    s.level->Load("level");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cut to"), std::string::npos);
    EXPECT_NE(err.find("ghost"), std::string::npos); // no type and no model of that name
    // The total is exactly the cap: the million reef fish are cut down to it, and the ghost line,
    // having no type, adds no record.
    EXPECT_EQ(GlobalPtr<CFishAI>::Get()->GetFishCount(), CLevel::kMaxSchoolSize);
    s.level->Update();
}

TEST(Level, MissingModelFishStaysOutOfTheWay) {
    // A type that exists whose model does not: the fish is made, says so, and stands still.
    LevelScene s(R"([AI]
ai.fai
[predators]
"Blue Shark", "shark", 1.0, 1, 8
)");
    // The constructor has just written this model and Load has not read it yet, so only the file
    // is missing while its type stays in the table.
    std::filesystem::remove(s.dir.file("shark.model"));
    testing::internal::CaptureStderr();
    s.level->Load("level");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("shark"), std::string::npos);
    EXPECT_EQ(s.Census(), (std::vector<int>{1, 0, 0, 1, 0}));
    ASSERT_EQ(GlobalPtr<CFishAI>::Get()->GetFishCount(), 1);
    const D3DVECTOR spawned = GlobalPtr<CFishAI>::Get()->GetFish(0).position;
    EXPECT_FLOAT_EQ(spawned.y, -12);
    s.level->Update();
    s.level->Update();
    // Compared exactly, since a fish that stands still must not drift even by a rounding error.
    EXPECT_EQ(GlobalPtr<CFishAI>::Get()->GetFish(0).position, spawned);
}

TEST(Level, FishSwimAndFightWithoutATerrain) {
    // A terrain that cannot be made leaves a level whose fish still swim, the sea bed at -500,
    // and whose hooked fish still dive.
    LevelScene s(R"([Terrain]
surface
no such top.bmp
no such under.bmp
no such bed
[AI]
ai.fai
[Game]
"Yellowtail", "Terrain\bass", 1.0, 3, 5, 0, 0, 0, 0.5
)");
    testing::internal::CaptureStderr();
    s.level->Load("level");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("terrain"), std::string::npos);
    ASSERT_EQ(s.level->GetTerrain(), nullptr);
    EXPECT_FALSE(GlobalPtr<CTerrain>::Exists());
    EXPECT_FLOAT_EQ(s.level->GetHeight(0, 0, 0), -500);
    std::vector<CGameFish*> fish;
    for (CSeaCreatures* c : s.level->GetCreatures())
        if (auto* g = dynamic_cast<CGameFish*>(c)) fish.push_back(g);
    // The two bass of the school have separate parts: fish[1] shows free swimming, fish[0] the
    // dive on the hook.
    ASSERT_EQ(fish.size(), 2u);
    const D3DVECTOR spawned = fish[1]->GetPosition();
    // Each update is guarded because swimming asks for the bed's height, and here there is no
    // terrain object to give it.
    for (int i = 0; i < 5; ++i) ASSERT_NO_THROW(s.level->Update()) << i;
    EXPECT_NE(fish[1]->GetPosition(), spawned);
    fish[0]->Hook();
    const float hookedAt = fish[0]->GetPosition().y;
    for (int i = 0; i < 20; ++i) ASSERT_NO_THROW(s.level->Update()) << i;
    EXPECT_LT(fish[0]->GetPosition().y, hookedAt);
}

TEST(Level, LowOxygenBlacksTheDiverOut) {
    LevelScene s;
    s.level->Load("level");
    // The two readings bracket the limit: 0.05 is still enough air, 0.02 is not.
    s.diver()->oxygen = 0.05f;
    s.level->Update();
    EXPECT_FALSE(s.diver()->blackedOut);
    s.diver()->oxygen = 0.02f;
    s.level->Update();
    EXPECT_TRUE(s.diver()->blackedOut);
}

TEST(Level, ViewModes) {
    LevelScene s;
    s.level->Load("level");
    CCamera* camera = GlobalPtr<CCamera>::Get();
    // Load may already have told the diver its view mode, so the calls are counted from here; the
    // two toggles must add exactly two.
    const int calls = s.diver()->viewModeCalls;
    s.level->ToggleView();
    EXPECT_EQ(g_nViewMode, 2);
    EXPECT_EQ(camera->GetPosition(), s.diver()->eye);
    // Entering view 2 saves one camera state and leaving it takes that state back, so repeated
    // toggling does not pile them up.
    EXPECT_EQ(camera->SavedCount(), 1u);
    s.level->ToggleView();
    EXPECT_EQ(g_nViewMode, 1);
    EXPECT_EQ(camera->SavedCount(), 0u);
    EXPECT_EQ(camera->GetPosition(), (D3DVECTOR{0.13f, 3.6f, 8.0f}));
    EXPECT_EQ(s.diver()->viewModeCalls, calls + 2);
    s.level->SetViewMode(2);
    EXPECT_EQ(camera->GetPosition(), s.diver()->eye);
    EXPECT_EQ(camera->GetAttachment(), s.diver()->GetFrame());
}

TEST(Level, SoundVariants) {
    const std::pair<int, std::set<int>> groups[] = {
        {0, {0, 1, 2, 3, 4}}, {5, {5, 6}},   {13, {13, 14}}, {15, {15, 16, 17, 18}}, {29, {29, 30, 31}},
        {34, {34, 35}},       {36, {36, 37, 38, 39}}, {9, {9}}, {23, {23}}, {1, {1}}, {53, {53}},
    };
    for (const auto& [id, members] : groups) {
        std::set<int> seen;
        // Only the first id of a group varies: 0 gives any of 0 to 4, while 1 gives just itself.
        // With equal chances, 400 draws miss one of five variants with a probability of about
        // 0.8^400, which is practically nil, so both a missing and a stray member show up.
        for (int i = 0; i < 400; ++i) seen.insert(CLevel::RandomVariant(id));
        EXPECT_EQ(seen, members) << id;
    }
}

namespace {

// A mono 16-bit WAV of n samples at the rate.
std::string MonoWav(uint32_t rate, uint32_t n) {
    std::string s;
    // Appends the low byte first, as WAV files store their numbers.
    auto put = [&s](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    s += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 2 bytes per sample. 2000 samples give 4036.
    put(36 + 2 * n, 4);
    s += "WAVEfmt ";
    // In order: chunk size 16, PCM, one channel, rate, bytes per second, bytes per sample frame
    // and bits per sample. With 16-bit mono a frame is 2 bytes, hence rate * 2.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    s += "data";
    put(2 * n, 4);
    for (uint32_t i = 0; i < n; ++i) put(1000, 2);
    return s;
}

} // namespace

TEST(Level, TheSurfaceAndUnderwaterLoopsFollowTheDiversDepth) {
    // The backend is in place before the sound device starts, and the inner block ends the scene,
    // with its sound buffers, before the backend is taken away again.
    platform::SetBackend(std::make_unique<platform::HeadlessBackend>());
    {
        LevelScene s;
        s.sound.Init(nullptr);
        // The two loops told apart by their rates.
        s.dir.write("sounds/surface sounds/surface loop 3.wav", MonoWav(22050, 2000));
        s.dir.write("sounds/underwater/non shrimp loop.wav", MonoWav(11025, 2000));
        // Yields 0 when no loop is playing, which matches neither rate, so silence fails the
        // checks too.
        auto loopRate = [&s] {
            platform::SoundBuffer* b = s.sound.GetLoopBuffer();
            DWORD hz = 0;
            if (b) b->GetFrequency(&hz);
            return hz;
        };
        s.level->Load("level");
        EXPECT_EQ(loopRate(), 22050u);
        // Floating at the surface from the start is no surfacing: the loop goes on.
        s.diver()->depth = -0.5f;
        for (int i = 0; i < 3; ++i) s.level->Update();
        EXPECT_EQ(loopRate(), 22050u);
        // Under water the underwater loop takes over, and keeps on.
        s.diver()->depth = 3;
        // Several updates, not one, show that the change of loop happens once and does not flip
        // back while the depth stays the same.
        for (int i = 0; i < 3; ++i) {
            s.level->Update();
            EXPECT_EQ(loopRate(), 11025u) << i;
        }
        // Back at the surface, the surface loop again.
        s.diver()->depth = -0.5f;
        for (int i = 0; i < 3; ++i) {
            s.level->Update();
            EXPECT_EQ(loopRate(), 22050u) << i;
        }
    }
    platform::SetBackend(nullptr);
}

TEST(Level, NoDiverFactoryIsAClearError) {
    LevelScene s;
    // Undoes what the scene's constructor set. The scene's destructor clears it again, which
    // changes nothing.
    SetDiverFactory(nullptr);
    EXPECT_THROW(s.level->Load("level"), CLevel::noDiver);
}

namespace {

class LevelLoadingScreen : public DisplayTest {};

} // namespace

TEST_F(LevelLoadingScreen, EachStageFlipsTheCaptionWithOneMoreDot) {
    ASSERT_EQ(m_dd->SetMode(nullptr, 640, 480, 16), DD_OK);
    CSurface primary;
    ASSERT_EQ(primary.CreatePrimary(1), 1);
    // Screen pixels are 16-bit, so the caption's colour is packed the same way before comparing.
    const uint16_t orange = platform::Pack565(249, 164, 6);
    std::vector<int> captionPixels;
    int brightAbove = 0;
    m_backend->onPresent = [&](uint64_t, const uint16_t* px, int w, int h) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint16_t p = px[static_cast<size_t>(y) * w + x];
                // The caption lies in the bottom 20 rows from x = 64 on, where only its exact
                // colour counts. Anything not black in the rest of the screen is added to
                // brightAbove, which also covers the strip to the left of the caption.
                if (y >= 460 && x >= 64) n += p == orange;
                else brightAbove += p != 0;
            }
        captionPixels.push_back(n);
    };
    {
        LevelScene s;
        testing::internal::CaptureStderr();
        s.level->Load("level");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("loading picture"), std::string::npos);
    }
    // The callback holds references to the locals of this test, so it is removed before they go
    // out of scope.
    m_backend->onPresent = nullptr;
    // Five stages, each a flip; "Loading Catalina Island" gains a dot at every stage after the
    // first. Copying the last picture into the back buffer shows it once more. Without the
    // picture the screen is black apart from the caption.
    ASSERT_EQ(captionPixels.size(), 6u);
    EXPECT_GT(captionPixels[0], 100);
    // Strictly more at each stage: one dot adds orange pixels and nothing of the earlier caption
    // is lost.
    for (size_t i = 1; i < 5; ++i) EXPECT_GT(captionPixels[i], captionPixels[i - 1]) << i;
    EXPECT_EQ(captionPixels[5], captionPixels[4]);
    EXPECT_EQ(brightAbove, 0);
    primary.Release();
}

TEST_F(LevelLoadingScreen, FogColourIsTheLocationsPixelOfTheFogBitmap) {
    LevelScene s;
    // Six 16-pixel cells; cell 3 holds the colour at its centre row, the rest grey.
    platform::RgbImage img;
    img.width = 96;
    img.height = 16;
    img.rgb.assign(static_cast<size_t>(96 * 16 * 3), 0x80);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &img.rgb[static_cast<size_t>((y * 96 + x) * 3)];
        p[0] = r, p[1] = g, p[2] = b;
    };
    // Location 3 is read at x = 3 * 16 + 8 = 56, row 8. This is the only coloured pixel, so a read
    // that is off by one in either direction finds grey.
    put(3 * 16 + 8, 8, 0x21, 0x82, 0xC6);
    std::filesystem::create_directories(s.dir.file("data/bitmaps"));
    std::string err;
    ASSERT_TRUE(platform::bmp::WriteFile24(s.dir.file("data/bitmaps/FogColours.bmp"), img, err)) << err;
    g_nLocation = 3;
    s.level->Load("level");
    EXPECT_EQ(s.level->GetFogColour(), RGB(0x21, 0x82, 0xC6));
    // A location past the bitmap's width keeps the colour it had.
    g_nLocation = 6;
    s.level->Load("level");
    EXPECT_EQ(s.level->GetFogColour(), RGB(0x21, 0x82, 0xC6));
    g_nLocation = 0;
}
