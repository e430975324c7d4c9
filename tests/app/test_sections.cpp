// The application's start-up, tick and section switching, on the headless backend with fake
// sections that end when a test tells them to.
#include "app/AppMarrowfin.h"
#include "app/SectionDiver.h"
#include "app/SectionMenu.h"
#include "app/SectionPier.h"
#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/MainFrame.h"
#include "device/GameMusic.h"
#include "device/Surface.h"
#include "files/MgrFile.h"
#include "files/saved/Profile.h"
#include "platform/Backend.h"
#include "platform/fs/Files.h"
#include "platform/gfx/Surface.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Runs the real application and main frame on the headless backend, with the sections replaced by
// fakes that log their making, frames and deletion. A test names a section kind and a request,
// then runs one tick. In it the fake's frame marks itself ended through g_nSectionState and
// g_nRequest, and the main frame switches before the tick returns, so globals, log and music mode
// can be checked at once. The log and the pending ends are shared by the tests and emptied in
// SetUp. The start-up tests at the end need no fixture.
std::vector<std::string> g_log;
std::map<int, int> g_endNext; // kind -> request to end with on its next frame (-1: keep running)

struct FakeSection : CGameSection {
    int id;
    explicit FakeSection(int kind) {
        // The counter runs on through the whole test program and is not reset by SetUp. Tests
        // therefore compare only the kind's prefix, or a name they saved earlier to tell a resumed
        // dive from a new one.
        static int next = 0;
        id = ++next;
        m_nKind = kind;
        // The kinds double as section states: 1 dive, 2 pier, 3 menu. Only construction writes the
        // state here, so a section that is resumed needs the main frame to set it again.
        g_nSectionState = kind;
        g_log.push_back("new " + name());
    }
    ~FakeSection() override { g_log.push_back("delete " + name()); }
    std::string name() const {
        const char* k = m_nKind == kDive ? "dive" : m_nKind == kPier ? "pier" : "menu";
        return std::string(k) + std::to_string(id);
    }
    void RunFrame() override {
        g_log.push_back("run " + name());
        auto it = g_endNext.find(m_nKind);
        if (it == g_endNext.end()) return;
        // 0 is none of the three kinds, so the main frame sees that the section has ended.
        g_nSectionState = 0;
        g_nRequest = it->second;
        // An entry works once. Left in place, it would also end the next section of the same kind
        // on its first frame.
        g_endNext.erase(it);
    }
};

// Gives the music a diver at the surface with no fish, so ticks can run it without a real dive
// section.
struct QuietDiver : IDiverMusicState {
    float MusicDepth() const override { return 0; }
    bool MusicHasCatch() const override { return false; }
    bool MusicCatchLost() const override { return false; }
    bool MusicCatchTaken() const override { return false; }
    bool MusicCatchLanded() const override { return false; }
};
QuietDiver g_quietDiver;
IDiverMusicState* quietDiver() { return &g_quietDiver; }

class AppTest : public ::testing::Test {
protected:
    // The order matters: InitInstance already makes the first menu and takes the data folders from
    // the working folder, so the backend, the factory and the folder change must come before it.
    void SetUp() override {
        ResetGameState();
        ResetProfileState();
        g_log.clear();
        g_endNext.clear();
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // The raw pointer is taken before ownership moves to the platform, and is good until
        // TearDown sets the backend to null.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        CMainFrame::SetSectionFactory([](int kind, CMainFrame*) { return new FakeSection(kind); });
        CGameMusic::SetDiverLookup(&quietDiver);
        m_cwd = std::make_unique<testutil::ScopedCwd>(m_dir.path());
        m_app = std::make_unique<CAppMarrowfin>();
        ASSERT_TRUE(m_app->InitInstance());
        // OnIdle runs no frame while this is 0.
        frame()->m_bActive = 1;
        // Drops the first menu's "new" entry, so each test's log starts with its own first tick.
        g_log.clear();
    }
    // Takes down the application first, then the music and file singletons, which would otherwise
    // carry over into the next test, and the backend last, after the objects that were built on
    // it.
    void TearDown() override {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        if (GlobalPtr<CGameMusic>::Exists()) delete GlobalPtr<CGameMusic>::Get();
        if (GlobalPtr<CMgrFile>::Exists()) delete GlobalPtr<CMgrFile>::Get();
        CMainFrame::SetSectionFactory(nullptr);
        CGameMusic::SetDiverLookup(nullptr);
        m_cwd.reset();
        platform::SetBackend(nullptr);
    }

    CMainFrame* frame() const { return m_app->m_pFrame; }
    void tick() { m_app->OnIdle(0); }
    // "none" stands for both no section and one that is not a fake, since dynamic_cast gives null
    // for either.
    std::string current() const {
        auto* s = dynamic_cast<FakeSection*>(frame()->m_pSection);
        return s ? s->name() : "none";
    }
    std::string suspended() const {
        auto* s = dynamic_cast<FakeSection*>(frame()->m_pSuspendedDive);
        return s ? s->name() : "none";
    }
    int musicMode() const { return GlobalPtr<CGameMusic>::Get()->GetMode(); }
    // Ends the current section (of the given kind) with a request on the next tick.
    void endWith(int kind, int request) {
        // The kind must be that of the running section. Otherwise the tick ends nothing and the
        // entry waits for the next section of that kind.
        g_endNext[kind] = request;
        tick();
    }

    testutil::TempDir m_dir;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
};

} // namespace

TEST_F(AppTest, StartsInTheMenuWithTheDataFoldersOfTheWorkingFolder) {
    EXPECT_EQ(g_nSectionState, 3);
    EXPECT_EQ(g_nMenuEntry, 0);
    EXPECT_EQ(frame()->m_pSection->m_nKind, CGameSection::kMenu);
    EXPECT_EQ(musicMode(), CGameMusic::MODE_MENU);
    EXPECT_EQ(m_backend->Title(), "Marrowfin");
    // With no disc drive only the six working-folder paths exist; the last registered is
    // searched first.
    m_dir.write("Sounds/underwater/bubbles.wav", "x");
    // The file is written after start-up, so the search has to look at the disk when it is called.
    // A failed search gives an empty string.
    EXPECT_NE(GlobalPtr<CMgrFile>::Get()->FindFile("bubbles.wav"), "");
    EXPECT_EQ(GlobalPtr<CMgrFile>::Get()->FindFile("nothing.wav"), "");
}

TEST_F(AppTest, MenuToDiveToHandbookAndBackResumesTheSameDive) {
    endWith(CGameSection::kMenu, 0);
    // The menu is deleted before the dive is made.
    ASSERT_EQ(g_log.size(), 3u);
    // Entry 0 is the menu's last "run". The new dive does not run a frame in the tick that makes
    // it.
    EXPECT_EQ(g_log[1].substr(0, 11), "delete menu");
    EXPECT_EQ(g_log[2].substr(0, 8), "new dive");
    EXPECT_EQ(current(), "dive" + std::to_string(std::stoi(current().substr(4))));
    std::string dive = current();
    EXPECT_EQ(musicMode(), CGameMusic::MODE_DIVE);
    EXPECT_EQ(suspended(), "none");

    endWith(CGameSection::kDive, 6); // handbook
    EXPECT_EQ(g_nMenuEntry, 3);
    EXPECT_EQ(g_nSectionState, 3);
    EXPECT_EQ(suspended(), dive);
    EXPECT_EQ(current().substr(0, 4), "menu");
    // The request is used up by the switch.
    EXPECT_EQ(g_nRequest, 0);

    endWith(CGameSection::kMenu, 0);
    EXPECT_EQ(current(), dive); // resumed, not a new dive
    EXPECT_EQ(suspended(), "none");
    // The fake's constructor did not run again and the menu left the state at 0, so this 1 comes
    // from the main frame's resume.
    EXPECT_EQ(g_nSectionState, 1);
}

// The dive captures the mouse, the menus free it, and a dive resumed after the handbook
// captures it again.
TEST_F(AppTest, TheDiveAloneCapturesThePointer) {
    using platform::PointerMode;
    tick();
    EXPECT_EQ(m_backend->GetPointerMode(), PointerMode::Free);
    endWith(CGameSection::kMenu, 0);
    // The switch comes after the old section's frame, so one more tick is needed for the new
    // section to run before the pointer mode is read.
    tick();
    EXPECT_EQ(m_backend->GetPointerMode(), PointerMode::Captured);
    endWith(CGameSection::kDive, 6); // handbook
    tick();
    EXPECT_EQ(m_backend->GetPointerMode(), PointerMode::Free);
    endWith(CGameSection::kMenu, 0);
    tick();
    EXPECT_EQ(m_backend->GetPointerMode(), PointerMode::Captured);
}

TEST_F(AppTest, CollectionRequestDependsOnTheGameType) {
    endWith(CGameSection::kMenu, 0);
    std::string dive = current();

    g_nGameType = 1; // single dive: the dive goes on
    endWith(CGameSection::kDive, 4);
    // The fake had marked itself ended, yet the same object stays current and the state is put
    // back to 1; only the music changes.
    EXPECT_EQ(current(), dive);
    EXPECT_EQ(suspended(), "none");
    EXPECT_EQ(g_nSectionState, 1);
    EXPECT_EQ(musicMode(), CGameMusic::MODE_COLLECTION);

    g_nGameType = 0; // campaign: the collection screen opens over the suspended dive
    endWith(CGameSection::kDive, 4);
    EXPECT_EQ(current().substr(0, 4), "menu");
    EXPECT_EQ(g_nMenuEntry, 6);
    EXPECT_EQ(suspended(), dive);
}

TEST_F(AppTest, EndingADiveGoesToThePierOnlyWithACatchToWeigh) {
    endWith(CGameSection::kMenu, 0);
    std::string dive = current();
    endWith(CGameSection::kDive, 7); // nothing landed
    EXPECT_EQ(current().substr(0, 4), "menu");
    EXPECT_EQ(g_nMenuEntry, 2);
    EXPECT_EQ(musicMode(), CGameMusic::MODE_MENU);
    EXPECT_EQ(suspended(), dive); // stays suspended
    EXPECT_EQ(g_bDiveInProgress, 0);

    // The menu asks for the pier with a fish waiting.
    g_nCatch[1] = -42;
    // The location picks the row of g_nBest and the catch slot its column, so slot 1 here belongs
    // with g_nBest[2][1].
    g_nLocation = 2;
    g_nBest[2][1] = 10;
    endWith(CGameSection::kMenu, 5);
    EXPECT_EQ(current().substr(0, 4), "pier");
    // Going to the pier deletes the dive that was still suspended.
    EXPECT_EQ(suspended(), "none");
    EXPECT_EQ(musicMode(), CGameMusic::MODE_PIER);
    EXPECT_EQ(g_nSectionState, 2);
    // A catch not yet weighed is negative, so the larger of 10 and -42 is 10 and the best stays as
    // it was.
    EXPECT_EQ(g_nBest[2][1], 10); // the larger of the best and the unweighed catch

    endWith(CGameSection::kPier, 0);
    EXPECT_EQ(current().substr(0, 4), "menu");
    EXPECT_EQ(g_nMenuEntry, 2);
    EXPECT_EQ(musicMode(), CGameMusic::MODE_MENU);
    // Each section that went was deleted exactly once.
    int deletes = 0;
    // rfind from position 0 is a prefix test, and its true or false adds 1 or 0. The last menu is
    // still alive and so is not counted.
    for (auto& l : g_log) deletes += l.rfind("delete ", 0) == 0;
    EXPECT_EQ(deletes, 4); // two menus, the dive, the pier
}

TEST_F(AppTest, CatchLandedInASingleDiveGoesToThePierAndInACampaignToTheCollection) {
    endWith(CGameSection::kMenu, 0);
    g_nGameType = 1;
    // No catch is set here, yet request 5 leads to the pier; request 7 looks for a negative catch
    // first.
    endWith(CGameSection::kDive, 5);
    EXPECT_EQ(current().substr(0, 4), "pier");
    EXPECT_EQ(suspended(), "none");

    endWith(CGameSection::kPier, 0);
    endWith(CGameSection::kMenu, 0);
    g_nGameType = 0;
    endWith(CGameSection::kDive, 5);
    EXPECT_EQ(current().substr(0, 4), "menu");
    EXPECT_EQ(g_nMenuEntry, 6);
    EXPECT_EQ(suspended(), "none"); // the landed dive is gone
    // Here the new menu is made before the old dive is deleted, the reverse of the order from menu
    // to dive.
    EXPECT_EQ(g_log.back().substr(0, 11), "delete dive");
}

TEST_F(AppTest, DiscardedDiveIsNotResumed) {
    endWith(CGameSection::kMenu, 0);
    std::string dive = current();
    endWith(CGameSection::kDive, 6);
    g_bDiscardDive = 1; // a new game was started in the menu
    endWith(CGameSection::kMenu, 0);
    EXPECT_NE(current(), dive);
    EXPECT_EQ(current().substr(0, 4), "dive");
    // The flag is cleared by the switch that obeys it, so the next suspended dive can be resumed.
    EXPECT_EQ(g_bDiscardDive, 0);
}

TEST_F(AppTest, NoFrameRunsWhileTheGameIsInTheBackground) {
    uint64_t before = m_backend->FramesPresented();
    frame()->m_bActive = 0;
    EXPECT_FALSE(m_app->OnIdle(0));
    EXPECT_EQ(m_backend->FramesPresented(), before);
    EXPECT_TRUE(g_log.empty());

    // Activation comes as WM_ACTIVATEAPP.
    ::SendMessage(frame(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(m_app->OnIdle(0));
    EXPECT_EQ(m_backend->FramesPresented(), before + 1);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back().substr(0, 8), "run menu");
}

namespace {
// Starts at a value that neither a free nor a held guard has, so a 1 proves that the inner call
// took place.
int g_innerResult = -1;
void reenter() { g_innerResult = GlobalPtr<CGlobalInfo>::Get()->Tick(); }
} // namespace

TEST_F(AppTest, ATickEnteredAgainDoesNothing) {
    GlobalPtr<CGlobalInfo>::Get()->SetFrameFunction(&reenter);
    uint64_t before = m_backend->FramesPresented();
    GlobalPtr<CGlobalInfo>::Get()->Tick();
    EXPECT_EQ(g_innerResult, 1); // the guard's value
    EXPECT_EQ(m_backend->FramesPresented(), before + 1); // one flip, not two
    // The outer tick must release the guard, or every later tick would do nothing.
    EXPECT_EQ(CGlobalInfo::GetTickGuard(), 0);
}

TEST_F(AppTest, OverlaysAndTheFadeWorkOnThePresentedPicture) {
    CGlobalInfo* info = GlobalPtr<CGlobalInfo>::Get();
    CSurface* primary = info->GetPrimary();
    auto green = [&] { // green of the middle pixel of the picture last shown, 0..63
        const auto& px = m_backend->LastFrame();
        // The pixels are 16-bit 5-6-5, with green in bits 5 to 10. A grey of 200 comes out near
        // 50, and half of it near 25.
        return (px[240 * m_backend->LastWidth() + 320] >> 5) & 63;
    };
    primary->Fill(RGB(200, 200, 200));
    primary->Flip();
    // After a flip the back buffer holds an older picture; the copy makes the overlay work on the
    // grey just shown.
    primary->CopyFrontToBack(1);
    int grey = green();
    ASSERT_GT(grey, 40);
    // Copying the front buffer to every back buffer flips once per back buffer.
    const uint64_t copyAll = static_cast<uint64_t>(primary->GetBackBufferCount());

    uint64_t before = m_backend->FramesPresented();
    info->DrawOverlay(0.5f, 1, 0, 0, 640, 480); // darkens and shows it
    EXPECT_EQ(m_backend->FramesPresented(), before + 1 + copyAll);
    int dark = green();
    EXPECT_NEAR(dark, grey / 2, 2);

    before = m_backend->FramesPresented();
    info->DrawOverlay(-0.5f, 0, 0, 0, 640, 480); // a negative alpha lightens; no flip
    EXPECT_EQ(m_backend->FramesPresented(), before);
    primary->Flip();
    EXPECT_GT(green(), dark + 10);

    // A rectangle away from the corner is x, y, width, height.
    primary->Fill(RGB(200, 200, 200));
    // Covers x 100 to 119 and y 50 to 59 in full black. The checks take two opposite corners
    // inside and three pixels just outside the edges.
    info->DrawOverlay(1.0f, 0, 100, 50, 20, 10);
    primary->Flip();
    auto pixel = [&](int x, int y) { return m_backend->LastFrame()[size_t(y) * m_backend->LastWidth() + x]; };
    EXPECT_EQ(pixel(100, 50), 0);
    EXPECT_EQ(pixel(119, 59), 0);
    EXPECT_NE(pixel(120, 59), 0);
    EXPECT_NE(pixel(119, 60), 0);
    EXPECT_NE(pixel(99, 50), 0);

    before = m_backend->FramesPresented();
    info->FadeToBlack(); // twenty darkening flips, then black
    // One copy to the back buffers, twenty steps, the black flip and another copy: 23 flips with
    // one back buffer, 25 with two.
    EXPECT_EQ(m_backend->FramesPresented(), before + copyAll + 20 + 1 + copyAll);
    // ASSERT stops at the first wrong pixel instead of reporting up to 307200 of them.
    for (uint16_t p : m_backend->LastFrame()) ASSERT_EQ(p, 0);
}

// Case is ignored, but a leading space, trailing text or a missing slash gives 0, the normal mode.
TEST(AppStart, DemoModeComparesTheWholeLine) {
    struct Case {
        const char* line;
        int mode;
    } cases[] = {{"", 0},        {"/record", 1},  {"/RECORD", 1}, {"/Play", 2},
                 {" /record", 0}, {"/record x", 0}, {"/play2", 0},  {"record", 0}};
    for (auto& c : cases) EXPECT_EQ(CAppMarrowfin::DemoModeFromCommandLine(c.line), c.mode) << c.line;
}

// 8388608 bytes is exactly 8 MB and still gets one back buffer; a single byte more gives two.
TEST(AppStart, BackBuffersFollowTheVideoMemory) {
    struct Case {
        DWORD memory;
        int backBuffers;
    } cases[] = {{8388608, 1}, {8388609, 2}};
    for (auto& c : cases) {
        ResetGameState();
        auto backend = std::make_unique<platform::HeadlessBackend>();
        backend->OpenWindow("Marrowfin", 640, 480, false);
        platform::SetBackend(std::move(backend));
        // Must be set before Init, which creates the buffers.
        platform::gfx::DisplayConfig().videoMemory = c.memory;
        {
            CWnd window;
            window.CreateEx(0, nullptr, "", 0, CRect(0, 0, 640, 480), nullptr, 0);
            CGlobalInfo info;
            info.Init(&window);
            EXPECT_EQ(info.GetPrimary()->GetBackBufferCount(), c.backBuffers) << c.memory;
            window.DestroyWindow();
        }
        // The display settings are global, so the defaults are put back for the next case and for
        // later tests.
        platform::gfx::DisplayConfig() = platform::gfx::DisplaySettings{};
        platform::SetBackend(nullptr);
    }
}
