// The handbook, the collection, the high-score menu and the record tables: their pages,
// buttons and pictures.
#include "app/GameState.h"
#include "device/TextureCache.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "golden/GoldenImage.h"
#include "menu/MenuFixture.h"
#include "menu/controls/CtrlD3d.h"
#include "menu/screens/DlgCollection.h"
#include "menu/screens/DlgHandbook.h"
#include "menu/screens/DlgHighScores.h"
#include "platform/Clock.h"
#include "scene/UnderwaterScene.h"

#include <fstream>

using namespace menutest;

namespace {

// Builds the handbook, collection and record screens straight on m_frame, without the main menu,
// and works them with WM_COMMAND messages instead of clicks. SetUp clears the shared game state
// and writes three fish with their texts, models and a page list; TearDown clears the shared state
// again. Show puts the current screen in m_screen, which Command, Text and Has then use, so a test
// calls Show before them. Globals, extended templates and record files have to be ready before
// Show, because the screen takes its controls from them as it is built.
class InfoScreensTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ResetGameState();
        g_profile = diverProfile{};
        // The database is shared by the handbook screens and outlives them, so texts left by an
        // earlier test are dropped here.
        CDlgHandbook::Database() = {};
        texturecache::Reset();
        // Textures are made from their names, so the models need no picture files.
        texturecache::SetLoader([](const std::string& name) { return underwater::MakeTexture(name); });
        std::filesystem::create_directories(m_root.path() / "menuData");
        std::filesystem::create_directories(m_root.path() / "fish");
        // The order here gives the fish their numbers: Tuna 0, Snapper 1, Grouper 2.
        Write("menuData/fish.hbk", "; the fish\n[Tuna]\nFast and silver.\n[Snapper]\nRed and bony.\n"
                                   "[Grouper]\nHeavy and slow.\n");
        // The list differs from the database in order and letter case and holds one unknown name,
        // so it becomes the pages 1, 0, 2.
        Write("menuData/Game Fish.hbk", "snapper\nNo Such Fish\nTUNA\nGrouper\n");
        for (const char* f : {"Tuna", "Snapper", "Grouper"})
            underwater::Write(File(std::string("fish/") + f + ".model"), underwater::FishModel());
    }
    void TearDown() override {
        // The screen is destroyed while the records, the database and the texture loader are still
        // in place.
        m_screen.reset();
        m_records.reset();
        CDlgHandbook::Database() = {};
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        ResetGameState();
        g_profile = diverProfile{};
        MenuTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(File(name)) << text; }
    template <class T, class... A> T* Show(A... args) {
        // The old screen has to be gone before the new one is built; a single reset with the new
        // expression would construct the second while the first was still alive.
        m_screen.reset();
        auto* p = new T(m_frame.get(), args...);
        // m_screen owns the screen. The returned pointer only gives access to the derived type and
        // is dead after the next Show.
        m_screen.reset(p);
        return p;
    }
    // The message is sent, not posted, so the screen has handled it on return and a test can check
    // the effect without a frame.
    void Command(int id) { m_screen->SendMessage(WM_COMMAND, static_cast<WPARAM>(id)); }
    std::string Text(int id) { return m_screen->GetControl(id)->GetText(); }
    bool Has(int id) { return m_screen->GetControl(id) != nullptr; }
    void UseRecords(const recordTables& tables) {
        const auto bytes = CGameRecords::Serialize(tables);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // CGameRecords is created. Binary mode keeps bytes that look like line ends unchanged.
        std::ofstream(File("game.rec"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_records = std::make_unique<CGameRecords>();
    }
    static recordEntry Entry(int k, int points) {
        // k picks the species from the world records and sets the weight, for example 100 + 13 * 2
        // = 126 for k = 2. The caller chooses the points, since an entry with 0 points counts as
        // incomplete.
        const worldRecordInfo& w = g_worldRecords[k];
        recordEntry e;
        e.strHolder = "Diver " + std::to_string(k);
        e.strPlace = "Coiba Island";
        e.strSpecies = w.szSpecies;
        e.nSpecies = w.nSpecies;
        e.nWeight = 100 + 13 * k;
        e.nPoints = points;
        return e;
    }
    // A template with extra controls only dialog data files hold.
    void ExtendTemplate(int id, std::vector<platform::res::DialogItem> extra) {
        const platform::res::DialogTemplate* t = platform::res::Resources().FindDialog(id);
        ASSERT_NE(t, nullptr);
        // The registered template is const, so a copy is extended and added under the same id,
        // where the next screen built finds it.
        platform::res::DialogTemplate copy = *t;
        for (auto& i : extra) copy.items.push_back(i);
        platform::res::Resources().AddDialog(copy);
    }
    std::unique_ptr<CDialogBitmap> m_screen;
    std::unique_ptr<CGameRecords> m_records;
};

TEST_F(InfoScreensTest, HandbookPagesFollowTheListAndWrapRound) {
    auto* hb = Show<CDlgHandbook>(std::string("Game Fish"), 13003, 0);
    ASSERT_EQ(hb->GetPages(), (std::vector<int>{1, 0, 2})); // the unknown name is skipped
    EXPECT_EQ(Text(CDlgHandbook::kText), "Snapper:\n\nRed and bony.");
    EXPECT_EQ(Text(CDlgHandbook::kTitle), "Game Fish");
    EXPECT_EQ(CCtrlD3d::GetModelName(), ".\\fish\\Snapper");
    Command(CDlgHandbook::kPrevious); // from the first page to the last
    EXPECT_EQ(hb->GetPage(), 2);
    EXPECT_EQ(Text(CDlgHandbook::kText), "Grouper:\n\nHeavy and slow.");
    EXPECT_EQ(CCtrlD3d::GetModelName(), ".\\fish\\Grouper");
    Command(CDlgHandbook::kNext); // and on round to the first
    EXPECT_EQ(hb->GetPage(), 0);
    // GetPage counts places in the page list, not fish numbers: page 1 holds fish 0, the Tuna.
    Command(CDlgHandbook::kNext);
    EXPECT_EQ(Text(CDlgHandbook::kText), "Tuna:\n\nFast and silver.");
    Frame();
    // At a quarter turn in 1.5 seconds, a full turn takes 6.
    platform::Sleep(1500); // a quarter turn: the next frame shows the fish from the side
    Frame(2);
    EXPECT_TRUE(golden::Match("menu_handbook", Back()->Pixels(), 640, 480, Back()->PitchPixels(), 12, 300));
    Command(IDOK);
    EXPECT_EQ(hb->GetResult(), 1);
}

TEST_F(InfoScreensTest, HandbookWithoutAPageListKeepsItsTemplateText) {
    // There is no list file of this name, so there are no pages to wrap round; Next and Previous
    // have to leave the page at 0 and the text alone.
    auto* hb = Show<CDlgHandbook>(std::string("Atlantis"), 13003, 0);
    EXPECT_TRUE(hb->GetPages().empty());
    const std::string before = Text(CDlgHandbook::kText);
    Command(CDlgHandbook::kNext);
    Command(CDlgHandbook::kPrevious);
    EXPECT_EQ(Text(CDlgHandbook::kText), before);
    EXPECT_EQ(hb->GetPage(), 0);
}

TEST_F(InfoScreensTest, HandbookFromADiveShowsOverTheDivePictureWithoutWayBack) {
    // With both buttons added to the template, their absence below shows that the screen removed
    // them and not that they were never there.
    ExtendTemplate(CDlgHandbook::kTemplate, {Item("Button", 1003, "&Back", 0x50010000, 10, 260, 60, 14),
                                             Item("Button", 2, "Menu", 0x50010000, 80, 260, 60, 14)});
    // Marks the pixel at column 7 of row 5 on the visible surface; finding it in the background
    // surface shows that the dive picture was copied.
    m_primary->GetFront()->Pixels()[5 * 640 + 7] = 0x1234;
    Show<CDlgHandbook>(std::string("Game Fish"), 13003, 1);
    EXPECT_FALSE(Has(CDialogBitmap::kBackCommand));
    EXPECT_FALSE(Has(IDCANCEL));
    EXPECT_EQ(CDialogBitmap::GetBackgroundSurface()->GetFront()->Pixels()[5 * 640 + 7], 0x1234);

    m_screen.reset(); // from the menu the buttons stay
    Show<CDlgHandbook>(std::string("Game Fish"), 13003, 0);
    EXPECT_TRUE(Has(CDialogBitmap::kBackCommand));
    EXPECT_TRUE(Has(IDCANCEL));
}

TEST_F(InfoScreensTest, CollectionFromTheHighScoreMenuOffersNoDiveButtons) {
    // The save button and the location mark are added for the same reason as in the handbook test:
    // a missing control must mean a removed one.
    ExtendTemplate(CDlgCollection::kTemplate, {Item("Button", 1059, "Save", 0x50010000, 200, 281, 60, 13),
                                               Item("Static", 1082, "here", 0x50000000, 0, 0, 20, 10)});
    // One state serves both halves of the test, so the difference in buttons comes from the
    // constructor argument alone: 1 from the high-score menu, 0 from the dive.
    g_bDiveInProgress = 1;
    g_nLocation = 1;
    g_nCatch[0] = -30;
    Show<CDlgCollection>(1);
    for (int id : {CDlgCollection::kBackToDive, CDlgCollection::kPier, CDlgCollection::kSave,
                   CDlgCollection::kLocationMark})
        EXPECT_FALSE(Has(id)) << id;
    EXPECT_TRUE(Has(IDCANCEL));

    // From the dive the same state offers the way back, the pier and saving.
    Show<CDlgCollection>(0);
    for (int id : {CDlgCollection::kBackToDive, CDlgCollection::kPier, CDlgCollection::kSave,
                   CDlgCollection::kLocationMark})
        EXPECT_TRUE(Has(id)) << id;
    Command(CDlgCollection::kPier);
    // The pier button closes the screen with its own id as the result.
    EXPECT_EQ(m_screen->GetResult(), CDlgCollection::kPier);
}

TEST_F(InfoScreensTest, CollectionOffersThePierOnlyForACatchHere) {
    g_bDiveInProgress = 1;
    g_nLocation = 2;
    // The first index is the location, so this result belongs to location 0 while the dive is at
    // 2.
    g_nBest[0][1] = 40; // an earlier location's best fills its cell but is not a catch here
    Show<CDlgCollection>(0);
    EXPECT_TRUE(Has(CDlgCollection::kBackToDive));
    EXPECT_FALSE(Has(CDlgCollection::kPier));
    g_nBest[2][0] = 12; // a best result here counts
    // The buttons are settled when the screen is built, so each change of the globals needs a new
    // Show.
    Show<CDlgCollection>(0);
    EXPECT_TRUE(Has(CDlgCollection::kPier));
    g_bDiveInProgress = 0; // no dive: neither
    Show<CDlgCollection>(0);
    EXPECT_FALSE(Has(CDlgCollection::kPier));
    EXPECT_FALSE(Has(CDlgCollection::kBackToDive));
}

TEST(DlgCollectionRange, AnUnweighedFishGetsARangeAroundItsWeight) {
    // Below 10 the tenth rounds down to 0 and the extra 1 alone gives the range its width: 9
    // allows 8 to 10, while 50 allows 44 to 56 and 400 allows 359 to 441.
    for (int w : {1, 5, 9, 10, 50, 400}) {
        SCOPED_TRACE(w);
        // Repeated so that a range that differs from call to call is tried more than once.
        for (int n = 0; n < 20; ++n) {
            int low = 0, high = 0;
            CDlgCollection::EstimateRange(w, low, high);
            EXPECT_LT(low, high);
            EXPECT_LE(low, w);
            EXPECT_GE(high, w);
            EXPECT_GE(low, w - w / 10 - 1);
            EXPECT_LE(high, w + w / 10 + 1);
            EXPECT_GE(low, 0);
        }
    }
}

TEST_F(InfoScreensTest, CollectionPicture) {
    g_bDiveInProgress = 1;
    g_nLocation = 1;
    g_nBest[0][0] = 35;
    g_nBest[0][2] = 80;
    // The two fish with a best result at location 0 also get their campaign targets; the fish
    // between them keeps its reset values.
    g_profile.targets[0][0] = g_campaignTargets[0][0];
    g_profile.targets[0][2] = g_campaignTargets[0][2];
    g_nCatch[1] = -120;
    Show<CDlgCollection>(0);
    Frame();
    EXPECT_TRUE(golden::Match("menu_collection", Back()->Pixels(), 640, 480, Back()->PitchPixels(), 12, 300));
}

TEST_F(InfoScreensTest, ARecordTableStopsAtTheFirstIncompleteEntry) {
    recordTables t;
    // The points fall from 900, but entry 3 has none. Rows 0 to 2 are shown, and the complete
    // entries 4 and 5 behind the gap are not.
    for (int k = 0; k < 6; ++k) t[1][static_cast<size_t>(k)] = Entry(k, k == 3 ? 0 : 900 - k);
    t[2][0] = Entry(0, 500);
    t[2][1] = Entry(1, 400);
    // A missing holder ends a table just as missing points do, which leaves one row.
    t[2][1].strHolder.clear();
    UseRecords(t);
    EXPECT_EQ(CDlgHighScores::ShownRows(1), 3);
    EXPECT_EQ(CDlgHighScores::ShownRows(2), 1);
    Show<CDlgHighScores>(1);
    EXPECT_FALSE(Has(CDlgHighScores::kGraphic));
    Frame();
    EXPECT_TRUE(golden::Match("menu_highscores", Back()->Pixels(), 640, 480, Back()->PitchPixels(), 12, 300));
    Command(CDlgHighScores::kClearAll);
    EXPECT_EQ(CDlgHighScores::ShownRows(1), 0);
    Command(IDCANCEL);
    EXPECT_EQ(m_screen->GetResult(), 2);
}

TEST_F(InfoScreensTest, HighScoreMenuOpensEachTableAndClosingOneReturnsToTheMainMenu) {
    UseRecords(recordTables{});
    struct Case {
        int button, table;
    } cases[] = {{CDlgHighScoreMenu::kWorld, 0}, {CDlgHighScoreMenu::kCampaign, 1}, {CDlgHighScoreMenu::kSingle, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Closing a table also ends the menu, so each case needs a new one.
        auto* menu = Show<CDlgHighScoreMenu>();
        Command(c.button);
        auto* table = dynamic_cast<CDlgHighScores*>(menu->GetChild());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetTable(), c.table);
        // After the dispatch below, the menu has let go of its child, so the table pointer is not
        // used again.
        table->SendMessage(WM_COMMAND, IDCANCEL);
        DispatchPendingMessages();
        EXPECT_EQ(menu->GetChild(), nullptr);
        // The menu's window is closed, but m_screen still owns the object, so its result can be
        // read.
        EXPECT_EQ(menu->GetResult(), 2);
        EXPECT_FALSE(menu->IsWindow());
    }
    auto* menu = Show<CDlgHighScoreMenu>();
    Command(CDlgHighScoreMenu::kCollection);
    // The collection opens as a child of the menu and stays open here, so that the frame can be
    // drawn with it.
    ASSERT_NE(dynamic_cast<CDlgCollection*>(menu->GetChild()), nullptr);
    Frame();
    EXPECT_TRUE(golden::Match("menu_highscore_menu_collection", Back()->Pixels(), 640, 480, Back()->PitchPixels(),
                              12, 300));
}

} // namespace
