/*
 * Exercises the fish record tables through their whole life: built from the world records or read
 * from game.rec, changed by Submit, written when the CGameRecords object dies, and read again by
 * the next object. Tests wrap objects in inner blocks because the file only changes when a block
 * ends or Save is called. Record entries take their place and holder from global state
 * (g_nLocation and the holder source), so a test sets these before it makes an entry. The fixture
 * gives each test a working folder of its own and puts the globals and hooks back. Damaged files
 * are tested both on raw bytes, through Parse, and as files on disk.
 */
#include "app/GameState.h"
#include "files/saved/GameRecords.h"
#include "platform/fs/AtomicFile.h"
#include "support/TestUtil.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fsys = std::filesystem;

namespace {

// Stands in for the diver's profile as the source of record holder names, so entries made by
// MakeRecord are held by "Ann".
std::string diverAnn() {
    return "Ann";
}

// Runs each test inside an empty temporary folder, so that the relative name game.rec leads there
// and not to a file left by another test.
class GameRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameState();
        SetRecordHolderSource(diverAnn);
        // SetHangInfo writes into g_species itself, so the table is copied here and put back in
        // TearDown. Without this a changed row would leak into later tests.
        std::memcpy(savedSpecies, g_species, sizeof savedSpecies);
    }
    void TearDown() override {
        SetRecordHolderSource(nullptr);
        // The destination can point at an array local to a test body, which no longer exists here,
        // so the pointer has to be dropped before anything writes through it.
        SetCampaignTargetsDestination(nullptr);
        SetRecordsStringTable(nullptr);
        // Cleared here as well as in the test that sets it, because a failed ASSERT leaves the
        // test body early.
        platform::fs::SetAtomicWriteHook(nullptr);
        std::memcpy(g_species, savedSpecies, sizeof savedSpecies);
        ResetGameState();
    }
    std::string recFile() const { return dir.file("game.rec"); }
    void writeRec(const std::string& bytes) const { dir.write("game.rec", bytes); }
    static std::string bytesOf(const recordTables& t) {
        auto v = CGameRecords::Serialize(t);
        return std::string(v.begin(), v.end());
    }
    // A catch as the pier stores it: whole pounds in, tenths of a pound stored.
    static recordEntry caught(int32_t species, int32_t pounds) {
        // MakeRecord works out the points from whole pounds and leaves that same number in
        // nWeight. The weight is scaled only afterwards, so 95 pounds give 950 in nWeight while
        // the points still count 95.
        recordEntry e = MakeRecord(species, pounds);
        e.nWeight = pounds * 10;
        return e;
    }

    // Order matters: dir must exist before cwd enters it, and since members are destroyed in
    // reverse, the old working folder is restored before the temporary one is removed.
    testutil::TempDir dir;
    testutil::ScopedCwd cwd{dir.path()};
    speciesInfo savedSpecies[kSpeciesRows];
};

} // namespace

// With no game.rec present, table 0 holds the world records and the other two are empty. The file
// appears when the object is destroyed.
TEST_F(GameRecordsTest, FirstRunShowsTheBuiltInWorldRecords) {
    const int32_t points[13] = {3366, 2665, 160,  2653, 2426, 2333, 2420,
                                1514, 1400, 2350, 2285, 2046, 2625};
    {
        CGameRecords records;
        // The object registers itself as the global instance while it lives; after the block, Get
        // throws instead of returning a stale pointer.
        EXPECT_EQ(GlobalPtr<CGameRecords>::Get(), &records);
        EXPECT_FALSE(records.IsDamaged());
        const recordTable& world = records.GetTable(0);
        for (int i = 0; i < 13; ++i) {
            SCOPED_TRACE(i);
            // Table 0 has a fixed row for each species: ids start at 1, so row i holds species i +
            // 1.
            EXPECT_EQ(world[i].nSpecies, i + 1);
            EXPECT_EQ(world[i].nWeight, g_worldRecords[i].nWeight);
            EXPECT_EQ(world[i].nPoints, points[i]);
            EXPECT_EQ(world[i].strSpecies, g_worldRecords[i].szSpecies);
            EXPECT_EQ(world[i].strPlace, g_worldRecords[i].szPlace);
            EXPECT_FALSE(world[i].strHolder.empty());
        }
        EXPECT_EQ(world[0].strSpecies, "Pacific Amberjack");
        EXPECT_EQ(world[0].nWeight, 1016); // 101.6 lbs
        for (int t : {1, 2})
            for (const recordEntry& e : records.GetTable(t))
                EXPECT_TRUE(e.IsEmpty());
        EXPECT_FALSE(fsys::exists(recFile())); // written at the end only
    }
    EXPECT_THROW(GlobalPtr<CGameRecords>::Get(), GlobalPtr<CGameRecords>::error);
    // 16 bytes of identifier, then 39 entries.
    std::string bytes = testutil::readFile(recFile());
    ASSERT_GE(bytes.size(), 16u);
    // The lengths are passed explicitly because both literals contain a zero byte, at which a
    // plain C string would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x12\xBF\x07", 4));
    EXPECT_EQ(bytes.substr(8, 8), std::string("\xA7\x65\x00\x60\x97\x07\xC2\x50", 8));
    // An entry takes 20 bytes besides its text: three 4-byte string lengths and two 4-byte
    // numbers. That makes 16 + 780 = 796 bytes before the names, which are stored without a
    // terminator.
    size_t expected = 16 + 39 * 20;
    for (const worldRecordInfo& w : g_worldRecords)
        expected += std::strlen(w.szHolder) + std::strlen(w.szPlace) + std::strlen(w.szSpecies);
    EXPECT_EQ(bytes.size(), expected);
}

// Follows one species through Submit, which returns 1 when the entry is stored and 0 when the
// table stays as it was.
TEST_F(GameRecordsTest, PierCatchesAgainstTheWahooRecord) {
    g_nLocation = 2;
    CGameRecords records;
    // Taken by value, so the later comparison is with the entry as it was before any Submit. Wahoo
    // is species 10 and therefore sits in row 9.
    const recordEntry builtIn = records.GetTable(0)[9];
    ASSERT_EQ(builtIn.nPoints, 2350);

    recordEntry small = MakeRecord(10, 40);
    EXPECT_EQ(small.nPoints, 1000);
    EXPECT_EQ(small.nWeight, 40);
    EXPECT_EQ(small.strSpecies, "Wahoo");
    EXPECT_EQ(small.strHolder, "Ann");
    EXPECT_EQ(small.strPlace, "Aliwal Shoal");
    // Sets the weight in tenths of a pound by hand, as caught does. The points stay at 1000.
    small.nWeight = 400;
    // 1000 points lose against the built-in 2350, so the world table must be left untouched.
    EXPECT_EQ(records.Submit(small, 0), 0);
    EXPECT_EQ(records.GetTable(0)[9], builtIn);
    EXPECT_EQ(records.Submit(small, 2), 1); // the single-dive table had no Wahoo
    // Unlike table 0, this table is filled from the top in order of arrival, so the first catch
    // lands in row 0 whatever its species.
    EXPECT_EQ(records.GetTable(2)[0], small);

    // Wahoo scores 25 points a pound here: 40 pounds made 1000 and 95 make 2375. That is just
    // enough, since 94 pounds would only equal the built-in 2350.
    recordEntry big = caught(10, 95);
    EXPECT_EQ(big.nPoints, 2375);
    EXPECT_EQ(records.Submit(big, 0), 1);
    EXPECT_EQ(records.GetTable(0)[9], big);
    // The same entry again (letter case aside) is not stored twice.
    recordEntry again = big;
    again.strHolder = "ANN";
    EXPECT_EQ(records.Submit(again, 0), 0);
    // The better Wahoo replaces the 1000-point one in row 0 instead of taking a second row, which
    // is why row 1 must still be empty below.
    EXPECT_EQ(records.Submit(big, 2), 1);
    EXPECT_EQ(records.Submit(big, 2), 0);
    EXPECT_EQ(records.GetTable(2)[0], big);
    EXPECT_TRUE(records.GetTable(2)[1].IsEmpty());
    // Equal points by someone else change nothing either.
    recordEntry tie = big;
    tie.strHolder = "Bo";
    EXPECT_EQ(records.Submit(tie, 2), 0);
    EXPECT_EQ(records.GetTable(2)[0].strHolder, "Ann");
    // Tables are numbered 0 to 2; an index past them is turned down with 0 like a losing entry.
    EXPECT_EQ(records.Submit(big, 3), 0);

    // The place is the string table's name of the location once the table is installed.
    SetRecordsStringTable([](uint32_t id, std::string& out) {
        // Answers only for the id asked for at location 2. For other ids it returns false, and
        // MakeRecord falls back on the built-in place name, as location 4 shows.
        if (id != 252) return false;
        out = "Aliwal Shoal (KZN)";
        return true;
    });
    EXPECT_EQ(MakeRecord(10, 40).strPlace, "Aliwal Shoal (KZN)");
    g_nLocation = 4;
    EXPECT_EQ(MakeRecord(10, 40).strPlace, "Guadalupe Island");
    // Locations run from 0 to 5, so 6 has no name in either source and the place stays empty.
    g_nLocation = 6;
    EXPECT_EQ(MakeRecord(10, 40).strPlace, "");
    // An id that names no species scores nothing.
    EXPECT_EQ(MakeRecord(14, 40).nPoints, 0);
    EXPECT_EQ(MakeRecord(14, 40).strSpecies, "");
}

// The result is an id from 1 up, with 0 for an unknown name. Matching takes in the whole name: a
// trailing space is enough to miss, and "Pacific Amberjack" is not found although the world table
// uses that name.
TEST(Species, FindSpeciesIgnoresCaseOnly) {
    struct {
        const char* name;
        int32_t id;
    } cases[] = {{"MAHI-MAHI", 6},
                 {"mahi mahi", 6},
                 {"Atlantic Mackeral", 8},
                 {"white seabass", 11},
                 {"Yellowtail", 13},
                 {"Pacific Amberjack", 0},
                 {"Wahoo ", 0},
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FindSpecies(c.name), c.id) << c.name;
}

// Covers the per-species hanging data and the campaign targets, both of which live in global
// tables and need no CGameRecords object.
TEST_F(GameRecordsTest, HangInfoAndCampaignTargets) {
    hangInfo h = GetHangInfo(8);
    EXPECT_EQ(h.strModel, "kingmackhang");
    EXPECT_FLOAT_EQ(h.fScale, 0.48f);
    EXPECT_FLOAT_EQ(h.vPosition.z, 12.1f);
    // 0 and 14 lie just outside the species ids 1 to 13 and give an empty model name.
    EXPECT_TRUE(GetHangInfo(0).strModel.empty());
    EXPECT_TRUE(GetHangInfo(14).strModel.empty());
    SetHangInfo(8, 2.0f, 1.0f, 2.0f, 3.0f);
    // Goes through the whole table without stopping at the first match, so each row that carries
    // record id 8 must have the new values.
    for (const speciesInfo& s : g_species) {
        if (s.nRecordId != 8) continue;
        EXPECT_FLOAT_EQ(s.fScale, 2.0f);
        EXPECT_FLOAT_EQ(s.y, 2.0f);
    }
    // A neighbouring species must keep its own scale.
    EXPECT_FLOAT_EQ(GetHangInfo(9).fScale, 1.11f);

    // SetCampaignTargets writes two places: the species of all six locations go to this array,
    // those of the current location alone to g_nTargetSpecies. The location must therefore be set
    // before the call.
    int32_t targets[6][3] = {};
    SetCampaignTargetsDestination(targets);
    g_nLocation = 3;
    SetCampaignTargets();
    EXPECT_EQ(g_nTargetSpecies[0], 7);
    EXPECT_EQ(g_nTargetSpecies[1], 6);
    EXPECT_EQ(g_nTargetSpecies[2], 12);
    EXPECT_EQ(targets[5][1], 9);
    EXPECT_EQ(targets[0][0], 11);
    EXPECT_EQ(CGameRecords::GetTableBitmap(1), 13058);
    EXPECT_EQ(CGameRecords::GetTableBitmap(2), 13057);
}

// Saves by destroying one object and loads by building a second, then goes on submitting to the
// loaded tables.
TEST_F(GameRecordsTest, RecordsWrittenAndReadBackKeepTheirSpecies) {
    recordTables before;
    {
        CGameRecords records;
        // Set before caught is called, because MakeRecord takes the place name from g_nLocation at
        // that moment.
        g_nLocation = 0;
        records.Submit(caught(11, 30), 1);
        records.Submit(caught(13, 50), 1);
        g_nLocation = 5;
        records.Submit(caught(10, 44), 1);
        // 120 pounds are stored as 1200, above the built-in 1016.
        records.Submit(caught(1, 120), 0); // beats the built-in amberjack
        records.Submit(caught(9, 80), 2);
        // Copied out while the object still exists; leaving the block writes the file and ends the
        // tables' life.
        before = {records.GetTable(0), records.GetTable(1), records.GetTable(2)};
    }
    CGameRecords records;
    EXPECT_FALSE(records.IsDamaged());
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(records.GetTable(t)[i], before[t][i]) << t << " " << i;

    // Loaded entries are matched by species, not taken as free entries.
    EXPECT_EQ(records.Submit(caught(10, 60), 1), 1);
    // Table 1 was filled in the order 11, 13, 10, so the Wahoo is in row 2. The 60-pound fish
    // replaces the 44-pound one there and the rows around it stay put.
    EXPECT_EQ(records.GetTable(1)[2].nWeight, 600);
    EXPECT_EQ(records.GetTable(1)[0], before[1][0]);
    EXPECT_EQ(records.Submit(caught(4, 500), 0), 1); // the built-in "Pacific Bluefin Tuna"
    // Species 4 belongs in row 3 of table 0, and the catch takes that row even though the stored
    // name differed from its own.
    EXPECT_EQ(records.GetTable(0)[3].strSpecies, "Bluefin Tuna");
    EXPECT_EQ(records.GetTable(0)[0], before[0][0]);

    records.ResetTable(1, 1);
    for (const recordEntry& e : records.GetTable(1))
        EXPECT_TRUE(e.IsEmpty());
    // For table 0 the second argument chooses the outcome: 0 leaves it empty, 1 fills in the
    // built-in records again.
    records.ResetTable(0, 0);
    EXPECT_TRUE(records.GetTable(0)[0].IsEmpty());
    records.ResetTable(0, 1);
    EXPECT_EQ(records.GetTable(0)[12].nPoints, 2625);
}

// Loading tidies a table: unknown species and gaps are dropped, duplicates are reduced to the
// best, and the rest move up. Here Tarpon goes, the 2000-point Wahoo beats 1000 and 1500 and ends
// in row 0, and Sailfish moves from row 4 to row 1.
TEST_F(GameRecordsTest, LoadedTableKeepsOneEntryPerKnownSpecies) {
    recordTables t;
    auto entry = [](const char* species, int32_t points) {
        // The species id is left at 0, so the ids 10 and 9 expected below must come from the
        // names.
        return recordEntry{"Ann", "Coiba Island", species, 0, 100, points};
    };
    t[1][0] = entry("Tarpon", 900); // not a species of ours
    t[1][1] = entry("WAHOO", 1000);
    t[1][3] = entry("Wahoo", 2000); // a better one of the same species
    t[1][4] = entry("Sailfish", 500);
    t[1][5] = entry("wahoo", 1500);
    writeRec(bytesOf(t));
    CGameRecords records;
    const recordTable& got = records.GetTable(1);
    EXPECT_EQ(got[0].strSpecies, "Wahoo");
    EXPECT_EQ(got[0].nPoints, 2000);
    EXPECT_EQ(got[0].nSpecies, 10);
    EXPECT_EQ(got[1].strSpecies, "Sailfish");
    EXPECT_EQ(got[1].nSpecies, 9);
    EXPECT_TRUE(got[2].IsEmpty());
}

// Calls Parse on bytes in memory. Damage within the first entry refuses the data, while an end
// exactly between entries counts as cut short and keeps what was read.
TEST_F(GameRecordsTest, DamagedFilesAreRefusedOrReadUpToTheCut) {
    recordTables t;
    t[0][0] = recordEntry{"Ann", "Mexico", "Amberjack", 1, 1200, 4000};
    const std::string whole = bytesOf(t);
    // Adds up the identifier, each length with its text ("Ann", "Mexico", "Amberjack") and the two
    // numbers: 16 + 7 + 10 + 13 + 8 = 54.
    const size_t firstEntry = 16 + 4 + 3 + 4 + 6 + 4 + 9 + 8;
    std::string wrongId = whole;
    wrongId[3] ^= 1;
    // Announces a string of 16 bytes but supplies three.
    std::string longString = whole.substr(0, 16) + std::string("\x10\x00\x00\x00Ann", 7);
    std::string negative = whole.substr(0, 16) + std::string("\xFF\xFF\xFF\xFF", 4);
    struct {
        const char* what;
        std::string bytes;
        CGameRecords::ParseResult result;
        bool firstKept;
    } cases[] = {
        {"whole", whole, CGameRecords::ParseResult::Whole, true},
        {"wrong identifier", wrongId, CGameRecords::ParseResult::Refused, false},
        {"too short for an identifier", whole.substr(0, 10), CGameRecords::ParseResult::Refused,
         false},
        {"string past the end", longString, CGameRecords::ParseResult::Refused, false},
        {"negative length", negative, CGameRecords::ParseResult::Refused, false},
        {"cut inside a number", whole.substr(0, firstEntry - 2), CGameRecords::ParseResult::Refused,
         false},
        {"cut after an entry", whole.substr(0, firstEntry), CGameRecords::ParseResult::CutShort,
         true},
        {"identifier only", whole.substr(0, 16), CGameRecords::ParseResult::CutShort, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recordTables got;
        EXPECT_EQ(CGameRecords::Parse(c.bytes, got), c.result);
        // A refused parse must leave no half-read entry behind, so the points are 0 and not 4000.
        EXPECT_EQ(got[0][0].nPoints, c.firstKept ? 4000 : 0);
        for (int i = 1; i < 13; ++i)
            EXPECT_TRUE(got[0][i].IsEmpty());
        EXPECT_TRUE(got[1][0].IsEmpty());
    }
}

// A damaged file differs from a missing one: the tables start empty, without the world records,
// and the old bytes are moved to a .bad copy once new records are written.
TEST_F(GameRecordsTest, DamagedFileIsKeptAsideWhenTheRecordsAreWritten) {
    // Long enough to hold an identifier, so it is refused for the wrong identifier and not for its
    // length.
    const std::string damaged = std::string(16, 'x') + "not records";
    writeRec(damaged);
    testing::internal::CaptureStderr();
    {
        CGameRecords records;
        EXPECT_TRUE(records.IsDamaged());
        for (int t = 0; t < 3; ++t)
            EXPECT_TRUE(records.GetTable(t)[0].IsEmpty());
        // Loading alone must not touch the damaged file.
        EXPECT_EQ(testutil::readFile(recFile()), damaged);
        records.Submit(caught(12, 100), 2);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("game.rec"), std::string::npos);
    EXPECT_EQ(testutil::readFile(recFile() + ".bad"), damaged);
    CGameRecords again;
    EXPECT_FALSE(again.IsDamaged());
    EXPECT_EQ(again.GetTable(2)[0].nSpecies, 12);
    // The file now on disk is whole and simply has an empty world table, so the built-in records
    // do not come back.
    EXPECT_TRUE(again.GetTable(0)[0].IsEmpty());
}

TEST_F(GameRecordsTest, ASecondDamagedFileIsSaidToGoWhereItIsKept) {
    writeRec("first damage");
    testing::internal::CaptureStderr();
    { CGameRecords records; }
    writeRec("second damage");
    {
        CGameRecords records;
        // Read while the second object is still alive, so the text holds the messages of the first
        // object's whole life but only the loading message of the second.
        std::string said = testing::internal::GetCapturedStderr();
        // Each time the message names the copy that will be made.
        ASSERT_EQ(said.find(recFile() + ".bad.1\""), said.rfind(recFile() + ".bad.1\"")) << said;
        EXPECT_NE(said.find("is damaged; the records start empty. The file is kept as \"" + recFile() +
                            ".bad.1\" when the records are next saved."),
                  std::string::npos)
            << said;
        // Capturing starts again before the block ends, because the destructor prints its own
        // message when it moves the file aside.
        testing::internal::CaptureStderr();
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("kept as \"" + recFile() + ".bad.1\""), std::string::npos) << said;
    EXPECT_EQ(testutil::readFile(recFile() + ".bad"), "first damage");
    EXPECT_EQ(testutil::readFile(recFile() + ".bad.1"), "second damage");
}

TEST_F(GameRecordsTest, RecordsThatCannotBeSafelyWrittenLeaveTheOldFile) {
    // An unreadable file (here a folder) gives the built-in records and is never replaced.
    fsys::create_directories(dir.path() / "game.rec" / "x");
    testing::internal::CaptureStderr();
    {
        CGameRecords records;
        // Not being able to read the file is treated like a first run and not like damage, so the
        // world records are there.
        EXPECT_EQ(records.GetTable(0)[0].nPoints, 3366);
        EXPECT_FALSE(records.Save());
    }
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fsys::is_directory(dir.path() / "game.rec" / "x"));
    fsys::remove_all(dir.path() / "game.rec");

    // A write that dies half way leaves the last whole file.
    { CGameRecords first; }
    const std::string good = testutil::readFile(recFile());
    // Returning false at the half-written stage makes the write stop there, as if the program had
    // died.
    platform::fs::SetAtomicWriteHook([](platform::fs::AtomicWriteStage s) {
        return s != platform::fs::AtomicWriteStage::HalfWritten;
    });
    testing::internal::CaptureStderr();
    {
        CGameRecords records;
        records.Submit(caught(5, 200), 1);
        EXPECT_FALSE(records.Save());
    }
    testing::internal::GetCapturedStderr();
    // Removed only after the block, because the destructor writes too and would otherwise replace
    // the good file.
    platform::fs::SetAtomicWriteHook(nullptr);
    EXPECT_EQ(testutil::readFile(recFile()), good);
    CGameRecords after;
    EXPECT_FALSE(after.IsDamaged());
    EXPECT_EQ(after.GetTable(0)[4].nPoints, 2426);
}
