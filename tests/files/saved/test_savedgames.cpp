/*
 * Tests how a diver's campaign goes to a save file and comes back, with the game's globals as the
 * state on both sides. A typical test fills the globals, calls SaveGame, then either inspects the
 * bytes on disk or loads them again and looks at the globals. Saving, loading, listing and
 * deleting work in the folder of the diver selected at the time, so a diver has to be selected
 * before any of them. Other tests write damaged, foreign or oddly named files straight into that
 * folder and check what is refused, kept or listed.
 */
#include "test_profile_fixture.h"

#include <cstring>

namespace fsys = std::filesystem;
using platform::fs::AtomicWriteStage;

namespace {

// Puts four bytes together lowest first, whatever the byte order of the host. The step through
// uint8_t matters where char is signed: a byte FF would otherwise widen to FFFFFFFF and overwrite
// the other three. Bytes FF FF FF FF give -1.
int32_t le32(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return static_cast<int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

class SavedGameTest : public ProfileTestBase {
protected:
    // The base set-up has to run first. Ann's profile goes into g_profile, which is what puts her
    // name into the saves, and selecting her makes save/Ann the folder in use.
    void SetUp() override {
        ProfileTestBase::SetUp();
        ASSERT_TRUE(CreateDiver("Ann", 0, 1));
        g_profile = ReadProfile("Ann");
        SelectDiver("Ann");
    }
    std::string saveFile(const std::string& name) const { return rootFile("save/Ann/" + name); }
    std::string readSave(const std::string& name) const { return testutil::readFile(saveFile(name)); }
    // Bypasses SaveGame, so a test can place bytes that SaveGame would not produce.
    void writeSave(const std::string& name, const std::string& bytes) const {
        root.write("save/Ann/" + name, bytes);
    }
    // A campaign at location 2 with some results.
    static void playSomeCampaign() {
        // The values differ from each other where possible, so that a field written to the wrong
        // offset shows. Location 2 gets a catch for just one of its three targets, so a load folds
        // in that 31 but does not move on from location 2; many tests below expect that 2.
        g_profile.nSuit = 4;
        g_nBest[0][0] = 10;
        g_nBest[0][1] = 11;
        g_nBest[0][2] = 12;
        g_nLocation = 2;
        g_nGameType = 0;
        g_nCatch[0] = 31;
        g_nTargetSpecies[0] = 2;
        g_nTargetSpecies[1] = 8;
        g_nTargetSpecies[2] = 10;
        g_nBlackouts = 1;
        for (int i = 0; i < 20; ++i)
            g_profileReserved[i] = static_cast<uint8_t>(i + 1);
    }
    // The location must be 0 to 5, because the caller uses it as an index into the best results.
    static savedGame gameWith(int32_t location, int32_t type) {
        savedGame g;
        g.nLocation = location;
        g.nGameType = type;
        return g;
    }
};

// Everything LoadGame may change, to see that a refused file changes nothing.
std::string stateNow() {
    // The first 16 bytes are taken from the profile itself and the other 296 from the serialized
    // game, 312 in all. The discard flag is added at the end because the file layout has no place
    // for it.
    savedGame g = CurrentGame();
    return std::string(reinterpret_cast<const char*>(g.profile.signature), 16) +
           std::string(reinterpret_cast<const char*>(SerializeSavedGame(g).data()) + 16, 296) +
           std::to_string(g_bDiscardDive);
}

} // namespace

TEST_F(SavedGameTest, SaveWritesTheLayoutAndLoadReadsItBack) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("first.mfn"));
    // The profile now carries the saved-game identifier.
    EXPECT_EQ(std::memcmp(g_profile.signature, kSavedGameId, 16), 0);

    std::string b = readSave("first.mfn");
    // 16 identifier bytes, 240 of the profile, 20 reserved, 4 each for location and game type,
    // three pairs of 8 and 4 for the blackouts make 312.
    ASSERT_EQ(b.size(), 312u);
    EXPECT_EQ(b.substr(0, 16), std::string(reinterpret_cast<const char*>(kSavedGameId), 16));
    EXPECT_EQ(b.substr(16, 240), bytesOf(ProfileBytes(g_profile)).substr(16));
    EXPECT_EQ(le32(b, 20), 10); // best[0][0]
    EXPECT_EQ(b.substr(168, 4), std::string("Ann\0", 4));
    EXPECT_EQ(le32(b, 240), 4); // nSuit
    EXPECT_EQ(static_cast<uint8_t>(b[256]), 1);
    EXPECT_EQ(static_cast<uint8_t>(b[275]), 20);
    EXPECT_EQ(le32(b, 276), 2);
    EXPECT_EQ(le32(b, 280), 0);
    // Catch and target species alternate from here on: the pairs start at 284, 292 and 300, which
    // puts the second species, 8, at 296 and the third, 10, at 304.
    EXPECT_EQ(le32(b, 284), 31);
    EXPECT_EQ(le32(b, 288), 2);
    EXPECT_EQ(le32(b, 292), 0);
    EXPECT_EQ(le32(b, 296), 8);
    EXPECT_EQ(le32(b, 304), 10);
    EXPECT_EQ(le32(b, 308), 1);

    // With the globals cleared, the values checked below can only come from the file.
    resetAll();
    SelectDiver("Ann");
    ASSERT_TRUE(LoadGame("first.mfn"));
    EXPECT_EQ(g_profile.nSuit, 4);
    EXPECT_EQ(g_profile.Name(), "Ann");
    EXPECT_EQ(std::memcmp(g_profile.signature, kSavedGameId, 16), 0);
    EXPECT_EQ(g_profileReserved[19], 20);
    EXPECT_EQ(g_nLocation, 2);
    EXPECT_EQ(g_nTargetSpecies[1], 8);
    EXPECT_EQ(g_nBlackouts, 1);
    // The saved catch became a best result.
    EXPECT_EQ(g_nCatch[0], 0);
    EXPECT_EQ(g_nBest[2][0], 31);
    EXPECT_EQ(g_bDiscardDive, 1);
}

// A load takes the larger of the old best and the catch without its sign, then clears the catch.
// When all three results of the location are nonzero the campaign goes one location further, up to
// 5. In the second case 40 beats 30, -18 counts as 18 and 9 beats 7, so location 1 becomes 2.
// INT32_MIN has no positive counterpart in 32 bits and ends as INT32_MAX.
TEST_F(SavedGameTest, LoadFoldsCatchesAndMovesTheCampaignOn) {
    struct Case {
        int32_t location;
        int32_t best[3];
        int32_t catches[3];
        int32_t bestAfter[3];
        int32_t locationAfter;
    } cases[] = {
        // Two results set at location 2, the third catch 25: on to location 3.
        {2, {40, 12, 0}, {0, 0, 25}, {40, 12, 25}, 3},
        // A smaller catch leaves the best; a landed, unweighed fish counts by its weight.
        {1, {40, 0, 7}, {30, -18, 9}, {40, 18, 9}, 2},
        {0, {0, 0, 0}, {5, 0, 6}, {5, 0, 6}, 0},
        // The last location stays the last.
        {5, {1, 2, 0}, {0, 0, 3}, {1, 2, 3}, 5},
        // The most negative catch there can be.
        {3, {0, 0, 0}, {INT32_MIN, INT32_MAX, 1}, {INT32_MAX, INT32_MAX, 1}, 4},
    };
    for (const Case& c : cases) {
        // No two cases share a location, so the number is enough to tell which one failed.
        SCOPED_TRACE(c.location);
        savedGame g = gameWith(c.location, 0);
        for (int i = 0; i < 3; ++i) {
            g.profile.best[c.location][i] = c.best[i];
            g.nCatch[i] = c.catches[i];
        }
        writeSave("case.mfn", bytesOf(SerializeSavedGame(g)));
        // Cleared for each case, so the 1 expected below is set by this load.
        g_bDiscardDive = 0;
        ASSERT_TRUE(LoadGame("case.mfn"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_nBest[c.location][i], c.bestAfter[i]) << i;
            EXPECT_EQ(g_nCatch[i], 0) << i;
        }
        EXPECT_EQ(g_nLocation, c.locationAfter);
        EXPECT_EQ(g_bDiscardDive, 1);
    }
}

TEST_F(SavedGameTest, ListShowsLoadableGamesByTheirLowerCasedNames) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("ok.mfn"));
    const std::string good = readSave("ok.mfn");
    // Only the variants written below should be left to list.
    fsys::remove(saveFile("ok.mfn"));
    std::string wrongId = good;
    wrongId[3] ^= 1;
    std::string badLocation = good;
    // Offset 276 is the lowest byte of the location, and 6 is one past the last location.
    badLocation[276] = 6;
    writeSave("BIG GAME.MFN", good);
    writeSave("Reef.Mfn", good);
    writeSave("twice.mfn.mfn", good);
    writeSave("other.mfn", wrongId);
    writeSave("short.mfn", good.substr(0, 311));
    writeSave("far.mfn", badLocation);
    // These hold a whole game too, but the ending is wrong, or nothing stands before it. The
    // folder below has the right ending but is no file.
    writeSave("game.txt", good);
    writeSave(".mfn", good);
    writeSave("controls.bin", good);
    fsys::create_directories(saveFile("folder.mfn"));
    // Other divers' games are theirs.
    root.write("save/Bob/bob.mfn", good);
    root.write("save/top.mfn", good);

    // The ending is matched in any case and removed once, so twice.mfn.mfn is listed as twice.mfn.
    EXPECT_EQ(savedGames(), (std::vector<std::string>{"big game", "reef", "twice.mfn"}));
    // Each listed name loads (the menus add ".mfn") and deletes.
    for (const std::string& name : savedGames()) {
        resetAll();
        SelectDiver("Ann");
        EXPECT_TRUE(LoadGame(name + ".mfn")) << name;
        EXPECT_EQ(g_nLocation, 2) << name;
    }
    // Takes the listed name, without the ending, and still finds the file written as BIG GAME.MFN.
    DeleteGame("big game");
    DeleteGame("reef");
    DeleteGame("missing"); // nothing to delete: silent
    EXPECT_EQ(savedGames(), std::vector<std::string>{"twice.mfn"});
    EXPECT_FALSE(fsys::exists(saveFile("BIG GAME.MFN")));
    EXPECT_TRUE(fsys::exists(saveFile("other.mfn")));
}

TEST_F(SavedGameTest, AFileThatIsNotWholeChangesNothing) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("ok.mfn"));
    const std::string good = readSave("ok.mfn");
    // Returns a copy of the good save with four bytes replaced, lowest first. The shift is done on
    // an unsigned value, so -1 becomes FF FF FF FF.
    auto with = [&](size_t at, int32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return s;
    };
    std::string wrongId = good;
    wrongId[15] = 0;
    const std::pair<const char*, std::string> bad[] = {
        {"empty", ""},
        {"identifier only", good.substr(0, 16)},
        {"one byte short", good.substr(0, 311)},
        {"wrong identifier", wrongId},
        {"location -1", with(276, -1)},
        {"location 6", with(276, 6)},
        {"game type 2", with(280, 2)},
        {"too large", good + std::string(70000, '\0')},
    };
    // These differ from what the good save holds (suit 4, location 2, third catch 0), so even a
    // partly applied load would change stateNow.
    g_profile.nSuit = 6;
    g_nLocation = 4;
    g_nCatch[2] = -9;
    g_bDiscardDive = 0;
    const std::string before = stateNow();
    for (const auto& [what, bytes] : bad) {
        writeSave("bad.mfn", bytes);
        EXPECT_FALSE(LoadGame("bad.mfn")) << what;
        EXPECT_EQ(stateNow(), before) << what;
    }
    EXPECT_FALSE(LoadGame("missing.mfn"));
    EXPECT_EQ(stateNow(), before);
    // Bytes after a whole game are not part of it.
    writeSave("longer.mfn", good + "tail");
    // 316 bytes still load, while the 70312 of the "too large" case are refused: extra bytes are
    // tolerated only up to some limit.
    EXPECT_TRUE(LoadGame("longer.mfn"));
    EXPECT_EQ(g_nLocation, 2);
}

TEST_F(SavedGameTest, ACrashWhileSavingLeavesTheOldSaveWhole) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("slot.mfn"));
    const std::string old = readSave("slot.mfn");
    for (AtomicWriteStage stage : {AtomicWriteStage::TempCreated, AtomicWriteStage::HalfWritten,
                                   AtomicWriteStage::Written, AtomicWriteStage::Synced}) {
        // Static, so the lambda below can read it without a capture.
        static AtomicWriteStage s_crashAt;
        s_crashAt = stage;
        // Makes the interrupted save differ from the old one; otherwise the comparison below would
        // prove nothing.
        g_nLocation = 5;
        g_nBest[5][0] = 99;
        // Returning false at the chosen stage stops the write there, which stands in for the
        // crash.
        platform::fs::SetAtomicWriteHook([](AtomicWriteStage at) { return at != s_crashAt; });
        EXPECT_FALSE(SaveGame("slot.mfn"));
        platform::fs::SetAtomicWriteHook(nullptr);
        // The process is gone: what a new run finds is the old save, whole.
        EXPECT_EQ(readSave("slot.mfn"), old);
        resetAll();
        SelectDiver("Ann");
        ASSERT_TRUE(LoadGame("slot.mfn"));
        EXPECT_EQ(g_nLocation, 2);
        EXPECT_EQ(g_nBest[5][0], 0);
        // A temporary file left by the interrupted write must not appear as a game.
        EXPECT_EQ(savedGames(), std::vector<std::string>{"slot"});
    }
    // The next save goes through.
    g_nLocation = 1;
    ASSERT_TRUE(SaveGame("slot.mfn"));
    EXPECT_EQ(le32(readSave("slot.mfn"), 276), 1);
}

// A file that is not a save is moved aside under the added ending .bad, so its content survives. A
// valid save is overwritten without such a copy.
TEST_F(SavedGameTest, AForeignFileUnderTheNameIsKeptBeforeItIsReplaced) {
    writeSave("slot.mfn", "a letter, not a game");
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("slot.mfn"));
    EXPECT_EQ(testutil::readFile(saveFile("slot.mfn.bad")), "a letter, not a game");
    EXPECT_EQ(readSave("slot.mfn").size(), 312u);
    // A save over a save is an ordinary replacement.
    ASSERT_TRUE(SaveGame("slot.mfn"));
    EXPECT_FALSE(fsys::exists(saveFile("slot.mfn.bad.1")));
}

TEST_F(SavedGameTest, NothingIsSavedOrLoadedWithoutACurrentDiver) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("mine.mfn"));
    ResetProfileState();
    platform::settings::DeleteProfileEntry("Divers", "");
    ASSERT_EQ(GetCurrentDiver(), "");
    // A valid game right in the save folder, so the refusal below is due to the missing diver and
    // not to the file.
    root.write("save/loose.mfn", readSave("mine.mfn"));
    EXPECT_FALSE(SaveGame("none.mfn"));
    EXPECT_FALSE(LoadGame("loose.mfn"));
    EXPECT_TRUE(savedGames().empty());
    // Neither failed call left a file behind.
    EXPECT_EQ(filesUnderRoot(), (std::vector<std::string>{"save/Ann/mine.mfn", "save/loose.mfn"}));
}

// Path separators, drive letters and dots in a typed name become part of one file name inside the
// diver's folder, and the listing gives the typed name back in lower case.
TEST_F(SavedGameTest, TypedGameNamesCannotLeaveTheDiversFolder) {
    playSomeCampaign();
    const std::string typed[] = {"..\\..\\escape", "../up", "c:\\root", "/abs", "a/b", ".hidden",
                                 "..",            "50%",   "Deep: Reef"};
    for (const std::string& name : typed)
        ASSERT_TRUE(SaveGame(name + ".mfn")) << name;
    for (const std::string& f : filesUnderRoot())
        EXPECT_EQ(f.rfind("save/Ann/", 0), 0u) << f;
    // As many files as names: no two names ended up in the same file.
    EXPECT_EQ(filesUnderRoot().size(), std::size(typed));
    // Listed as typed (lower-cased), and loadable by that name.
    std::vector<std::string> expected;
    for (const std::string& name : typed) {
        std::string l = name;
        for (char& c : l)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        expected.push_back(l);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(savedGames(), expected);
    for (const std::string& name : expected) {
        // Reset each time, so the 2 has to come from the file just loaded.
        g_nLocation = 0;
        EXPECT_TRUE(LoadGame(name + ".mfn")) << name;
        EXPECT_EQ(g_nLocation, 2) << name;
        DeleteGame(name);
    }
    EXPECT_TRUE(savedGames().empty());
    // An empty name and one too long for a file name fail with false.
    EXPECT_FALSE(SaveGame(""));
    EXPECT_FALSE(SaveGame(std::string(300, 'x') + ".mfn"));
}

TEST_F(SavedGameTest, EachDiverHasTheirOwnGames) {
    playSomeCampaign();
    ASSERT_TRUE(SaveGame("ann.mfn"));
    ASSERT_TRUE(CreateDiver("Bob", 1, 0));
    SelectDiver("Bob");
    EXPECT_TRUE(savedGames().empty());
    EXPECT_FALSE(LoadGame("ann.mfn"));
    ASSERT_TRUE(SaveGame("bob.mfn"));
    EXPECT_EQ(savedGames(), std::vector<std::string>{"bob"});
    SelectDiver("Ann");
    EXPECT_EQ(savedGames(), std::vector<std::string>{"ann"});
}
