// The dive and pier input: which actions act, in which order, and what they leave alone.
#include "play/InputDiving.h"

#include "device/ActionTable.h"
#include "files/saved/Profile.h"
#include "platform/fs/Files.h"
#include "play/PlayFixture.h"

#include <filesystem>

using namespace playtest;

namespace {

// Feeds frames of action bits to CInputDiving and CInputPier and checks what each frame changes.
// Run queues the frames, then polls the input once and calls the handler once per frame. Results
// show up in globals such as g_nSectionState, g_nRequest, g_bPaused and g_nCatch, and in the call
// lists kept by m_diver and m_level. Those globals and lists carry over from one Run to the next
// within a test, so the order of the Run calls matters and several tests build on it.
class InputDivingTest : public PlayTest {
protected:
    // Handles one frame of each action set in turn with a fresh handler.
    void Run(const std::vector<uint64_t>& frames) {
        // One handler serves all the frames of a call, and the next Run gets a new one. Whatever
        // must last between two Run calls, such as the pause, therefore has to live outside the
        // handler.
        CInputDiving handler;
        PlayActions(frames);
        for (size_t i = 0; i < frames.size(); ++i) {
            input()->Poll();
            handler.HandleInput();
        }
    }
    std::vector<std::string> Calls() const { return m_diver.calls; }
};

} // namespace

TEST_F(InputDivingTest, BindsTheTableAndTheScreenShotKey) {
    CInputDiving handler;
    const auto& b = input()->GetBindings();
    // The one binding beyond the action table is the screen shot key looked for below.
    EXPECT_EQ(b.size(), size_t(g_nActionCount) + 1);
    bool shot = false;
    // Key, action and mode must all match in the same binding; its place in the list does not
    // matter.
    for (const auto& k : b) shot |= k.key == CInputDiving::kScreenShotKey && k.action == 23 && k.mode == 1;
    EXPECT_TRUE(shot);
}

TEST_F(InputDivingTest, PauseWinsOverQuitAndOnlyHandbookActsWhilePaused) {
    g_nSectionState = SECTION_DIVE;
    // Both bits arrive in one frame: the pause is taken and the quit is dropped, so no request is
    // made.
    Run({Bit(ACTION_PAUSE) | Bit(ACTION_QUIT)});
    EXPECT_EQ(g_bPaused, 1);
    EXPECT_EQ(g_nSectionState, SECTION_DIVE);
    EXPECT_EQ(g_nRequest, 0);

    // g_bPaused is still 1 from the Run before, which is why quit, thrust and view change all do
    // nothing here.
    Run({Bit(ACTION_QUIT) | Bit(ACTION_FORWARD) | Bit(ACTION_TOGGLE_VIEW)});
    EXPECT_EQ(g_nSectionState, SECTION_DIVE);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(m_level.calls.empty());

    Run({Bit(ACTION_HANDBOOK)});
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
    EXPECT_EQ(g_nRequest, REQUEST_HANDBOOK);
    EXPECT_EQ(g_bPaused, 1);

    // The same action that paused also resumes, even though the section is already finished by
    // now.
    Run({Bit(ACTION_PAUSE)});
    EXPECT_EQ(g_bPaused, 0);
}

TEST_F(InputDivingTest, BlackedOutDiverCanOnlyQuit) {
    m_diver.blackedOut = true;
    g_nSectionState = SECTION_DIVE;
    // Collection is in this mask because it would otherwise finish the section; here the state
    // must stay SECTION_DIVE.
    Run({Bit(ACTION_FORWARD) | Bit(ACTION_FIRE) | Bit(ACTION_CROAKING) | Bit(ACTION_RELOAD) | Bit(ACTION_COLLECTION)});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(g_nSectionState, SECTION_DIVE);
    Run({Bit(ACTION_QUIT) | Bit(ACTION_FORWARD)});
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
    EXPECT_EQ(g_nRequest, REQUEST_END_DIVE);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InputDivingTest, EachActionAloneActsAndOppositesCancel) {
    struct Case {
        // Bits handled together in a single frame. The expected calls are compared in order, so
        // the last case also fixes that SurfaceDive comes before LoadSpear, whatever the order of
        // the bits in the mask.
        uint64_t actions;
        std::vector<std::string> calls;
    } cases[] = {
        {Bit(ACTION_FORWARD), {"Thrust 0.02"}},
        {Bit(ACTION_BACKWARD), {"Thrust -0.02"}},
        {Bit(ACTION_TURN_LEFT), {"Turn -0.06"}},
        {Bit(ACTION_TURN_RIGHT), {"Turn 0.06"}},
        {Bit(ACTION_PITCH_UP), {"Pitch 0.02"}},
        {Bit(ACTION_PITCH_DOWN), {"Pitch -0.02"}},
        {Bit(ACTION_FORWARD) | Bit(ACTION_BACKWARD), {}},
        {Bit(ACTION_TURN_LEFT) | Bit(ACTION_TURN_RIGHT), {}},
        {Bit(ACTION_PITCH_UP) | Bit(ACTION_PITCH_DOWN), {}},
        {Bit(ACTION_CROAKING) | Bit(ACTION_STRUMMING) | Bit(ACTION_FLASHER), {"Lure 0", "Lure 1", "Lure 2"}},
        {Bit(ACTION_RELOAD) | Bit(CInputDiving::ACTION_SURFACE_DIVE), {"SurfaceDive", "LoadSpear"}},
    };
    for (const Case& c : cases) {
        // The list grows over the whole test; without clearing it, each case would also see the
        // calls of the earlier ones.
        m_diver.calls.clear();
        Run({c.actions});
        EXPECT_EQ(Calls(), c.calls) << std::hex << c.actions;
    }
    // This action is checked through the diver's oxygen value and not through a recorded call.
    Run({Bit(CInputDiving::ACTION_HALF_OXYGEN)});
    EXPECT_FLOAT_EQ(m_diver.oxygen, 0.5f);
}

TEST_F(InputDivingTest, CameraPairsCancelInTheThirdPersonView) {
    g_nViewMode = 1;
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->SetPosition(0, 0, -10);
    camera->SetTarget(0, 0, 0);
    const D3DVECTOR start = camera->GetPosition();
    // All four camera actions in one frame: each pair must cancel, leaving x and z where they
    // started.
    Run({Bit(ACTION_ZOOM_IN) | Bit(ACTION_ZOOM_OUT) | Bit(ACTION_CAMERA_LEFT) | Bit(ACTION_CAMERA_RIGHT)});
    EXPECT_FLOAT_EQ(camera->GetPosition().x, start.x);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, start.z);
    // The camera looks at the origin from z = -10, so zooming in by 0.1 brings it to -9.9.
    Run({Bit(ACTION_ZOOM_IN)});
    EXPECT_NEAR(camera->GetPosition().z, start.z + 0.1f, 1e-4);
    Run({Bit(ACTION_CAMERA_LEFT)});
    EXPECT_GT(std::abs(camera->GetPosition().x - start.x), 0.1f);
}

TEST_F(InputDivingTest, FirstFireInTheThirdPersonViewSwitchesViewsThenFires) {
    g_nViewMode = 1;
    // Two frames: the first only changes the view from 1 to 2, the second fires. A shot in both
    // frames would record "Fire" twice.
    Run({Bit(ACTION_FIRE), Bit(ACTION_FIRE)});
    EXPECT_EQ(m_level.calls, std::vector<std::string>{"ToggleView"});
    EXPECT_EQ(Calls(), std::vector<std::string>{"Fire"});
    EXPECT_EQ(g_nViewMode, 2);
}

TEST_F(InputDivingTest, CollectionScreenLetsTheFrameGoOn) {
    g_nSectionState = SECTION_DIVE;
    // Unlike landing one fish, asking for the collection does not end the handling: thrust and
    // view change in the same frame still act.
    Run({Bit(ACTION_COLLECTION) | Bit(ACTION_FORWARD) | Bit(ACTION_TOGGLE_VIEW)});
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
    EXPECT_EQ(g_nRequest, REQUEST_COLLECTION);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Thrust 0.02"});
    EXPECT_EQ(m_level.calls, std::vector<std::string>{"ToggleView"});
}

TEST_F(InputDivingTest, RecordedLandingActionsFillTheCatch) {
    Run({Bit(CInputDiving::ACTION_DEBUG_LOAD)});
    EXPECT_EQ(g_bDebugLoad, 1);
    EXPECT_EQ(m_level.calls, std::vector<std::string>{"PlaySound 7 0"});

    // One fish: the first slot with no catch and no best result.
    g_nLocation = 2;
    // A best result in slot 0 makes the action pass over it, so slot 1 gets the fish and slot 2
    // stays empty.
    g_nBest[2][0] = 5;
    Run({Bit(CInputDiving::ACTION_LAND_ONE) | Bit(ACTION_FORWARD)});
    EXPECT_EQ(g_nCatch[0], 0);
    // A negative catch is one not weighed yet; CPier turns it positive.
    EXPECT_EQ(g_nCatch[1], -200);
    EXPECT_EQ(g_nCatch[2], 0);
    EXPECT_EQ(g_nRequest, REQUEST_CATCH_LANDED);
    EXPECT_TRUE(Calls().empty()); // the handling ended there

    // Every empty slot in a campaign, only slot 0 in a single dive.
    g_nCatch[0] = g_nCatch[1] = g_nCatch[2] = 0;
    // A slot that already holds a catch must keep it. Slot 0 is filled although its best result is
    // 5, so this action does not look at the best results.
    g_nCatch[2] = -7;
    g_nGameType = GAME_CAMPAIGN;
    Run({Bit(CInputDiving::ACTION_LAND_ALL)});
    EXPECT_EQ(g_nCatch[0], -200);
    EXPECT_EQ(g_nCatch[1], -200);
    EXPECT_EQ(g_nCatch[2], -7);
    g_nCatch[0] = g_nCatch[1] = g_nCatch[2] = 0;
    g_nGameType = GAME_SINGLE_DIVE;
    Run({Bit(CInputDiving::ACTION_LAND_ALL)});
    EXPECT_EQ(g_nCatch[0], -200);
    EXPECT_EQ(g_nCatch[1], 0);
}

TEST_F(InputDivingTest, ScreenShotWritesABmpAndAPngAndNeverOverwrites) {
    primary()->Fill(RGB(255, 0, 0));
    primary()->Flip();
    Run({Bit(CInputDiving::ACTION_SCREENSHOT)});
    // Numbers 1 is taken by now, so the second shot has to move on to 2.
    Run({Bit(CInputDiving::ACTION_SCREENSHOT)}); // the same frame count again
    for (const char* name : {"MFN Screen Shot 1.bmp", "MFN Screen Shot 1.png", "MFN Screen Shot 2.bmp",
                             "MFN Screen Shot 2.png"})
        EXPECT_TRUE(std::filesystem::exists(m_dir.path() / name)) << name;
    const std::string bmp = testutil::readFile(m_dir.file("MFN Screen Shot 1.bmp"));
    // 54 bytes of header plus 640 * 480 * 3 = 921600 bytes of pixels. The assertion stops the test
    // before the bytes below are read from a file that is too short.
    ASSERT_EQ(bmp.size(), 921654u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Bottom-up, blue green red: the first pixel of the file is pure red.
    EXPECT_EQ(uint8_t(bmp[54]), 0);
    EXPECT_EQ(uint8_t(bmp[56]), 255);
    platform::RgbImage png;
    std::string error;
    ASSERT_TRUE(platform::ReadPng(m_dir.file("MFN Screen Shot 2.png"), png, error)) << error;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.rgb[0], 255);
}

TEST_F(InputDivingTest, PierInputOnlyQuits) {
    CInputPier pier;
    g_nSectionState = SECTION_PIER;
    // Run would use the diving handler, so the two frames are queued and polled by hand.
    PlayActions({Bit(ACTION_PAUSE) | Bit(ACTION_HANDBOOK) | Bit(ACTION_FORWARD) | Bit(ACTION_COLLECTION),
                 Bit(ACTION_QUIT)});
    input()->Poll();
    pier.HandleInput();
    EXPECT_EQ(g_bPaused, 0);
    EXPECT_EQ(g_nSectionState, SECTION_PIER);
    EXPECT_TRUE(Calls().empty());
    input()->Poll();
    pier.HandleInput();
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
    EXPECT_EQ(g_nRequest, REQUEST_END_DIVE);
}
