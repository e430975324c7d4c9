// The saved-games list, the options screen and what the main menu opens after a dive or from
// one: "Save Game?", the collection's buttons, the handbook.
#include "files/saved/SavedGame.h"
#include "golden/GoldenImage.h"
#include "menu/controls/CtrlListBox.h"
#include "menu/screens/DlgGameList.h"
#include "menu/screens/DlgMessageBox.h"
#include "menu/screens/DlgOptions.h"
#include "menu/screens/DlgPlayMenu.h"
#include "menu/screens/DlgQuit.h"
#include "menu/screens/ScreensFixture.h"

using namespace screentest;

namespace {

// Walks through the screens around saved games, the options, and what the main menu opens after or
// during a dive. A test opens the main menu with an entry value, clicks controls by id, and checks
// which dialog is on top, the main menu's result and the game-state globals. Entries and
// ClickEntry work on the list box through window messages, so they need the saved-games list to be
// open. Where a game is saved and loaded again, the globals are changed in between, so that the
// expected values can come only from the file.
class GameListTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Saved games are listed for a diver, so one has to exist before a test saves or loads.
        MakeDiver("Ann");
    }
    std::string Text(CDialogBitmap* dlg, int id) {
        std::string t;
        dlg->GetControl(id)->GetWindowText(t);
        return t;
    }
    std::vector<std::string> Entries(CDialogBitmap* dlg) {
        std::vector<std::string> out;
        CCtrlBase* list = dlg->GetControl(CDlgGameList::kList);
        for (LRESULT i = 0; i < list->SendMessage(LB_GETCOUNT); ++i) {
            // LB_GETTEXT is given no buffer size, so an entry has to fit in 255 characters and the
            // terminator.
            char buf[256] = {};
            list->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            out.emplace_back(buf);
        }
        return out;
    }
    void ClickEntry(CDialogBitmap* dlg, int index) {
        CCtrlBase* list = dlg->GetControl(CDlgGameList::kList);
        // The click is imitated in two steps: the list gets its selection, then the dialog gets
        // the click message with the index and the list. That message is posted, so the dialog
        // does not act on it until frames run.
        list->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index));
        dlg->PostMessage(CCtrlListBox::WM_LIST_CLICKED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(list));
        Frame(2); // the message, then a frame drawn with its result
    }
};

} // namespace

TEST_F(GameListTest, DeletingTheSelectedGameEmptiesTheNameAndRefreshesTheList) {
    // Both games are saved with location 2, the value looked for after loading at the end.
    g_nLocation = 2;
    ASSERT_TRUE(SaveGame("reef.mfn"));
    ASSERT_TRUE(SaveGame("kelp.mfn"));
    OpenMain(7);
    Click(CDlgMainMenu::kPlay);
    Click(CDlgPlayMenu::kLoadGame);
    auto* list = Top<CDlgGameList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetControl(CDlgGameList::kLabel), nullptr); // load mode: no "New filename:"
    // The names come without their extension and in alphabetical order, not in the order of
    // saving, so index 1 is "reef".
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"kelp", "reef"}));
    ClickEntry(list, 1);
    EXPECT_EQ(Text(list, CDlgGameList::kName), "reef");
    EXPECT_TRUE(golden::Match("menu_game_list", Back()->Pixels(), 640, 480, Back()->PitchPixels()));

    Click(CDlgGameList::kDelete);
    // The delete question uses the same dialog class as the main menu's quit question, so its text
    // is checked too.
    auto* question = Top<CDlgQuit>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Text(question, CDlgQuit::kText), "Do you wish to delete reef");
    Click(IDOK);
    EXPECT_EQ(Top(), list);
    EXPECT_EQ(Entries(list), std::vector<std::string>{"kelp"});
    EXPECT_EQ(Text(list, CDlgGameList::kName), "");
    // The shown name and the stored one are both emptied; the OK click below relies on this to be
    // asked for a name.
    EXPECT_EQ(list->m_strFile, "");
    std::vector<std::string> games;
    // Reads the saved games again, apart from the list box, to show that the file went and not
    // just its row.
    ListSavedGames(games);
    EXPECT_EQ(games, std::vector<std::string>{"kelp"});

    // OK without a name asks for one; with one the game loads and the dive starts.
    Click(IDOK);
    ASSERT_NE(Top<CDlgMessageBox>(), nullptr);
    // Closes the message box alone; the saved-games list stays open and is used again below.
    Click(IDOK);
    // Cleared so that a 2 afterwards must come from the loaded game.
    g_nLocation = 0;
    ClickEntry(list, 0);
    Click(IDOK);
    EXPECT_EQ(g_nLocation, 2);
    EXPECT_EQ(m_main->GetResult(), 1);
}

TEST_F(GameListTest, NoGamesToLoadSaysSoAndGoesBack) {
    OpenMain(7);
    Click(CDlgMainMenu::kPlay);
    Click(CDlgPlayMenu::kLoadGame);
    auto* box = Top<CDlgMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(box, CDlgMessageBox::kText), "No Games to load for this diver");
    EXPECT_TRUE(golden::Match("menu_message_box", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    Click(IDOK);
    EXPECT_EQ(Top(), m_main.get()); // the list ends with 2, the play menu too
}

TEST_F(GameListTest, AfterACampaignDiveSaveGameAsksAndSavesUnderTheTypedName) {
    g_nGameType = GAME_CAMPAIGN;
    g_nLocation = 1;
    // A recognisable result to find again after the game has been saved, the state reset and the
    // game loaded.
    g_profile.best[0][0] = 120;
    OpenMain(MENU_ENTRY_AFTER_DIVE);
    auto* question = Top<CDlgQuit>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Text(question, CDlgQuit::kText), "Save Game?");
    EXPECT_TRUE(golden::Match("menu_question", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    Click(IDOK);
    auto* list = Top<CDlgGameList>();
    ASSERT_NE(list, nullptr);
    // m_nPending tells the main menu which child's closing it is waiting for; a yes to the
    // question moved it on to the save list.
    EXPECT_EQ(m_main->m_nPending, CDlgMainMenu::PENDING_SAVE_LIST);
    list->GetControl(CDlgGameList::kName)->SetWindowText("First Reef");
    Click(IDOK);
    EXPECT_EQ(Top(), m_main.get());
    std::vector<std::string> games;
    ListSavedGames(games);
    // The typed "First Reef" is listed in lower case, yet LoadGame below finds it with the
    // capitals.
    ASSERT_EQ(games, std::vector<std::string>{"first reef"});
    ResetGameState();
    g_profile = diverProfile{};
    ASSERT_TRUE(LoadGame("First Reef.mfn"));
    EXPECT_EQ(g_nLocation, 1);
    EXPECT_EQ(g_profile.best[0][0], 120);

    // A single dive does not ask.
    m_main.reset();
    g_nGameType = GAME_SINGLE_DIVE;
    OpenMain(MENU_ENTRY_AFTER_DIVE);
    EXPECT_EQ(Top(), m_main.get());
}

TEST_F(GameListTest, CollectionAndHandbookFromADive) {
    // The first button ends the main menu with 1 and leaves a request behind, 1004 ends it with 1
    // and no request, and Cancel leaves the main menu open with result 0.
    const struct {
        int button, result, request;
    } cases[] = {{1051, 1, REQUEST_CATCH_LANDED}, {1004, 1, 0}, {IDCANCEL, 0, 0}};
    for (const auto& c : cases) {
        m_main.reset();
        // The request outlives the menu, so it is cleared for each round; otherwise the first
        // button's request would show up in the second.
        g_nRequest = 0;
        g_bDiveInProgress = 1; // a campaign dive with a fish landed, waiting for the pier
        g_nCatch[0] = -20;
        OpenMain(MENU_ENTRY_COLLECTION);
        ASSERT_EQ(m_main->m_nPending, CDlgMainMenu::PENDING_COLLECTION);
        Click(c.button);
        EXPECT_EQ(m_main->GetResult(), c.result) << c.button;
        EXPECT_EQ(g_nRequest, c.request) << c.button;
    }
    m_main.reset();
    // Set to a different state first, so that SECTION_FINISHED can be put down to closing the
    // handbook.
    g_nSectionState = SECTION_MENU;
    OpenMain(MENU_ENTRY_HANDBOOK);
    ASSERT_EQ(m_main->m_nPending, CDlgMainMenu::PENDING_HANDBOOK);
    Click(IDOK);
    EXPECT_EQ(m_main->GetResult(), 1); // back to the dive
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
}

TEST_F(GameListTest, MainOnTheKeyBindingScreenClosesTheOptionsToo) {
    OpenMain(7);
    Click(CDlgMainMenu::kOptions);
    auto* options = Top<CDlgOptions>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(golden::Match("menu_options", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
    Click(CDlgOptions::kControlOptions);
    ASSERT_NE(Top(), options);
    // One click closes two screens: the key bindings and the options beneath them. The main menu
    // stays open, hence its result of 0.
    Click(CDlgOptionsBase::kMain);
    EXPECT_EQ(Top(), m_main.get());
    EXPECT_EQ(m_main->GetResult(), 0);
}
