// A whole dive by the keyboard alone: a pilot plays a single dive in-process, pressing keys
// from what it sees (load the gun, into the first-person view, turn to the nearest target
// fish, fire when it is in the crosshair, swim to it), until the fish is landed, weighed on the
// pier and the menu follows. Its key presses are written as an input script, and the built
// program replays that script headless: the same fish must be in its game.rec.
#include "play/GamePilot.h"

using namespace pilot;

namespace {

class DiveReplay : public GamePilot {
protected:
    void SetUp() override {
        RemoveDialogData();
        Start(0);
    }
};

} // namespace

TEST_F(DiveReplay, KeysAloneLandAFishThatTheReplayRecordsToo) {
    const int limit = 6000;
    HuntUntilLanded(limit);
    ASSERT_EQ(g_nSectionState, SECTION_PIER) << "no fish landed in " << m_nTicks << " frames";

    // The pier weighed it into the single-dive records; then the menu.
    const int slot = WeighedSlot();
    ASSERT_GE(slot, 0);
    const int32_t species = g_nTargetSpecies[slot], pounds = g_nCatch[slot];
    while (g_nSectionState == SECTION_PIER && m_nTicks < limit + 200) Tick();
    EXPECT_EQ(g_nSectionState, SECTION_MENU);
    const uint64_t frames = m_backend->FramesPresented() + 5;

    // The program replays the keys from the same start and writes the same fish to game.rec.
    TearDown();
    std::filesystem::remove(Content().file("game.rec"));
    RemoveDialogData();
    testutil::TempDir settings;
    ASSERT_EQ(Replay("--dive 0 --frames " + std::to_string(frames), settings), 0)
        << testutil::readFile(settings.file("out.txt"));
    ASSERT_TRUE(std::filesystem::exists(Content().file("game.rec"))) << testutil::readFile(settings.file("out.txt"));
    ExpectReplayFramesAreThePilots(settings);

    ExpectRecord(2, species, pounds, "Diver");
}
