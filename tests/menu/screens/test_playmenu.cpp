// The play menu and the location choice: what each button leaves in the game state, the
// location click, "Back" putting the game state back, and the campaign whose results are all
// set.
#include "golden/GoldenImage.h"
#include "platform/Clock.h"
#include "menu/controls/CtrlRadio.h"
#include "menu/screens/DlgGameList.h"
#include "menu/screens/DlgLocation.h"
#include "menu/screens/DlgPlayMenu.h"
#include "menu/screens/ScreensFixture.h"

using namespace screentest;

namespace {

const char* kLocations =
    "; where the diver can go\n"
    "Mission Location\n"
    "[Catalina Island]\nKelp forests off California.\nmenuData\\bitmaps\\cat.bmp\n"
    "[Coiba Island]\nA marine park off Panama.\n"
    "[Aliwal Shoal]\nA reef off South Africa.\nmenuData\\bitmaps\\ali.bmp\n"
    "[Niihau Island]\nClear water off Hawaii.\n"
    "[Guadalupe Island]\nOpen ocean off Mexico.\n"
    "[Great Barrier Reef]\nCoral off Australia.\n";

class PlayMenuTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Write("menuData/locations.txt", kLocations);
        MakeDiver("Ann");
        OpenMain();
        Click(CDlgMainMenu::kPlay);
        m_play = Top<CDlgPlayMenu>();
        ASSERT_NE(m_play, nullptr);
    }
    int RadioCount(CDlgLocation* loc) {
        int n = 0;
        while (loc->GetControl(CDlgLocation::kFirstRadio + n)) ++n;
        return n;
    }
    CDlgPlayMenu* m_play = nullptr;
};

} // namespace

TEST_F(PlayMenuTest, ClickingALocationStartsTheDiveThere) {
    EXPECT_TRUE(golden::Match("menu_play", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    Click(CDlgPlayMenu::kSingleDive);
    auto* loc = Top<CDlgLocation>();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(g_nGameType, GAME_SINGLE_DIVE);
    ASSERT_EQ(RadioCount(loc), 6); // a single dive offers every location
    EXPECT_EQ(loc->m_names[5], "Great Barrier Reef");
    std::string title;
    loc->GetControl(CDlgLocation::kTitle)->GetWindowText(title);
    EXPECT_EQ(title, "Mission Location");
    EXPECT_TRUE(golden::Match("menu_location", Back()->Pixels(), 640, 480, Back()->PitchPixels()));

    Click(CDlgLocation::kFirstRadio + 3); // "Niihau Island"
    EXPECT_EQ(g_nLocation, 3);
    EXPECT_EQ(m_main->GetResult(), 1); // the location ends the play menu and the main menu
    EXPECT_EQ(m_menu->GetCurrentDialog(), m_frame.get());
}

TEST_F(PlayMenuTest, BackPutsTheGameStateAsItWas) {
    g_nLocation = 4;
    g_nGameType = GAME_CAMPAIGN;
    g_nCatch[1] = 250;
    g_profile.best[2][1] = 77;
    g_profile.nFirstOpenLocation = 2;
    // The play menu keeps the state it was opened with: open it again.
    Click(IDCANCEL);
    Click(CDlgMainMenu::kPlay);
    m_play = Top<CDlgPlayMenu>();
    ASSERT_NE(m_play, nullptr);

    for (int button : {CDlgPlayMenu::kSingleDive, CDlgPlayMenu::kSelectLocation}) {
        Click(button);
        ASSERT_NE(Top<CDlgLocation>(), nullptr);
        EXPECT_EQ(g_nLocation, 0);
        EXPECT_EQ(g_nCatch[1], 0);
        Click(CDialogBitmap::kBackCommand);
        EXPECT_EQ(Top(), m_play) << button;
        EXPECT_EQ(g_nLocation, 4);
        EXPECT_EQ(g_nGameType, GAME_CAMPAIGN);
        EXPECT_EQ(g_nCatch[1], 250);
        EXPECT_EQ(g_bDiscardDive, 0); // the suspended dive is kept
        EXPECT_EQ(g_profile.best[2][1], 77);
        EXPECT_EQ(g_profile.nFirstOpenLocation, 2);
    }
    // "&Main" on the location screen leaves the play menu for the main menu.
    Click(CDlgPlayMenu::kSingleDive);
    Click(IDCANCEL);
    EXPECT_EQ(Top(), m_main.get());
    EXPECT_EQ(m_main->GetResult(), 0);
}

TEST_F(PlayMenuTest, CampaignStartsAtTheFirstOpenLocationOrOffersAllWhenEveryResultIsSet) {
    g_profile.best[0][0] = g_profile.best[0][1] = g_profile.best[0][2] = 10;
    g_profile.best[1][0] = 5;
    Click(CDlgPlayMenu::kContinue);
    EXPECT_EQ(g_nLocation, 1); // best[1][1] is the first result not set
    EXPECT_EQ(g_nGameType, GAME_CAMPAIGN);
    EXPECT_EQ(m_main->GetResult(), 1);

    m_main.reset();
    OpenMain(7); // no screen to open first
    for (auto& row : g_profile.best)
        for (int32_t& b : row) b = 40;
    Click(CDlgMainMenu::kPlay);
    Click(CDlgPlayMenu::kContinue);
    auto* loc = Top<CDlgLocation>();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(RadioCount(loc), 6);
    Click(CDlgLocation::kFirstRadio + 5);
    EXPECT_EQ(g_nLocation, 5);
    EXPECT_EQ(m_main->GetResult(), 1);
}

TEST_F(PlayMenuTest, CampaignLocationsStopAtTheFirstOpenOneAndContinueResumesADive) {
    g_profile.best[0][0] = g_profile.best[0][1] = g_profile.best[0][2] = 10;
    Click(CDlgPlayMenu::kSelectLocation);
    auto* loc = Top<CDlgLocation>();
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(RadioCount(loc), 2); // the first location done, the second reached
    Click(CDialogBitmap::kBackCommand);

    g_bDiveInProgress = 1;
    g_nLocation = 2;
    g_nCatch[0] = -31;
    Click(CDlgPlayMenu::kContinue);
    EXPECT_EQ(m_main->GetResult(), 1);
    EXPECT_EQ(g_nLocation, 2);
    EXPECT_EQ(g_nCatch[0], -31);
    EXPECT_EQ(g_bDiscardDive, 0);
}

TEST_F(PlayMenuTest, NewCampaignClearsTheResultsAndStartsAtTheFirstLocation) {
    g_profile.best[3][2] = 9;
    g_nLocation = 3;
    Click(CDlgPlayMenu::kNewCampaign);
    EXPECT_EQ(g_profile.best[3][2], 0);
    EXPECT_EQ(g_nLocation, 0);
    EXPECT_EQ(g_bDiscardDive, 1); // a dive still suspended is not resumed
    EXPECT_EQ(m_main->GetResult(), 1);
}

TEST_F(ScreensTest, LocationScreenWithoutItsFileHasNoLocationsAndEnterDoesNothing) {
    MakeDiver("Ann");
    OpenMain(7);
    g_nGameType = GAME_SINGLE_DIVE;
    auto* loc = new CDlgLocation(m_main.get(), "menuData\\locations.txt");
    Frame();
    EXPECT_EQ(loc->GetControl(CDlgLocation::kFirstRadio), nullptr);
    EXPECT_TRUE(loc->m_names.empty());
    Script("1 key 28 down\n2 key 28 up");
    Frame(2);
    EXPECT_EQ(Top(), loc);
    Click(CDialogBitmap::kBackCommand);
    // "Back" closes the screen (its parent deletes it) and leaves the parent on top.
    EXPECT_EQ(Top(), m_main.get());
}

TEST_F(PlayMenuTest, LocationBackgroundFollowsThePointerAfterAPause) {
    // The first and third locations have pictures (any file registers); the others fall back.
    std::filesystem::create_directories(m_root.path() / "menuData" / "bitmaps");
    Write("menuData/bitmaps/cat.bmp", "x");
    Write("menuData/bitmaps/ali.bmp", "x");
    Click(CDlgPlayMenu::kSingleDive);
    auto* loc = Top<CDlgLocation>();
    ASSERT_NE(loc, nullptr);
    ASSERT_EQ(loc->m_backgrounds.size(), 6u);
    const int cat = loc->m_backgrounds[0], ali = loc->m_backgrounds[2];
    EXPECT_NE(cat, CDialogBitmap::kDefaultBackground);
    EXPECT_NE(ali, CDialogBitmap::kDefaultBackground);
    EXPECT_NE(ali, cat);
    EXPECT_EQ(loc->m_backgrounds[1], CDialogBitmap::kDefaultBackground);
    EXPECT_EQ(loc->GetBackground(), cat);

    const POINT p = Centre(CDlgLocation::kFirstRadio + 2);
    MoveTo(p.x, p.y);
    Frame();
    EXPECT_EQ(m_menu->GetFocusWindow(), loc->GetControl(CDlgLocation::kFirstRadio + 2));
    EXPECT_EQ(loc->WantedBackground(), ali);
    platform::Sleep(500);
    Frame();
    EXPECT_EQ(loc->GetBackground(), cat); // not yet: the pointer may be passing by
    platform::Sleep(400);
    Frame();
    EXPECT_EQ(loc->GetBackground(), ali);
}
