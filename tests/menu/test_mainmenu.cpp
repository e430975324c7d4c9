// The main menu built from its template: its picture with the pointer on a button, and its
// use by mouse and by keys.
#include "golden/GoldenImage.h"
#include "menu/MenuFixture.h"
#include "menu/screens/DlgMainMenu.h"

using namespace menutest;

namespace {

class MainMenuTest : public MenuTest {
protected:
    void TearDown() override {
        m_main.reset();
        MenuTest::TearDown();
    }
    CDlgMainMenu* Open() {
        m_main = std::make_unique<CDlgMainMenu>(m_frame.get());
        return m_main.get();
    }
    // The centre of a control, in screen pixels.
    POINT Centre(int id) {
        RECT rc;
        m_main->GetControl(id)->GetWindowRect(&rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    std::unique_ptr<CDlgMainMenu> m_main;
};

} // namespace

TEST_F(MainMenuTest, PictureWithThePointerOnAButton) {
    Open();
    const POINT p = Centre(1052); // "Options"
    MoveTo(p.x, p.y);
    Frame();
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(1052));
    EXPECT_TRUE(golden::Match("menu_main", Back()->Pixels(), 640, 480, Back()->PitchPixels()));
}

TEST_F(MainMenuTest, PlayLeavesTheMenuAndQuitQuits) {
    Open();
    const POINT play = Centre(CDlgMainMenu::kPlay);
    MoveTo(play.x, play.y);
    Script("2 button 0 down\n3 button 0 up");
    Frame(3);
    EXPECT_EQ(m_main->GetResult(), 1);
    EXPECT_EQ(m_menu->GetCurrentDialog(), m_frame.get());
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{"rollover", "click"}));

    m_main.reset();
    Open();
    const POINT quit = Centre(CDlgMainMenu::kQuit);
    MoveTo(quit.x, quit.y);
    Script("2 button 0 down");
    Frame(2);
    EXPECT_EQ(m_main->GetResult(), 2);
}

TEST_F(MainMenuTest, KeysReachEveryButton) {
    Open();
    // Down moves the highlight down the screen, Tab in window order; Enter clicks.
    Script("1 key 208 down\n2 key 208 up\n3 key 208 down\n4 key 208 up\n5 key 15 down\n6 key 15 up");
    Frame(6);
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(1052)); // Play, High Scores, then Options
    auto* options = dynamic_cast<CCtrlButton*>(m_main->GetControl(1052));
    EXPECT_TRUE(options->m_nState & kDrawHighlight);
    Script("1 key 200 down\n2 key 200 up\n3 key 200 down\n4 key 200 up\n5 key 200 down\n6 key 200 up");
    Frame(6);
    EXPECT_EQ(m_menu->GetFocusWindow(), m_main->GetControl(1055)); // up past Play to Quit
    Script("1 key 28 down\n2 key 28 up");
    Frame(2);
    EXPECT_EQ(m_main->GetResult(), 2); // Quit, by Enter

    // Enter with no button highlighted confirms the screen; Escape cancels it.
    m_main.reset();
    Open();
    Script("1 key 28 down");
    Frame();
    EXPECT_EQ(m_main->GetResult(), 1);
    m_main.reset();
    Open();
    Script("1 key 1 down");
    Frame();
    EXPECT_EQ(m_main->GetResult(), 2);
}
