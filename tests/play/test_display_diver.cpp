// The dive display: the warnings, the gauges redrawn only when they change, the first-person
// crosshair and gun, the pause and the blackout notice, and golden pictures of each.
#include "play/DisplayDiver.h"

#include "golden/GoldenImage.h"
#include "play/PlayFixture.h"

using namespace playtest;

namespace {

// Each test sets fields of m_diver or the play globals, calls Frame() and then reads the front
// picture or the display's own members. The base SetUp must run first, because this one takes the
// engine, the camera and primary() from it.
class DisplayDiverTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
        m_box = engine->CreateModelFrame("box");
        ASSERT_NE(m_box, nullptr);
        m_box->SetPosition(0, -6, 0);
        // Turned by half a radian, so the camera sees more than one side of the box.
        m_box->SetYaw(0.5f);
        engine->SetFogColor(RGB(16, 70, 110));
        // The box is about 9 units from the camera, inside the fog range of 5 to 40.
        engine->SetFogRange(5, 40);
        CCamera* camera = GlobalPtr<CCamera>::Get();
        camera->AttachTo(engine->GetSceneRoot());
        camera->SetPosition(0, -5, -9);
        camera->SetTarget(0, -6, 0);
        m_display = std::make_unique<CDisplayDiver>();
        m_display->Start(primary());
    }
    void TearDown() override {
        // The display goes first and the base last, the reverse of SetUp, so nothing outlives what
        // it was started on.
        m_display.reset();
        delete m_box;
        PlayTest::TearDown();
    }
    // One frame as the dive shows it: drawn, then flipped.
    void Frame() {
        m_display->Draw(primary());
        primary()->Flip();
    }
    ::testing::AssertionResult Golden(const char* name) {
        // 640 * 480 / 400 is 768, one pixel in four hundred of the picture.
        return golden::Match(name, Front(), 640, 480, FrontPitch(), 16, 640 * 480 / 400);
    }
    void Underwater() {
        // Values that raise no warning by the table below: 11.4 is not deeper than 30, 0.6 is
        // above 0.35, and 83000 ms is 83 seconds, not a multiple of ten.
        m_diver.depth = 11.4f;
        m_diver.oxygen = 0.6f;
        m_diver.clock = 83000;
        m_diver.compass = 3;
        m_diver.exertion = 0.5f;
    }
    uint16_t PanelPixel(int x, int y) {
        auto* s = m_display->m_panel.GetFront();
        // The row step is the surface's pitch in pixels, which may be wider than the panel.
        return s->Pixels()[size_t(y) * s->PitchPixels() + x];
    }

    CFrame* m_box = nullptr;
    std::unique_ptr<CDisplayDiver> m_display;
};

} // namespace

TEST(DiveWarnings, ClockDepthAndCompassByDepthOxygenAndTime) {
    // The cases sit on both sides of each limit: depth 30 against 31 and 35 against 36, oxygen
    // 0.35 against 0.34. The last row has low oxygen and a ten-second mark, yet at depth 0 nothing
    // warns.
    struct Case {
        int depth;
        float oxygen;
        int seconds;
        int clock, deep, compass;
    } cases[] = {
        {5, 0.9f, 10, 1, 0, 0},  {5, 0.9f, 20, 1, 0, 0},  {5, 0.9f, 0, 0, 0, 0},   {5, 0.9f, 11, 0, 0, 0},
        {5, 0.34f, 11, 1, 0, 0}, {5, 0.35f, 11, 0, 0, 0}, {31, 0.9f, 3, 0, 1, 0},  {30, 0.9f, 3, 0, 0, 0},
        {36, 0.9f, 3, 1, 1, 1},  {35, 0.9f, 3, 0, 1, 0},  {5, 0.19f, 3, 1, 1, 1},  {0, 0.1f, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: Warnings must write all three, also when the answer
        // is 0.
        int clock, deep, compass;
        CDisplayDiver::Warnings(c.depth, c.oxygen, c.seconds, clock, deep, compass);
        EXPECT_EQ(clock, c.clock) << c.depth << " " << c.oxygen << " " << c.seconds;
        EXPECT_EQ(deep, c.deep) << c.depth << " " << c.oxygen << " " << c.seconds;
        EXPECT_EQ(compass, c.compass) << c.depth << " " << c.oxygen << " " << c.seconds;
    }
}

TEST_F(DisplayDiverTest, GaugesAreRedrawnOnlyWhenTheyChange) {
    Underwater();
    Frame();
    // Mark the clock and depth slots; an unchanged frame leaves the marks.
    m_display->m_panel.FillRect(RECT{20, 80, 30, 90}, RGB(255, 255, 255));
    m_display->m_panel.FillRect(RECT{270, 80, 280, 90}, RGB(255, 255, 255));
    // Read back rather than compared with RGB(255, 255, 255), since the panel holds 16-bit pixels.
    const uint16_t mark = PanelPixel(25, 85);
    Frame();
    EXPECT_EQ(PanelPixel(25, 85), mark);
    // One second more, 83 to 84, is a change the clock shows.
    m_diver.clock += 1000;
    Frame();
    EXPECT_NE(PanelPixel(25, 85), mark);  // the clock changed
    EXPECT_EQ(PanelPixel(275, 85), mark); // the depth did not
    // A restart of the dive keeps the panel: still only what changed is redrawn.
    m_display->Start(primary());
    Frame();
    EXPECT_EQ(PanelPixel(275, 85), mark);
    m_diver.depth = 20;
    Frame();
    EXPECT_NE(PanelPixel(275, 85), mark);
}

TEST_F(DisplayDiverTest, AtTheSurface) {
    Frame();
    Frame();
    EXPECT_TRUE(Golden("dive_surface"));
}

TEST_F(DisplayDiverTest, UnderWaterInTheThirdPersonView) {
    Underwater();
    g_nViewMode = 1;
    // The same fish as in the first-person test, so this picture also fixes what an aimed fish
    // does in this view.
    m_diver.aimed = {1, "Calico Bass", 3, 5};
    Frame();
    EXPECT_TRUE(Golden("dive_third_person"));
}

TEST_F(DisplayDiverTest, UnderWaterInTheFirstPersonViewWithAFishInTheCrosshair) {
    Underwater();
    g_nViewMode = 2;
    m_diver.aimed = {1, "Calico Bass", 3, 5};
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(m_display->m_message.m_strText, "Calico Bass - (3 - 5) lbs");
    EXPECT_TRUE(Golden("dive_first_person_fish"));
    // Front() is asked on every call, so the same lambda reads the new picture after a later flip.
    auto at = [&](int x, int y) { return Front()[size_t(y) * FrontPitch() + x]; };
    const uint16_t crosshair = at(320, 204), gun = at(600, 330);
    // With the spear gone there is no crosshair or gun.
    m_diver.spearLoaded = false;
    Frame();
    EXPECT_NE(at(320, 204), crosshair);
    EXPECT_NE(at(600, 330), gun);
}

TEST_F(DisplayDiverTest, PausedShowsTheLastPictureDarkenedWithPausedPulsing) {
    Underwater();
    Frame();
    const uint16_t before = Front()[size_t(100) * FrontPitch() + 50];
    g_bPaused = 1;
    for (int i = 0; i < 3; ++i) Frame();
    // The counter runs one ahead of the paused frames: three give 4, and a single one gives 2.
    EXPECT_EQ(m_display->m_nPauseFrames, 4);
    const uint16_t after = Front()[size_t(100) * FrontPitch() + 50];
    // Green is the middle six bits of a 5-6-5 pixel. A green of 40 before must come out below 26.
    EXPECT_LT((after >> 5) & 63, ((before >> 5) & 63) * 2 / 3); // darkened
    EXPECT_TRUE(Golden("dive_paused"));
    g_bPaused = 0;
    Frame();
    EXPECT_EQ(m_display->m_nPauseFrames, 0);
    // The diver's state did not change, so the pixel returns exactly, with no darkening left over.
    EXPECT_EQ(Front()[size_t(100) * FrontPitch() + 50], before);
}

TEST_F(DisplayDiverTest, PausedDiveBackFromAMenuDarkensItsOwnPictureAgain) {
    Underwater();
    Frame();
    g_bPaused = 1;
    Frame();
    Frame();
    const uint16_t paused = Front()[size_t(100) * FrontPitch() + 50];
    // A menu ran over the suspended dive and left its own picture on every buffer.
    primary()->Fill(RGB(255, 255, 255));
    primary()->Flip();
    primary()->CopyFrontToBack(1);
    m_display->Resume();
    Frame();
    // An equal pixel shows that the dive's picture was darkened once: starting from the white
    // menu, or darkening twice, would give another value.
    EXPECT_EQ(Front()[size_t(100) * FrontPitch() + 50], paused);
    EXPECT_EQ(m_display->m_nPauseFrames, 2);
}

TEST_F(DisplayDiverTest, BlackoutNoticeTypesItselfAndFadesOutOver120Frames) {
    Underwater();
    g_nBlackouts = 1;
    m_display->StartBlackoutNotice();
    m_display->StartBlackoutNotice(); // a running notice is not restarted
    // A single entry proves that the second start did nothing; a restart would have set the view
    // again.
    EXPECT_EQ(m_level.calls, std::vector<std::string>{"SetViewMode 1"});
    // Half of the 120 frames: the notice must still be running here, and the next 60 must finish
    // it.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(m_display->IsNoticeFinished());
    EXPECT_TRUE(Golden("dive_blackout_half"));
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(m_display->IsNoticeFinished());
    // Fully dark above and below the text.
    EXPECT_EQ(Front()[size_t(60) * FrontPitch() + 320], 0);
    EXPECT_EQ(Front()[size_t(340) * FrontPitch() + 320], 0);
}
