// Shared set-up of the screen tests: the menu fixture with a fresh game state and profile
// store, helpers to click a control and to find the screen on top, and small menu files.
#pragma once

#include "app/GameState.h"
#include "files/saved/Profile.h"
#include "menu/MenuFixture.h"
#include "menu/screens/DlgMainMenu.h"

#include <fstream>

namespace screentest {

class ScreensTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        ResetGameState();
        ResetProfileState();
        MenuTest::SetUp();
        std::filesystem::create_directories(m_root.path() / "menuData");
    }
    void TearDown() override {
        m_main.reset();
        MenuTest::TearDown();
        ResetProfileState();
        ResetGameState();
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(File(rel)) << text; }
    // A diver made current, as a player who has played before.
    void MakeDiver(const std::string& name, int nSex = 0) {
        ASSERT_TRUE(CreateDiver(name, nSex, 1));
        SelectDiver(name);
    }
    CDlgMainMenu* OpenMain(int nEntry = MENU_ENTRY_START) {
        g_nMenuEntry = nEntry;
        m_main = std::make_unique<CDlgMainMenu>(m_frame.get());
        Frame();
        return m_main.get();
    }
    // The screen on top of the menu.
    template <class T = CDialogBitmap>
    T* Top() {
        return dynamic_cast<T*>(m_menu->GetCurrentDialog());
    }
    // The centre of a control of the screen on top, in screen pixels.
    POINT Centre(int id) {
        RECT rc;
        Top()->GetControl(id)->GetWindowRect(&rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // A click with the mouse on a control of the screen on top.
    void Click(int id) {
        ASSERT_NE(Top(), nullptr);
        ASSERT_NE(Top()->GetControl(id), nullptr) << "no control " << id;
        const POINT p = Centre(id);
        MoveTo(p.x, p.y);
        Script("2 button 0 down\n3 button 0 up");
        Frame(3);
    }
    std::unique_ptr<CDlgMainMenu> m_main;
};

} // namespace screentest
