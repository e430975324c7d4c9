// The main menu: its picture with the pointer on a button, its use by mouse and by keys, what
// it opens at the start of the game, and the movie list.
#include "golden/GoldenImage.h"
#include "menu/screens/DlgNewDiver.h"
#include "menu/screens/DlgPlayMenu.h"
#include "menu/screens/DlgQuit.h"
#include "menu/screens/DlgSelectDiver.h"
#include "menu/screens/ScreensFixture.h"

using namespace screentest;
using menutest::SoundsPlayed;

TEST_F(ScreensTest, MainMenuPictureWithThePointerOnAButton) {
    MakeDiver("Ann");
    OpenMain();
    ASSERT_EQ(Top(), m_main.get());
    const POINT p = Centre(CDlgMainMenu::kOptions);
    MoveTo(p.x, p.y);
    Frame();
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(CDlgMainMenu::kOptions));
    EXPECT_TRUE(golden::Match("menu_main", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
}

TEST_F(ScreensTest, MainMenuPlayOpensThePlayMenuAndQuitAsksFirst) {
    MakeDiver("Ann");
    OpenMain();
    Click(CDlgMainMenu::kPlay);
    EXPECT_NE(Top<CDlgPlayMenu>(), nullptr);
    EXPECT_EQ(m_main->m_nPending, CDlgMainMenu::PENDING_PLAY_MENU);
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"rollover", "click"}));
    Click(IDCANCEL); // "Main Menu"
    EXPECT_EQ(Top(), m_main.get());
    EXPECT_EQ(m_main->GetResult(), 0);

    Click(CDlgMainMenu::kQuit);
    ASSERT_NE(Top<CDlgQuit>(), nullptr);
    Click(IDCANCEL); // "&No"
    EXPECT_EQ(Top(), m_main.get());
    EXPECT_EQ(m_main->GetResult(), 0);
    Click(CDlgMainMenu::kQuit);
    Click(IDOK); // "&Yes"
    EXPECT_EQ(m_main->GetResult(), 2);
    EXPECT_EQ(m_menu->GetCurrentDialog(), m_frame.get());
}

TEST_F(ScreensTest, MainMenuKeysReachEveryButton) {
    MakeDiver("Ann");
    OpenMain();
    // Down moves the highlight down the screen, Tab in window order.
    Script("1 key 208 down\n2 key 208 up\n3 key 208 down\n4 key 208 up\n5 key 15 down\n6 key 15 up");
    Frame(6);
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(CDlgMainMenu::kOptions));
    auto* options = dynamic_cast<CCtrlButton*>(m_main->GetControl(CDlgMainMenu::kOptions));
    EXPECT_TRUE(options->m_nState & kDrawHighlight);
    Script("1 key 200 down\n2 key 200 up\n3 key 200 down\n4 key 200 up\n5 key 200 down\n6 key 200 up");
    Frame(6);
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(CDlgMainMenu::kQuit)); // up past Play to Quit
    Script("1 key 28 down\n2 key 28 up");
    Frame(2);
    EXPECT_NE(Top<CDlgQuit>(), nullptr); // Quit, by Enter, asks
    Script("1 key 1 down\n2 key 1 up"); // Escape: No
    Frame(2);
    EXPECT_EQ(Top(), m_main.get());

    // Enter with no button highlighted is "Play"; Escape is "Quit".
    m_main.reset();
    OpenMain();
    Script("1 key 28 down\n2 key 28 up");
    Frame(2);
    EXPECT_NE(Top<CDlgPlayMenu>(), nullptr);
    Script("1 key 1 down\n2 key 1 up\n3 key 1 down\n4 key 1 up");
    Frame(4);
    EXPECT_NE(Top<CDlgQuit>(), nullptr);
}

TEST_F(ScreensTest, WithNoDiverTheGameStartsWithANewDiverThatCannotBeCancelled) {
    OpenMain();
    auto* select = dynamic_cast<CDlgSelectDiver*>(m_main->GetChild());
    ASSERT_NE(select, nullptr);
    auto* created = Top<CDlgNewDiver>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetControl(IDCANCEL), nullptr);
    Script("1 key 1 down\n2 key 1 up"); // Escape does not leave the game without a diver
    Frame(2);
    EXPECT_EQ(Top(), created);

    created->GetControl(CDlgNewDiver::kName)->SetWindowText("Bea");
    Click(IDOK);
    EXPECT_EQ(Top(), select);
    std::string shown;
    select->GetControl(CDlgSelectDiver::kDivers)->GetWindowText(shown);
    EXPECT_EQ(shown, "Bea");
    Click(IDOK);
    EXPECT_EQ(Top(), m_main.get());
    EXPECT_EQ(GetCurrentDiver(), "Bea");
    EXPECT_EQ(g_profile.Name(), "Bea");
    EXPECT_EQ(g_profile.bFemale, 1);
    EXPECT_EQ(g_profile.nSkill, 2); // Easy
}

TEST_F(ScreensTest, MovieListGivesEveryClipOrOnlyTheLast) {
    EXPECT_TRUE(CDlgMainMenu::ReadMovieList(false).empty()); // no file: no clips
    Write("menuData/movieList.script", "; start-up clips\nmenuData\\one.avi\n\nmenuData\\two.avi\nmenuData\\three.avi\n");
    EXPECT_EQ(CDlgMainMenu::ReadMovieList(false),
              (std::vector<std::string>{"menuData\\one.avi", "menuData\\two.avi", "menuData\\three.avi"}));
    EXPECT_EQ(CDlgMainMenu::ReadMovieList(true), (std::vector<std::string>{"menuData\\three.avi"}));
}
