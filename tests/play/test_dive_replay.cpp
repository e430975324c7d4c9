// A whole dive by the keyboard alone: a pilot plays a single dive in-process, pressing keys
// from what it sees (load the gun, into the first-person view, turn to the nearest target
// fish, fire when it is in the crosshair, swim to it), until the fish is landed, weighed on the
// pier and the menu follows. Its key presses are written as an input script, and the built
// program replays that script headless: the same fish must be in its game.rec.
#include "app/AppMarrowfin.h"
#include "app/CommandLine.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "content/lib/Content.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Backend.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "play/Diver.h"
#include "scene/Math3D.h"
#include "scene/RenderEngine.h"
#include "soak/lib/Aim.h"
#include "support/TestUtil.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

enum : int { DIK_R = 0x13, DIK_TAB = 0x0F, DIK_F = 0x21, DIK_UP = 0xC8, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD,
             DIK_A = 0x1E, DIK_Z = 0x2C };

// The generated content, once for the suite.
testutil::TempDir& Content() {
    // A static object, not a leaked one, so the folder goes when the program ends.
    static testutil::TempDir dir;
    static const bool made = [] {
        content::Output out(dir.str());
        content::RunGenerators(out, 1, {});
        return true;
    }();
    (void)made;
    return dir;
}

class DiveReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        ResetProfileState();
        platform::settings::SetConfigDir(m_config.str());
        m_cwd = std::make_unique<testutil::ScopedCwd>(Content().path());
        std::filesystem::remove(Content().file("game.rec"));
        auto backend = std::make_unique<platform::HeadlessBackend>();
        m_backend = backend.get();
        m_keys = std::make_unique<soak::KeyScript>(*m_backend, m_script);
        platform::SetBackend(std::move(backend));
        m_backend->OpenWindow("Marrowfin", 640, 480, false);
        CommandLineOptions options;
        options.headless = true;
        options.dive = 0;
        m_app = std::make_unique<CAppMarrowfin>(options);
        ASSERT_TRUE(m_app->InitInstance());
        CMainFrame::GetFrame()->m_bActive = 1;
    }
    void TearDown() override {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        if (GlobalPtr<CGameMusic>::Exists()) delete GlobalPtr<CGameMusic>::Get();
        if (GlobalPtr<CGameRecords>::Exists()) delete GlobalPtr<CGameRecords>::Get();
        if (GlobalPtr<CMgrFile>::Exists()) delete GlobalPtr<CMgrFile>::Get();
        m_cwd.reset();
        platform::SetBackend(nullptr);
        platform::settings::SetConfigDir("");
        ResetGameState();
    }

    // Holds a key down or lets it go from this frame on, and writes it into the script.
    void Key(int dik, bool down) { m_keys->Key(dik, down); }
    void Release(std::initializer_list<int> keys) {
        for (int k : keys) Key(k, false);
    }
    // One pass of the program's loop: the backend's events, then one tick.
    void Tick() {
        std::vector<platform::Event> events;
        m_backend->PumpEvents(events);
        m_app->OnIdle(0);
        ++m_nTicks;
    }

    float Steer(const D3DVECTOR& at) { return m_keys->Steer(at); }

    testutil::TempDir m_config;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
    platform::HeadlessBackend* m_backend = nullptr;
    std::unique_ptr<CAppMarrowfin> m_app;
    std::ostringstream m_script;
    std::unique_ptr<soak::KeyScript> m_keys;
    int m_nTicks = 0;
};

} // namespace

TEST_F(DiveReplay, KeysAloneLandAFishThatTheReplayRecordsToo) {
    ASSERT_EQ(g_nSectionState, SECTION_DIVE);
    const int limit = 6000;
    // At the surface: load the gun, then into the first-person view.
    Key(DIK_R, true);
    Tick();
    Key(DIK_R, false);
    while (!GlobalPtr<CDiver>::Get()->IsSpearLoaded() && m_nTicks < 200) Tick();
    ASSERT_TRUE(GlobalPtr<CDiver>::Get()->IsSpearLoaded());
    Key(DIK_TAB, true);
    Tick();
    Key(DIK_TAB, false);
    Tick();
    ASSERT_EQ(g_nViewMode, 2);

    // Hunt: aim at the nearest target fish, swim closer, fire when it is in the crosshair.
    while (g_nSectionState == SECTION_DIVE && m_nTicks < limit) {
        CDiver* diver = GlobalPtr<CDiver>::Get();
        if (CGameFish* speared = diver->GetSpearedFish()) {
            Key(DIK_F, false);
            const float off = Steer(speared->GetPosition());
            Key(DIK_UP, off < 0.6f);
        } else if (diver->IsSpearLoaded()) {
            CGameFish* fish = soak::NearestTargetFish(diver->GetPosition());
            if (!fish) break;
            const float off = Steer(fish->GetPosition());
            const float d = std::sqrt(SquareMagnitude(fish->GetPosition() - diver->GetPosition()));
            Key(DIK_UP, off < 0.5f && d > 12);
            auto* aimed = dynamic_cast<CGameFish*>(diver->TargetUnderCrosshair());
            Key(DIK_F, aimed && soak::IsTargetFish(aimed) && d < 30 && !m_keys->IsDown(DIK_F));
        } else {
            Release({DIK_F, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z});
        }
        Tick();
    }
    ASSERT_EQ(g_nSectionState, SECTION_PIER) << "no fish landed in " << m_nTicks << " frames";
    Release({DIK_F, DIK_UP, DIK_LEFT, DIK_RIGHT, DIK_A, DIK_Z});

    // The pier weighed it into the single-dive records; then the menu.
    int slot = -1;
    for (int i = 0; i < 3; ++i)
        if (g_nCatch[i] > 0) slot = i;
    ASSERT_GE(slot, 0);
    const int32_t species = g_nTargetSpecies[slot], pounds = g_nCatch[slot];
    while (g_nSectionState == SECTION_PIER && m_nTicks < limit + 200) Tick();
    EXPECT_EQ(g_nSectionState, SECTION_MENU);
    const uint64_t frames = m_backend->FramesPresented() + 5;

    // The program replays the keys from the same start and writes the same fish to game.rec.
    const std::string script = m_config.file("dive.keys");
    std::ofstream(script) << m_script.str();
    TearDown();
    std::filesystem::remove(Content().file("game.rec"));
    testutil::TempDir settings;
    const std::string cmd = "MARROWFIN_NOSOUND=1 MARROWFIN_CONFIG_DIR=" + settings.str() + " " + MF_BINARY_DIR +
                            "/marrowfin --headless --dive 0 --root " + Content().str() + " --input " + script +
                            " --frames " + std::to_string(frames) + " > " + settings.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testutil::readFile(settings.file("out.txt"));
    ASSERT_TRUE(std::filesystem::exists(Content().file("game.rec"))) << testutil::readFile(settings.file("out.txt"));

    testutil::ScopedCwd cwd(Content().path());
    CGameRecords records; // reads game.rec
    bool found = false;
    for (const recordEntry& e : records.GetTable(2))
        if (e.nSpecies == species) {
            found = true;
            EXPECT_EQ(e.nWeight, pounds * 10);
            EXPECT_EQ(e.strHolder, "Diver");
        }
    EXPECT_TRUE(found) << "species " << species << " of " << pounds << " lbs is not in the single-dive records";
}
