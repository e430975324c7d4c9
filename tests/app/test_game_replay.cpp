// The whole game from its first frame, headless: a pilot skips the start-up clips with a click,
// makes a diver by typing and clicking, starts the campaign, dives and lands a fish, goes from
// the collection screen to the pier, answers "Save Game?", saves under a typed name and quits.
// The built program replays the pilot's input; the saved game, the records and the profile it
// wrote are read back.
#include "files/saved/SavedGame.h"
#include "play/GamePilot.h"

#include <fstream>
#include <iterator>

using namespace pilot;

namespace {

class GameReplay : public GamePilot {
protected:
    void SetUp() override {
        std::filesystem::remove_all(Content().file("save"));
        RemoveDialogData();
        Start(-1);
    }
    void TearDown() override {
        GamePilot::TearDown();
        std::filesystem::remove_all(Content().file("save"));
    }
};

} // namespace

TEST_F(GameReplay, FromTheFirstFrameToASavedCampaignAndQuit) {
    // The start-up clips, each skipped by a click.
    for (int clip = 0; clip < 10 && TopScreen() && TopScreen()->GetTemplateId() == 123; ++clip) {
        Event("button 0 down");
        Tick();
        Event("button 0 up");
        Tick();
        Tick();
    }
    ASSERT_TRUE(WaitForScreen(116)) << "no new-diver screen: " << (TopScreen() ? TopScreen()->GetTemplateId() : -1);
    Type({DIK_K, DIK_A, DIK_I});
    Click(IDOK);
    ASSERT_TRUE(WaitForScreen(121)) << "no diver selection";
    Click(IDOK);
    ASSERT_TRUE(WaitForScreen(114)) << "no main menu";
    Click(1053); // "Play"
    ASSERT_TRUE(WaitForScreen(118)) << "no play menu";
    Click(1010); // "Continue/Start Campaign"
    for (int i = 0; i < 30 && g_nSectionState != SECTION_DIVE; ++i) Tick();
    ASSERT_EQ(g_nGameType, GAME_CAMPAIGN);
    ASSERT_EQ(g_nLocation, 0);

    const int limit = 7000;
    HuntUntilLanded(limit);
    ASSERT_TRUE(WaitForScreen(103)) << "no collection screen after " << m_nTicks << " frames";
    Click(1051); // "Pier"
    while (g_nSectionState != SECTION_PIER && m_nTicks < limit) Tick();
    ASSERT_EQ(g_nSectionState, SECTION_PIER);
    const int slot = WeighedSlot();
    ASSERT_GE(slot, 0);
    const int32_t species = g_nTargetSpecies[slot], pounds = g_nCatch[slot];
    while (g_nSectionState == SECTION_PIER && m_nTicks < limit + 300) Tick();

    ASSERT_TRUE(WaitForScreen(119)) << "no \"Save Game?\"";
    Click(IDOK); // "&Yes"
    ASSERT_TRUE(WaitForScreen(105)) << "no game list";
    Type({DIK_R, DIK_E, DIK_E, DIK_F});
    Click(IDOK);
    ASSERT_TRUE(WaitForScreen(114));
    Click(1055); // "Quit"
    ASSERT_TRUE(WaitForScreen(119));
    Click(IDOK); // "&Yes"
    EXPECT_TRUE(m_bQuit);
    const uint64_t frames = m_backend->FramesPresented() + 20;
    std::vector<std::string> games;
    ListSavedGames(games);
    ASSERT_EQ(games, std::vector<std::string>{"reef"}); // the pilot's own run saved it

    // The program from the same start, with the pilot's input.
    TearDown();
    std::filesystem::remove(Content().file("game.rec"));
    RemoveDialogData();
    testutil::TempDir settings;
    ASSERT_EQ(Replay("--frames " + std::to_string(frames) + " --shot " + std::to_string(frames - 1) + "=" +
                         settings.file("late.png"),
                     settings),
              0)
        << testutil::readFile(settings.file("out.txt"));
    EXPECT_FALSE(std::filesystem::exists(settings.file("late.png"))) << "the game did not quit";
    ExpectReplayFramesAreThePilots(settings);

    // The saved game.
    const std::string file = Content().file("save/kai/reef.mfn");
    ASSERT_TRUE(std::filesystem::exists(file)) << testutil::readFile(settings.file("out.txt"));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    savedGame game;
    ASSERT_TRUE(ParseSavedGame(bytes, game));
    EXPECT_EQ(game.profile.Name(), "kai");
    EXPECT_EQ(game.nGameType, GAME_CAMPAIGN);
    EXPECT_EQ(game.profile.best[0][slot], pounds);

    // The records: the fish in the campaign table, held by the diver.
    ExpectRecord(1, species, pounds, "kai");

    // The profile: the current diver, as made and chosen on the menus (the results of a
    // campaign are kept by its saved games; the stored profile is written by the selection).
    platform::settings::SetConfigDir(settings.str());
    ResetProfileState();
    EXPECT_EQ(GetCurrentDiver(), "kai");
    const diverProfile stored = ReadProfile("kai");
    EXPECT_EQ(stored.Name(), "kai");
    EXPECT_EQ(stored.bFemale, 1);
    EXPECT_EQ(stored.bFemale, game.profile.bFemale);
    EXPECT_EQ(stored.nSkill, game.profile.nSkill);
    EXPECT_EQ(stored.best[0][slot], 0);
    ResetProfileState();
    platform::settings::SetConfigDir("");
}
