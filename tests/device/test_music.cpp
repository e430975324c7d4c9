// The music service and the game's choice of music, with real segments played through the
// synthesizer into the mixer (pulled by the test).
#include "app/GameState.h"
#include "device/GameMusic.h"
#include "device/Music.h"
#include "platform/Crt.h"
#include "platform/audio/Midi.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A segment of `beats` quarter notes at 240 beats a minute (11025 frames a beat).
void writeSegment(const std::string& path, int beats, bool loop = false) {
    // The 96 given here is ticks per quarter note, so the notes below, 96 ticks apart, fall one to
    // a beat. At 250000 microseconds a beat and 44100 frames a second, a two-beat segment lasts
    // 22050 frames, or a little over eight calls of Frame().
    platform::midi::Writer w(96);
    w.Tempo(0, 0, 250000);
    if (loop) w.Marker(0, 0, "loop");
    for (int i = 0; i < beats; ++i) w.Note(0, static_cast<uint32_t>(i) * 96, 80, 0, 60 + i, 100);
    // The end is set explicitly at a whole number of beats. Otherwise the length would hang on
    // where the last note stops, and the frame counts in the tests rest on it.
    w.EndAt(0, static_cast<uint32_t>(beats) * 96);
    // A fatal assertion in a helper leaves the helper, not the test that called it, so a failed
    // write is reported but the test runs on.
    ASSERT_TRUE(w.WriteFile(path));
}

// The defaults describe a diver under water with nothing speared, which is enough for dive
// ambience to start. Tests flip single fields between frames, and the next Update() sees the
// change through the lookup.
struct FakeDiver : IDiverMusicState {
    float depth = 2.0f;
    bool hasCatch = false, lost = false, taken = false, landed = false;
    float MusicDepth() const override { return depth; }
    bool MusicHasCatch() const override { return hasCatch; }
    bool MusicCatchLost() const override { return lost; }
    bool MusicCatchTaken() const override { return taken; }
    bool MusicCatchLanded() const override { return landed; }
};
// Points at the fixture's own diver and owns nothing. Assigning a new FakeDiver to that member
// keeps the pointer good, whereas leaving it set after the fixture is gone would let it dangle.
FakeDiver* g_diver = nullptr;
IDiverMusicState* lookupDiver() { return g_diver; }

class MusicTest : public ::testing::Test {
protected:
    // The backend comes first because the music service opens its sound on it. The working
    // directory moves to the temporary folder so that cues named without a path are found there,
    // and the location and random seed are fixed because both are global and could carry over from
    // an earlier test.
    void SetUp() override {
        platform::SetBackend(std::make_unique<platform::HeadlessBackend>());
        platform::SetSoundEnabled(true);
        cwd = std::make_unique<testutil::ScopedCwd>(dir.path());
        g_nLocation = 0;
        crt::srand(1);
    }
    // The lookup and g_diver are globals that outlive the fixture, so they are cleared before the
    // diver goes. The game's music is destroyed before the service it plays through, and the
    // backend is removed last, when nothing uses it.
    void TearDown() override {
        CGameMusic::SetDiverLookup(nullptr);
        g_diver = nullptr;
        game.reset();
        music.reset();
        cwd.reset();
        platform::SetBackend(nullptr);
    }
    // The cues' files, each a few beats long; the menu loop repeats.
    void WriteCues() {
        // Cue 7, the menu's ending, gets three beats (33075 frames, about 12.5 calls of Frame())
        // against two for the others. Cue 8 alone carries the loop marker.
        for (const auto& cue : g_musicCues)
            writeSegment(dir.file(cue.pszFile), cue.nId == 7 ? 3 : 2, cue.nId == 8);
    }
    // The order matters: CGameMusic loads its cues while it is constructed, so the files must
    // exist and CMusic must already be initialised. The helper may run again within one test once
    // game and music have been reset.
    void StartGameMusic() {
        WriteCues();
        music = std::make_unique<CMusic>();
        music->Init();
        ASSERT_TRUE(music->HasSynthesizer());
        game = std::make_unique<CGameMusic>();
        CGameMusic::SetDiverLookup(&lookupDiver);
        g_diver = &diver;
    }
    // One game frame: the music's update, then 60 ms of sound.
    void Frame() {
        game->Update();
        // 2646 stereo frames are 60 ms at 44100 Hz, and two samples a frame make 5292 values. The
        // sound itself is thrown away; rendering is what moves the music forward.
        std::vector<int16_t> out(2646 * 2);
        platform::Mixer::Get().Render(out.data(), 2646);
        // The segment is sampled once per frame, after rendering, and noted when it differs from
        // the last entry. A segment that restarts itself therefore leaves one entry, as the
        // looping menu does.
        if (music->IsPlaying() && (heard.empty() || heard.back() != music->GetCurrent()))
            heard.push_back(music->GetCurrent());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until another segment starts.
    void UntilNextSegment(int limit = 100) {
        // Waits for the list to grow, not for a particular segment, so callers compare the list
        // afterwards. The default limit of 100 frames is six seconds of sound, far longer than the
        // segments written here.
        size_t before = heard.size();
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (heard.size() > before) return;
        }
        FAIL() << "no other segment started";
    }

    // Declared first and so destroyed last: the folder must still exist when the working directory
    // is put back.
    testutil::TempDir dir;
    std::unique_ptr<testutil::ScopedCwd> cwd;
    std::unique_ptr<CMusic> music;
    std::unique_ptr<CGameMusic> game;
    FakeDiver diver;
    std::vector<int> heard; // segments in the order they sounded
};

TEST_F(MusicTest, LoadLowerCasesNamesAndFindsThemAgainInAnyCase) {
    writeSegment(dir.file("Menu Loop.sgt"), 2);
    writeSegment(dir.file("intense 1.sgt"), 2);
    dir.write("broken.sgt", "MThd\0\0\0\6garbage");
    music = std::make_unique<CMusic>();
    EXPECT_TRUE(GlobalPtr<CMusic>::Exists());
    EXPECT_EQ(music->Load("Menu Loop.sgt"), -1); // nothing to load with before Init
    music->Init();
    EXPECT_EQ(music->Load("Menu Loop.sgt"), 0);
    EXPECT_EQ(music->GetName(0), "menu loop.sgt");
    // Both spellings give index 0 again instead of adding an entry, which is why the next new name
    // gets 1.
    EXPECT_EQ(music->Load("MENU LOOP.SGT"), 0);
    EXPECT_EQ(music->Load("menu loop.sgt"), 0);
    EXPECT_EQ(music->Load("Intense 1.SGT"), 1);
    std::filesystem::create_directories(dir.path() / "folder.sgt");
    // A missing file fails quietly, while a file that exists but cannot be used is named on
    // stderr. The two captures below keep these cases apart.
    testing::internal::CaptureStderr();
    EXPECT_EQ(music->Load("missing.sgt"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* unusable : {"broken.sgt", "folder.sgt"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(music->Load(unusable), -1);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(unusable), std::string::npos) << said;
    }
    // The failed loads took no index: the count still covers just the two good segments.
    EXPECT_EQ(music->GetSegmentCount(), 2);

    EXPECT_EQ(music->IsPlaying(), 0);
    music->Play(5); // past the last: nothing
    EXPECT_EQ(music->GetCurrent(), -1);
    music->Play(-1); // below 0 counts as 0
    EXPECT_EQ(music->GetCurrent(), 0);
    EXPECT_EQ(music->IsPlaying(), 1);
    music->Stop();
    EXPECT_EQ(music->IsPlaying(), 0);
    music.reset();
    EXPECT_FALSE(GlobalPtr<CMusic>::Exists());
}

TEST_F(MusicTest, WithoutSoundMusicIsSilent) {
    writeSegment(dir.file("a.sgt"), 2);
    // Sound is off just while Init() runs and is back on before Load(). The failure below thus
    // shows that the choice is made at Init() and that turning sound on later does not undo it.
    platform::SetSoundEnabled(false);
    music = std::make_unique<CMusic>();
    music->Init();
    platform::SetSoundEnabled(true);
    EXPECT_EQ(music->Load("a.sgt"), -1);
    music->Play(0);
    EXPECT_EQ(music->IsPlaying(), 0);
}

TEST_F(MusicTest, ConstructionLoadsTheFourteenCues) {
    // The constructor needs a live CMusic to load into, and none has been made yet in this test.
    EXPECT_THROW(CGameMusic(), GlobalPtr<CMusic>::error);
    StartGameMusic();
    ASSERT_EQ(music->GetSegmentCount(), 14);
    // Cues are loaded in table order into an empty service, so segment number and cue id agree.
    // The other tests rely on this when they compare GetCurrent() and the heard list with cue ids.
    for (int id = 0; id < 14; ++id) EXPECT_EQ(g_musicCues[id].nSegment, id);
    EXPECT_EQ(music->GetName(2), "segment1.sgt");
    EXPECT_EQ(game->GetCue(), CGameMusic::CUE_NONE);
    EXPECT_EQ(game->GetNextCue(), CGameMusic::CUE_NONE);
    EXPECT_EQ(game->GetMode(), CGameMusic::MODE_NONE);
    EXPECT_TRUE(GlobalPtr<CGameMusic>::Exists());
}

TEST_F(MusicTest, SettingTheSameModeTwiceChangesNothing) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_MENU);
    // SetMode() merely queues the cue here; it becomes the current one in a later Update(), as the
    // checks after the frames show.
    EXPECT_EQ(game->GetNextCue(), 8);
    Frames(3);
    EXPECT_EQ(game->GetCue(), 8);
    EXPECT_EQ(game->GetNextCue(), CGameMusic::CUE_NONE);
    game->SetMode(CGameMusic::MODE_MENU);
    EXPECT_EQ(game->GetCue(), 8);
    EXPECT_EQ(game->GetNextCue(), CGameMusic::CUE_NONE);
    // Twenty frames are 52920 audio frames, more than two passes of the 22050-frame loop, so a
    // change at the segment's end would have shown up in the list.
    Frames(20); // the menu loop goes on and on
    EXPECT_EQ(heard, (std::vector<int>{8}));
}

TEST_F(MusicTest, LeavingTheMenuPlaysTheEndingThenTheDiveAmbience) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_MENU);
    // Five frames reach 13230 audio frames, just past the first beat, so the loop is left in
    // mid-play.
    Frames(5);
    ASSERT_EQ(heard, (std::vector<int>{8}));
    game->SetMode(CGameMusic::MODE_DIVE);
    EXPECT_EQ(game->GetCue(), 7);
    EXPECT_EQ(music->GetCurrent(), 7); // started at once (it takes over at the loop's next beat)
    Frames(1);
    EXPECT_EQ(game->GetNextCue(), 2); // the first ambient piece waits
    EXPECT_EQ(heard, (std::vector<int>{8, 7}));
    UntilNextSegment();
    EXPECT_EQ(heard, (std::vector<int>{8, 7, 2}));
    EXPECT_EQ(game->GetCue(), 2);
}

TEST_F(MusicTest, AmbientPiecesAndSilencesAlternateAtLocationFour) {
    StartGameMusic();
    // Set before the dive's first frame, since the location decides the ambient piece: 3 here,
    // where location 0 gives 2 in the other tests.
    g_nLocation = 4;
    game->SetMode(CGameMusic::MODE_MENU);
    game->SetMode(CGameMusic::MODE_DIVE); // nothing was playing: the ending is not started
    // Each call adds one entry to the list, so four calls cover two full rounds of piece and
    // silence.
    for (int i = 0; i < 4; ++i) UntilNextSegment();
    EXPECT_EQ(heard, (std::vector<int>{3, 11, 3, 11}));
    EXPECT_EQ(game->GetFightState(), 1);
}

TEST_F(MusicTest, SpearingSwitchesToAFightAndLandingWins) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_DIVE);
    Frames(3);
    ASSERT_EQ(heard, (std::vector<int>{2}));
    diver.hasCatch = true;
    Frame();
    // Either fight cue may be drawn, so the test accepts both and keeps the one chosen to check
    // the list later.
    EXPECT_TRUE(game->GetCue() == 0 || game->GetCue() == 1);
    EXPECT_EQ(music->GetCurrent(), game->GetCue());
    EXPECT_EQ(game->GetFightState(), 2);
    int intense = game->GetCue();
    Frames(2);
    diver.landed = true;
    Frame();
    EXPECT_EQ(game->GetCue(), 10);
    EXPECT_EQ(game->GetFightState(), 3);
    // Fifteen frames are 39690 audio frames, well beyond the two-beat win cue. With the fish still
    // held, no further segment follows it.
    Frames(15);
    EXPECT_EQ(heard, (std::vector<int>{2, intense, 10}));
    // Back at the surface without a fish the dive music starts over.
    diver = FakeDiver{};
    // Above the surface and with no catch, the fight state falls from 3 back to 0, from where a
    // new dive can start.
    diver.depth = -0.2f;
    Frame();
    EXPECT_EQ(game->GetFightState(), 0);
}

TEST_F(MusicTest, LostAndTakenFishEndTheFight) {
    struct {
        bool lost, taken;
        int cue;
    } cases[] = {{true, false, 9}, {false, true, 12}, {true, true, 9}};
    for (auto c : cases) {
        SCOPED_TRACE(c.cue);
        StartGameMusic();
        game->SetMode(CGameMusic::MODE_DIVE);
        Frames(2);
        // Cleared after the ambience has started, so the frame that follows differs by hasCatch
        // alone and must enter the fight.
        diver = FakeDiver{};
        diver.hasCatch = true;
        Frame();
        ASSERT_EQ(game->GetFightState(), 2);
        diver.lost = c.lost;
        diver.taken = c.taken;
        Frame();
        EXPECT_EQ(game->GetCue(), c.cue);
        EXPECT_EQ(music->GetCurrent(), c.cue);
        EXPECT_EQ(game->GetFightState(), 3);
        game.reset();
        music.reset();
        // A leftover lost or taken flag would disturb the next round's opening frames, and old
        // entries in the list would mix two runs.
        diver = FakeDiver{};
        heard.clear();
    }
}

TEST_F(MusicTest, AFishLostBeforeTheFightPlaysTheFailCue) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_DIVE);
    Frames(2);
    ASSERT_EQ(game->GetFightState(), 1);
    // The fish is lost without hasCatch having been seen. The fail cue still plays, but the state
    // stays at 1 because no fight was under way.
    diver.lost = true;
    Frame();
    EXPECT_EQ(game->GetCue(), 9);
    EXPECT_EQ(game->GetFightState(), 1);
}

TEST_F(MusicTest, AtTheSurfaceWithoutAFishNothingStarts) {
    StartGameMusic();
    // Depth 0 counts as the surface: the dive mode is set, yet the state stays 0 and nothing is
    // queued. Going down to 0.5 is enough to start the ambience without another SetMode().
    diver.depth = 0.0f;
    game->SetMode(CGameMusic::MODE_DIVE);
    Frames(10);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(game->GetFightState(), 0);
    EXPECT_EQ(game->GetNextCue(), CGameMusic::CUE_NONE);
    diver.depth = 0.5f;
    Frames(2);
    EXPECT_EQ(heard, (std::vector<int>{2}));
}

// Leaving a mode while its music plays: what is started at once and what is queued.
TEST_F(MusicTest, SetModeByTheModeLeftAndEntered) {
    using G = CGameMusic;
    // No frame runs between the mode change and the checks, so each row shows what SetMode() does
    // by itself. From menu to pier, for example, the ending 7 starts at once and 6 waits; from
    // dive to pier, 2 plays on and 6 waits.
    struct {
        int from, to;
        int playing; // the cue that plays in the mode left
        int cue;     // the cue after the change
        bool stops;
        int next;
    } cases[] = {
        {G::MODE_PIER, G::MODE_DIVE, 6, 5, false, G::CUE_NONE},
        {G::MODE_MENU, G::MODE_PIER, 8, 7, false, 6},
        {G::MODE_COLLECTION, G::MODE_MENU, 13, G::CUE_STOP, true, 8},
        {G::MODE_DIVE, G::MODE_COLLECTION, 2, G::CUE_STOP, true, 13},
        {G::MODE_DIVE, G::MODE_PIER, 2, 2, false, 6},
        {G::MODE_DIVE, G::MODE_MENU, 2, 2, false, 8},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        StartGameMusic();
        game->SetMode(c.from);
        // Three frames are 7938 audio frames: long enough for the cue to start, too short for a
        // two-beat segment to end.
        Frames(3);
        ASSERT_EQ(music->GetCurrent(), c.playing);
        ASSERT_EQ(music->IsPlaying(), 1);
        game->SetMode(c.to);
        EXPECT_EQ(game->GetMode(), c.to);
        EXPECT_EQ(game->GetCue(), c.cue);
        EXPECT_EQ(game->GetNextCue(), c.next);
        EXPECT_EQ(music->IsPlaying(), c.stops ? 0 : 1);
        // After a stop the cue is CUE_STOP, which is no segment number, so there is nothing to
        // compare it with.
        if (!c.stops) {
            EXPECT_EQ(music->GetCurrent(), c.cue);
        }
        game.reset();
        music.reset();
        heard.clear();
    }
}

TEST_F(MusicTest, DiveWithoutADiverRaises) {
    StartGameMusic();
    CGameMusic::SetDiverLookup(nullptr);
    // Entering the mode does not ask for the diver; the error comes from Update(). The menu needs
    // no diver, so the same object works again after the switch.
    game->SetMode(CGameMusic::MODE_DIVE);
    EXPECT_THROW(game->Update(), GlobalPtr<IDiverMusicState>::error);
    game->SetMode(CGameMusic::MODE_MENU);
    EXPECT_NO_THROW(game->Update());
}

TEST_F(MusicTest, PierCollectionAndSilence) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_PIER);
    EXPECT_EQ(game->GetNextCue(), 6);
    Frames(2);
    EXPECT_EQ(heard, (std::vector<int>{6}));
    game->SetMode(CGameMusic::MODE_MENU); // leaving the pier while "you win" plays
    EXPECT_EQ(game->GetCue(), 5);
    EXPECT_EQ(music->GetCurrent(), 5);
    // Cue 5 was already started by SetMode(), but the list is filled in Frame(), so the first wait
    // records it and the second records the loop.
    UntilNextSegment(); // the win ending, at once
    UntilNextSegment(); // then the menu loop
    EXPECT_EQ(heard, (std::vector<int>{6, 5, 8}));

    game->SetMode(CGameMusic::MODE_COLLECTION); // leaving the menu: the ending
    EXPECT_EQ(game->GetCue(), 7);
    EXPECT_EQ(game->GetNextCue(), 13);
    UntilNextSegment();
    UntilNextSegment();
    EXPECT_EQ(heard, (std::vector<int>{6, 5, 8, 7, 13}));
    game->SetMode(CGameMusic::MODE_DIVE); // leaving the collection screen stops the music
    EXPECT_EQ(game->GetCue(), CGameMusic::CUE_STOP);
    EXPECT_EQ(music->IsPlaying(), 0);

    game->SetMode(CGameMusic::MODE_MENU);
    Frames(2);
    EXPECT_EQ(music->IsPlaying(), 1);
    // Silencing clears the current and the queued cue but keeps the mode. That is how Silence(0)
    // can queue cue 8 again without a new SetMode().
    game->Silence(1);
    EXPECT_EQ(music->IsPlaying(), 0);
    EXPECT_EQ(game->GetCue(), CGameMusic::CUE_NONE);
    EXPECT_EQ(game->GetNextCue(), CGameMusic::CUE_NONE);
    Frames(3);
    EXPECT_EQ(music->IsPlaying(), 0);
    game->Silence(0);
    EXPECT_EQ(game->GetNextCue(), 8);
    Frames(1);
    EXPECT_EQ(music->GetCurrent(), 8);
    EXPECT_EQ(music->IsPlaying(), 1);
}

} // namespace

// The fight cue is chosen from the music's own random sequence: the game's stays where it was,
// so a dive goes the same way with music or without.
TEST_F(MusicTest, ChoosingTheFightCueLeavesTheGamesRandomNumbersAlone) {
    StartGameMusic();
    game->SetMode(CGameMusic::MODE_DIVE);
    Frames(3);
    // Seeded right before the frame that picks the fight cue, so the state still being 77
    // afterwards means that this Update() drew nothing from the game's sequence.
    crt::srand(77);
    diver.hasCatch = true;
    Frame();
    // Without this the test could pass with no fight cue having been chosen at all.
    ASSERT_EQ(game->GetFightState(), 2);
    EXPECT_EQ(crt::randState(), 77u);
}
