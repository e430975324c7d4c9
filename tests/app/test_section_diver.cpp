// The dive and pier sections over a level and diver that the tests steer: the blackout notice
// and restart, the third blackout, the landed catch in its target slot, and the pier's end.
#include "app/SectionDiver.h"
#include "app/SectionPier.h"

#include "device/ActionTable.h"
#include "files/saved/GameRecords.h"
#include "platform/Crt.h"
#include "play/DisplayDiver.h"
#include "play/PlayFixture.h"

using namespace playtest;

namespace {

FakeLevel* g_made = nullptr; // the level the section made, owned by it

class SectionDiverTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        SetDiveLevelFactory([]() -> IDiveLevel* { return g_made = new FakeLevel(); });
        g_nLocation = 1;
        g_nGameType = GAME_SINGLE_DIVE;
    }
    void TearDown() override {
        SetDiveLevelFactory(nullptr);
        g_made = nullptr;
        PlayTest::TearDown();
    }
    std::vector<std::string> Loads() const {
        std::vector<std::string> loads;
        for (const std::string& c : g_made->calls)
            if (c.rfind("Load", 0) == 0) loads.push_back(c);
        return loads;
    }
};

} // namespace

TEST_F(SectionDiverTest, BlackoutsRestartTheDiveTwiceAndTheThirdEndsIt) {
    CSectionDiver dive;
    ASSERT_NE(g_made, nullptr);
    EXPECT_EQ(Loads(), std::vector<std::string>{"Load terrain\\Pan_level"});
    EXPECT_EQ(g_bDiveInProgress, 1);
    m_diver.blackedOut = true;
    for (int blackout = 1; blackout <= 3; ++blackout) {
        int frames = 0;
        while (g_nBlackouts < blackout && g_nSectionState == SECTION_DIVE && frames < 200) {
            dive.RunFrame();
            ++frames;
        }
        EXPECT_EQ(frames, CDisplayDiver::kNoticeFrames + 1) << blackout; // the notice, then the count
        EXPECT_EQ(g_nBlackouts, blackout);
        if (blackout < 3) {
            EXPECT_EQ(Loads().size(), size_t(blackout) + 1); // the same level again
            EXPECT_EQ(dive.m_nFrames, 0);
            EXPECT_EQ(g_nSectionState, SECTION_DIVE);
        }
    }
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
    EXPECT_EQ(g_nRequest, REQUEST_END_DIVE);
    EXPECT_EQ(Loads().size(), 3u);
}

TEST_F(SectionDiverTest, PausedDiveDrawsButNeitherStepsNorChecks) {
    g_bPaused = 1; // left over from a dive ended while paused
    CSectionDiver dive;
    EXPECT_EQ(g_bPaused, 0);
    g_bPaused = 1;
    m_diver.landed = true;
    m_diver.blackedOut = true;
    for (int i = 0; i < 5; ++i) dive.RunFrame();
    EXPECT_EQ(std::count(g_made->calls.begin(), g_made->calls.end(), "Update"), 0);
    EXPECT_EQ(g_nSectionState, SECTION_DIVE);
    EXPECT_EQ(dive.m_pDisplay->m_nNotice, -1);
    g_bPaused = 0;
    dive.RunFrame();
    EXPECT_EQ(std::count(g_made->calls.begin(), g_made->calls.end(), "Update"), 1);
}

TEST_F(SectionDiverTest, PausedDiveResumedFromTheMenuShowsItselfAgain) {
    CMainFrame::SetSectionFactory([](int kind, CMainFrame*) -> CGameSection* {
        if (kind == CGameSection::kDive) return new CSectionDiver();
        return new IdleSection(kind);
    });
    auto frame = [&] {
        CMainFrame::OnFrame();
        primary()->Flip();
    };
    auto pixel = [&] { return Front()[size_t(100) * FrontPitch() + 50]; };
    g_nSectionState = SECTION_FINISHED; // the menu of the start leaves for a dive
    frame();
    ASSERT_EQ(m_app->m_pFrame->m_pSection->m_nKind, CGameSection::kDive);
    CGameSection* dive = m_app->m_pFrame->m_pSection;
    frame();
    g_bPaused = 1;
    frame();
    frame();
    const uint16_t paused = pixel();

    g_nSectionState = SECTION_FINISHED; // the handbook, while paused
    g_nRequest = REQUEST_HANDBOOK;
    frame();
    ASSERT_EQ(m_app->m_pFrame->m_pSection->m_nKind, CGameSection::kMenu);
    primary()->Fill(RGB(255, 255, 255)); // what the menu showed
    primary()->Flip();
    primary()->CopyFrontToBack(1);
    g_nSectionState = SECTION_FINISHED; // back to the dive
    frame();
    ASSERT_EQ(m_app->m_pFrame->m_pSection, dive);
    frame();
    EXPECT_EQ(pixel(), paused);
}

TEST_F(SectionDiverTest, LandedCatchGoesIntoItsTargetSlotAsMinusItsWeight) {
    g_nTargetSpecies[0] = FindSpecies("Wahoo");
    g_nTargetSpecies[1] = FindSpecies("Yellowfin Tuna");
    g_nTargetSpecies[2] = FindSpecies("Dogtooth Tuna");
    ASSERT_NE(g_nTargetSpecies[1], 0);
    struct Case {
        const char* species;
        float weight;
        int32_t catches[3];
    } cases[] = {
        {"Yellowfin Tuna", 87.9f, {0, -87, 0}},
        {"White Sea Bass", 30.0f, {0, 0, 0}}, // none of the targets: weighed nowhere
    };
    for (const Case& c : cases) {
        g_nCatch[0] = g_nCatch[1] = g_nCatch[2] = 0;
        CSectionDiver dive;
        m_diver.landed = true;
        m_diver.landedSpecies = c.species;
        m_diver.landedWeight = c.weight;
        dive.RunFrame();
        EXPECT_EQ(g_nSectionState, SECTION_FINISHED) << c.species;
        EXPECT_EQ(g_nRequest, REQUEST_CATCH_LANDED) << c.species;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g_nCatch[i], c.catches[i]) << c.species << " slot " << i;
        m_diver.landed = false;
    }
}

TEST_F(SectionDiverTest, PierEndsWhenTheSceneIsOverOrOnQuit) {
    CGameRecords records;
    g_nLocation = 0;
    g_nTargetSpecies[0] = g_campaignTargets[0][0];
    g_nCatch[0] = -3;
    {
        g_nSectionState = SECTION_PIER;
        CSectionPier pier;
        int frames = 0;
        while (g_nSectionState == SECTION_PIER && frames < 500) {
            pier.RunFrame();
            ++frames;
        }
        EXPECT_GE(frames, 46); // at least the 45 weighing steps
        EXPECT_EQ(g_nCatch[0], 3);
    }
    g_nSectionState = SECTION_PIER;
    CSectionPier pier;
    PlayActions({Bit(ACTION_QUIT)});
    input()->Poll();
    pier.RunFrame();
    EXPECT_EQ(g_nSectionState, SECTION_FINISHED);
}

// The clock seeds each dive, so dives a second apart differ; while the input is recorded or
// played back, a dive starts from the same seed at any time (a blackout's restart from another).
TEST_F(SectionDiverTest, RecordedAndPlayedBackDivesStartFromOneSeedWhateverTheClock) {
    auto stateAfterStart = [&](int demoMode) {
        input()->SetDemoMode(demoMode, "dive.qdr");
        m_backend->Sleep(1500);
        CSectionDiver dive;
        return crt::randState();
    };
    const uint32_t clocked = stateAfterStart(0);
    EXPECT_NE(stateAfterStart(0), clocked);
    const uint32_t recorded = stateAfterStart(1);
    EXPECT_EQ(stateAfterStart(2), recorded);

    input()->SetDemoMode(2, "dive.qdr");
    CSectionDiver dive;
    m_diver.blackedOut = true;
    for (int i = 0; i < 200 && g_nBlackouts == 0; ++i) dive.RunFrame();
    ASSERT_EQ(g_nBlackouts, 1);
    EXPECT_NE(crt::randState(), recorded);
}
