// The menu section in the application, headless: its frames take a dive frame's time on the
// virtual clock, so the menus' timers run in scripted runs as they do on a desktop.
#include "app/AppMarrowfin.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "menu/MenuGlobal.h"
#include "menu/VideoClips.h"
#include "menu/screens/DlgVideo.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/EndProgram.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SectionMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ResetProfileState();
        platform::settings::SetConfigDir(m_config.str());
        for (const char* f : {"Terrain", "data", "Sounds", "MenuData"}) std::filesystem::create_directories(m_dir.file(f));
        // A start-up clip of two seconds with one caption over all of it.
        ASSERT_TRUE(menutest::WriteSolidClip(m_dir.file("MenuData/Marrowfin.avi"), 64, 48,
                                             menutest::To565(0, 0, 255), 20, 10));
        m_dir.write("MenuData/Marrowfin.txt", "[0,2]\nMARROWFIN\nSpear-fishing\n");
        m_dir.write("MenuData/movieList.script", "menuData\\Marrowfin.avi\n");
        m_cwd = std::make_unique<testutil::ScopedCwd>(m_dir.path());
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        m_app = std::make_unique<CAppMarrowfin>();
        ASSERT_TRUE(m_app->InitInstance());
        CMainFrame::GetFrame()->m_bActive = 1;
    }
    void TearDown() override {
        testutil::EndProgram(m_app);
        m_cwd.reset();
    }
    // One pass of the program's loop: the posted messages and due timers, then one tick.
    void Tick() {
        std::vector<platform::Event> events;
        m_backend->PumpEvents(events);
        MSG msg;
        while (::PeekMessage(msg))
            if (msg.message != WM_QUIT) ::DispatchMessage(msg);
        m_app->OnIdle(0);
    }
    CDlgVideo* Video() const {
        return dynamic_cast<CDlgVideo*>(GlobalPtr<CMenuGlobal>::Get()->GetCurrentDialog());
    }
    std::string TopCaption() const {
        std::string text;
        if (CWnd* top = Video() ? Video()->GetDlgItem(CDlgVideo::kTopText) : nullptr) top->GetWindowText(text);
        return text;
    }

    testutil::TempDir m_dir, m_config;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
};

} // namespace

// The caption is typed at 20 characters a second by a timer, and the clip ends after its two
// seconds: both only because the clock moves 60 ms a menu frame.
TEST_F(SectionMenuTest, MenuFramesMoveTheHeadlessClockSoCaptionsTypeAndClipsEnd) {
    Tick();
    ASSERT_NE(Video(), nullptr) << "no start-up clip";
    const uint32_t start = platform::GetTickCount();
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(platform::GetTickCount() - start, 5u * 60u);
    EXPECT_EQ(TopCaption(), "MARROW"); // 300 ms: six characters at 20 a second
    for (int i = 0; i < 30 && Video(); ++i) Tick();
    EXPECT_EQ(Video(), nullptr) << "the clip did not end";
    const uint32_t ended = platform::GetTickCount() - start;
    EXPECT_GE(ended, 1900u);
    EXPECT_LE(ended, 2300u);
}
