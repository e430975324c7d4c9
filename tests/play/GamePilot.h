// A pilot that plays the whole program in-process, headless: it starts the application with
// options, presses keys and moves and clicks the mouse from what it sees, one program tick at
// a time, and writes everything it does into an input script the built program can replay.
// It hunts like a player: load the gun, first-person view, turn to the nearest target fish,
// fire when it is in the crosshair, swim to it.
#pragma once

#include "app/AppMarrowfin.h"
#include "app/CommandLine.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "content/lib/Content.h"
#include "device/DirectInput.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "menu/CtrlBase.h"
#include "menu/DialogBitmap.h"
#include "menu/MenuGlobal.h"
#include "platform/Backend.h"
#include "platform/Crt.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "play/Diver.h"
#include "scene/Math3D.h"
#include "scene/RenderEngine.h"
#include "soak/lib/Aim.h"
#include "support/EndProgram.h"
#include "support/TestUtil.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include "support/SharedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace pilot {

// The generated content, once for the test program.
inline testutil::TempDir& Content() {
    // A static object, not a leaked one, so the folder goes when the program ends.
    static testutil::TempDir dir;
    static const bool made = [] {
        testutil::SharedContent("all", dir.path(), [](const std::filesystem::path& d) {
            content::Output out(d.string());
            content::RunGenerators(out, 1, {});
        });
        return true;
    }();
    (void)made;
    return dir;
}

class GamePilot : public ::testing::Test {
protected:
    // Starts the program on the content with settings of its own; nDive < 0: in the menus.
    void Start(int nDive) {
        ResetGameState();
        ResetProfileState();
        crt::srand(1); // as in a program just started: the menus draw from it before any dive
        platform::settings::SetConfigDir(m_config.str());
        m_cwd = std::make_unique<testutil::ScopedCwd>(Content().path());
        std::filesystem::remove(Content().file("game.rec"));
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        CommandLineOptions options;
        options.headless = true;
        options.dive = nDive;
        options.trace = m_config.file("pilot.trace");
        m_app = std::make_unique<CAppMarrowfin>(options);
        ASSERT_TRUE(m_app->InitInstance());
        CMainFrame::GetFrame()->m_bActive = 1;
    }
    void TearDown() override {
        testutil::EndProgram(m_app);
        m_cwd.reset();
    }

    // An event from this frame on, given to the backend and written into the script.
    void Event(const std::string& what) {
        const std::string line = std::to_string(m_backend->FramesPresented()) + " " + what + "\n";
        std::string error;
        ASSERT_TRUE(m_backend->ParseScript(line, error)) << error;
        m_script << line;
    }
    // Holds a key down or lets it go from this frame on.
    void Key(int dik, bool down) {
        if (m_down[dik] == down) return;
        m_down[dik] = down;
        Event("key " + std::to_string(dik) + (down ? " down" : " up"));
    }
    void Release(std::initializer_list<int> keys) {
        for (int k : keys) Key(k, false);
    }
    // A key pressed and let go, a tick each.
    void Press(int dik) {
        Key(dik, true);
        Tick();
        Key(dik, false);
        Tick();
    }
    // One pass of the program's loop: the backend's events, the posted messages, then one tick.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            std::vector<platform::Event> events;
            m_backend->PumpEvents(events);
            MSG msg;
            while (::PeekMessage(msg)) {
                if (msg.message == WM_QUIT) m_bQuit = true;
                else ::DispatchMessage(msg);
            }
            m_app->OnIdle(0);
            ++m_nTicks;
        }
    }

    // The menu screen on top, or null.
    CDialogBitmap* TopScreen() const {
        if (!GlobalPtr<CMenuGlobal>::Exists()) return nullptr;
        return dynamic_cast<CDialogBitmap*>(GlobalPtr<CMenuGlobal>::Get()->GetCurrentDialog());
    }
    // Waits (at most n ticks) for a screen of that template on top.
    bool WaitForScreen(int nTemplate, int n = 60) {
        for (int i = 0; i < n; ++i) {
            if (CDialogBitmap* top = TopScreen(); top && top->GetTemplateId() == nTemplate) return true;
            Tick();
        }
        return false;
    }
    // Moves the pointer onto a control of the screen on top and clicks it.
    void Click(int nControl) {
        CDialogBitmap* top = TopScreen();
        ASSERT_NE(top, nullptr);
        CCtrlBase* ctrl = top->GetControl(nControl);
        ASSERT_NE(ctrl, nullptr) << "screen " << top->GetTemplateId() << " has no control " << nControl;
        RECT rc;
        ctrl->GetWindowRect(&rc);
        const POINT at = GlobalPtr<CDirectInput>::Get()->GetPointer();
        // Relative motion is in pointer units, two to a pixel.
        const int dx = 2 * ((rc.left + rc.right) / 2 - at.x), dy = 2 * ((rc.top + rc.bottom) / 2 - at.y);
        Event("mouse " + std::to_string(dx) + " " + std::to_string(dy));
        Tick();
        Event("button 0 down");
        Tick();
        Event("button 0 up");
        Tick(2);
    }
    // Types lower-case letters (DIK codes), a tick between each change.
    void Type(std::initializer_list<int> keys) {
        for (int k : keys) {
            Press(k);
            Tick();
        }
    }

    bool IsTarget(CGameFish* fish) const { return soak::IsTargetFish(fish); }
    // The nearest target fish to a point, or null.
    CGameFish* Nearest(const D3DVECTOR& from) const { return soak::NearestTargetFish(from); }
    // Turns and pitches the view toward a point; returns the angle off (radians).
    float Steer(const D3DVECTOR& at) {
        const soak::Aim aim = soak::AimAt(at);
        Key(DIK_RIGHT, aim.right);
        Key(DIK_LEFT, aim.left);
        Key(DIK_A, aim.up);
        Key(DIK_Z, aim.down);
        return aim.off;
    }
    // In a dive at the surface: loads the gun, goes into the first-person view and hunts until
    // the dive section ends (a fish landed) or the ticks run out.
    void HuntUntilLanded(int limit) {
        ASSERT_EQ(g_nSectionState, SECTION_DIVE);
        Key(DIK_R, true);
        Tick();
        Key(DIK_R, false);
        while (!GlobalPtr<CDiver>::Get()->IsSpearLoaded() && m_nTicks < limit) Tick();
        ASSERT_TRUE(GlobalPtr<CDiver>::Get()->IsSpearLoaded());
        Press(DIK_TAB);
        ASSERT_EQ(g_nViewMode, 2);
        while (g_nSectionState == SECTION_DIVE && m_nTicks < limit) {
            CDiver* diver = GlobalPtr<CDiver>::Get();
            if (CGameFish* speared = diver->GetSpearedFish()) {
                Key(DIK_F, false);
                const float off = Steer(speared->GetPosition());
                Key(DIK_UP, off < 0.6f);
            } else if (diver->IsSpearLoaded()) {
                CGameFish* fish = Nearest(diver->GetPosition());
                if (!fish) break;
                const float off = Steer(fish->GetPosition());
                const float d = std::sqrt(SquareMagnitude(fish->GetPosition() - diver->GetPosition()));
                Key(DIK_UP, off < 0.5f && d > 12);
                auto* aimed = dynamic_cast<CGameFish*>(diver->TargetUnderCrosshair());
                Key(DIK_F, aimed && IsTarget(aimed) && d < 30 && !m_down[DIK_F]);
            } else {
                Release({DIK_F, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z});
            }
            Tick();
        }
        Release({DIK_F, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z});
    }
    // The slot of the one weighed catch, or -1.
    static int WeighedSlot() {
        for (int i = 0; i < 3; ++i)
            if (g_nCatch[i] > 0) return i;
        return -1;
    }

    // Removes the screens' dialog data files from the content. A screen built from its template
    // shows one picture more, which moves the scripted frames against the game's ticks (and the
    // clock the menus run by), so a pilot and its replay start with the same files.
    static void RemoveDialogData() {
        for (const auto& e : std::filesystem::directory_iterator(Content().path() / "data"))
            if (e.path().extension() == ".dlg") std::filesystem::remove(e.path());
    }
    // Replays the script in the built program on the content; returns its exit code and leaves
    // its output in out.txt of the settings folder.
    int Replay(const std::string& args, const testutil::TempDir& settings) {
        const std::string script = settings.file("pilot.keys");
        std::ofstream(script) << m_script.str();
        const std::string cmd = "MARROWFIN_NOSOUND=1 MARROWFIN_CONFIG_DIR=" + settings.str() + " " + MF_BINARY_DIR +
                                "/marrowfin --headless --root " + Content().str() + " --input " + script + " --trace " +
                                settings.file("replay.trace") + " " + args +
                                " > " + settings.file("out.txt") + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Each frame both played (after TearDown, which ends the pilot's trace; a replay ends when
    // the game quits, the pilot may tick on) is the same: section, random state and picture.
    void ExpectReplayFramesAreThePilots(const testutil::TempDir& settings) {
        std::istringstream pilot(testutil::readFile(m_config.file("pilot.trace")));
        std::istringstream replay(testutil::readFile(settings.file("replay.trace")));
        std::string p, r;
        int lines = 0;
        while (std::getline(pilot, p) && std::getline(replay, r)) {
            ASSERT_EQ(p, r) << "the first frame the replay plays otherwise";
            ++lines;
        }
        EXPECT_GT(lines, 100);
    }

    testutil::TempDir m_config;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
    std::ostringstream m_script;
    bool m_down[256] = {};
    int m_nTicks = 0;
    bool m_bQuit = false; // the program posted its quit message
};

// The content folder's game.rec holds, in `table`, the fish of `species` at `pounds`, held by
// `holder`.
inline void ExpectRecord(int table, int species, int pounds, const std::string& holder) {
    testutil::ScopedCwd cwd(Content().path());
    CGameRecords records; // reads game.rec
    bool found = false;
    for (const recordEntry& e : records.GetTable(table))
        if (e.nSpecies == species) {
            found = true;
            EXPECT_EQ(e.nWeight, pounds * 10);
            EXPECT_EQ(e.strHolder, holder);
        }
    EXPECT_TRUE(found) << "species " << species << " of " << pounds << " lbs is not in records table " << table;
}

} // namespace pilot
