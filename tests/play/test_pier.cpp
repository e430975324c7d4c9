// The pier: weighing into the records and the best results, the weight counting up, the
// length of the scene, and a golden picture of the panel with the weight counting.
#include "play/Pier.h"

#include "files/saved/GameRecords.h"
#include "golden/GoldenImage.h"
#include "play/PlayFixture.h"

using namespace playtest;

namespace {

// Tests the pier scene, where the catches of a dive are weighed. Constructing CPier does the
// weighing: it reads g_nCatch, g_nGameType and g_nBest, so each test sets these first and then
// looks at the globals, the record tables and the pier's own fields. Update then moves the scene
// on step by step until it returns true. The fixture writes a small level script and two box
// models, and starts with record tables 1 (campaign) and 2 (single dive) reset.
class PierTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        m_dir.write("terrain/Cali_level.script", "[Fish]\nx\n[Terrain]\nbox\nrgb3080C0\nrgb204060\nterrain\n");
        ModelData box = scenetest::BoxData(4, 0.5f, 6, {"rgb806040"}, false);
        scenetest::WriteModel(m_dir.file("data/dock.model"), box);
        // The dock diver: two breathing frames and three cheering ones.
        ModelData diver = scenetest::BoxData(0.5f, 1.5f, 0.5f, {"rgb2040F0"}, false);
        diver.hasAnimation = true;
        diver.verticesPerFrame = static_cast<int32_t>(diver.vertices.size());
        // The upper and lower case is mixed on purpose of the lookup: the scene test expects
        // frames 0 to 1 for breathing and 2 to 4 for cheering.
        diver.frameNames = {"Breathe01", "breathe02", "WIN01", "win02", "win03"};
        // Each frame needs a full set of verticesPerFrame vertices, 5 * 8 = 40 in all; frame f
        // stands 0.1 * f higher than the first.
        for (int f = 0; f < 5; ++f)
            for (D3DVECTOR v : diver.vertices) diver.frameVertices.push_back({v.x, v.y + 0.1f * f, v.z});
        scenetest::WriteModel(m_dir.file("data/m_lngdock0.model"), diver);
        m_records = new CGameRecords();
        for (int t = 1; t < 3; ++t) m_records->ResetTable(t, 0);
        g_nLocation = 0;
        g_nTargetSpecies[0] = g_campaignTargets[0][0];
        g_nTargetSpecies[1] = g_campaignTargets[0][1];
        g_nTargetSpecies[2] = g_campaignTargets[0][2];
    }
    void TearDown() override {
        // The records go before the base fixture is torn down, the reverse of SetUp.
        delete m_records;
        PlayTest::TearDown();
    }
    int Stored(int table) const {
        int n = 0;
        for (const recordEntry& e : m_records->GetTable(table)) n += !e.IsEmpty();
        return n;
    }
    CGameRecords* m_records = nullptr;
};

} // namespace

TEST_F(PierTest, WeighsEachCatchOnceAndShowsTheLaterOfTwoEqualOnes) {
    g_nGameType = GAME_CAMPAIGN;
    // Slots 0 and 2 tie at 12, and the later one is the one shown. The empty slot 1 must add no
    // record.
    g_nCatch[0] = -12, g_nCatch[1] = 0, g_nCatch[2] = -12;
    g_nBest[0][0] = 20, g_nBest[0][1] = 3, g_nBest[0][2] = 4;
    CPier pier;
    EXPECT_EQ(g_nCatch[0], 12);
    EXPECT_EQ(g_nCatch[1], 0);
    EXPECT_EQ(g_nCatch[2], 12);
    EXPECT_EQ(pier.m_nShownSpecies, g_nTargetSpecies[2]);
    EXPECT_EQ(pier.m_nCatchWeight, 12);
    EXPECT_FALSE(pier.m_strCatchName.empty());
    // The best results rise, but a catch of 0 changes nothing.
    EXPECT_EQ(g_nBest[0][0], 20);
    EXPECT_EQ(g_nBest[0][1], 3);
    // 12 beats the old 4 here, while in slot 0 it stays below the old 20.
    EXPECT_EQ(g_nBest[0][2], 12);
    EXPECT_EQ(Stored(1), 2); // two catches in the campaign table, none in the single-dive one
    EXPECT_EQ(Stored(2), 0);
    for (const recordEntry& e : m_records->GetTable(1))
        if (!e.IsEmpty()) {
            // A record holds ten times the weight of the catch: 12 becomes 120.
            EXPECT_EQ(e.nWeight, 120);
        }
}

TEST_F(PierTest, SingleDiveLeavesTheBestResultsAlone) {
    g_nGameType = GAME_SINGLE_DIVE;
    g_nCatch[1] = -30;
    g_nBest[0][1] = 5;
    CPier pier;
    EXPECT_EQ(g_nBest[0][1], 5);
    EXPECT_EQ(Stored(2), 1);
    EXPECT_EQ(Stored(1), 0);
    EXPECT_EQ(pier.m_nCatchWeight, 30);
}

TEST_F(PierTest, ACatchBeyondTheRangeIsWeighedAsTheLargest) {
    g_nGameType = GAME_SINGLE_DIVE;
    g_nCatch[0] = INT32_MIN; // from a damaged saved game
    CPier pier;
    // INT32_MIN has no positive counterpart in 32 bits, so the weight stops at INT32_MAX; the
    // tenfold record weight stops there too.
    EXPECT_EQ(g_nCatch[0], INT32_MAX);
    EXPECT_EQ(pier.m_nCatchWeight, INT32_MAX);
    int stored = 0;
    for (const recordEntry& e : m_records->GetTable(2))
        if (!e.IsEmpty()) {
            EXPECT_EQ(e.nWeight, INT32_MAX);
            ++stored;
        }
    EXPECT_EQ(stored, 1);
}

TEST(PierWeight, CountsUpToTheFullWeightAtStep45AndShowsKilograms) {
    EXPECT_EQ(CPier::ShownPounds(20, 0, 45), 0);
    // 20 * 9 / 45 = 4; steps past 45 stay at the full 20.
    EXPECT_EQ(CPier::ShownPounds(20, 9, 45), 4);
    EXPECT_EQ(CPier::ShownPounds(20, 45, 45), 20);
    EXPECT_EQ(CPier::ShownPounds(20, 400, 45), 20);
    // 20 / 2.2 is about 9.09, and the fraction is cut off; in the same way 2 pounds give 0.
    EXPECT_EQ(CPier::Kilograms(20), 9);
    EXPECT_EQ(CPier::Kilograms(11), 4); // 4.99999995: the factor is a little under 1 / 2.2
    EXPECT_EQ(CPier::Kilograms(2), 0);
}

TEST_F(PierTest, SceneLastsAtLeast45StepsThenCheersToTheEnd) {
    g_nCatch[0] = -8;
    CPier pier;
    ASSERT_NE(pier.m_pDockDiver, nullptr);
    EXPECT_EQ(pier.m_nBreatheLast - pier.m_nBreatheFirst, 1);
    EXPECT_EQ(pier.m_nWinFirst, 2);
    EXPECT_EQ(pier.m_nWinLast, 4);
    int steps = 0;
    // steps counts the updates that returned false, so the scene takes steps + 1 calls. The limit
    // of 1000 keeps a scene that never ends from hanging the test.
    while (!pier.Update() && steps < 1000) {
        ++steps;
        if (steps <= 45) {
            EXPECT_EQ(pier.m_nPhase, 1);
        }
    }
    EXPECT_EQ(pier.m_nPhase, 3);
    EXPECT_GE(steps + 1, 46);
    EXPECT_LT(steps, 60);
}

TEST_F(PierTest, ThePanelWithItsWeightCounting) {
    g_nCatch[0] = -20;
    CPier pier;
    CDisplayPier display;
    // 20 updates stop well inside the 45-step count, so the panel shows a weight still rising.
    for (int i = 0; i < 20; ++i) pier.Update();
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    engine->SetFogColor(RGB(140, 180, 220));
    engine->PrepareModels();
    engine->Render();
    // The panel is drawn after the 3D scene so that it lies on top, and the flip brings both to
    // the front surface that is compared.
    display.Draw(primary(), pier);
    primary()->Flip();
    EXPECT_TRUE(golden::Match("pier_counting", Front(), 640, 480, FrontPitch(), 16, 640 * 480 / 400));
}
