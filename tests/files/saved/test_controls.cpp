/*
 * Checks how key bindings are saved to and loaded from one file per diver. The tests edit the
 * global g_actionTable, save it or write hand-made bytes in its place, load again and compare the
 * table with the built-in one. The file is a 16-byte identifier, a row count and 20 rows of 24
 * bytes, all numbers little-endian. A load takes either a whole valid file or the defaults, never
 * a mixture. The bindings belong to the current diver, so a diver must be selected before anything
 * can be saved.
 */
#include "test_profile_fixture.h"

#include <algorithm>
#include <cstring>

namespace fsys = std::filesystem;
using platform::fs::AtomicWriteStage;

namespace {

// Overwrites four bytes in place, so the string must already reach at + 3. The cast to unsigned
// makes -1 come out as four 0xFF bytes.
void put32(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t le32(const std::string& b, size_t at) {
    // Going through uint8_t matters where char is signed: a byte 0xF0 would otherwise widen to
    // 0xFFFFFFF0 and spoil the higher bytes.
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return static_cast<int32_t>(u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24));
}

// Labels are compared by text, so equal strings at different addresses still count as the default.
bool tableIsDefault() {
    const actionDef* d = DefaultActionTable();
    for (int r = 0; r < kActionTableRows; ++r) {
        const actionDef& a = g_actionTable[r];
        if (a.action != d[r].action || a.key != d[r].key || a.mode != d[r].mode ||
            std::strcmp(a.label, d[r].label) != 0)
            return false;
    }
    return true;
}

class ControlsTest : public ProfileTestBase {
protected:
    // Ann is created and selected here because the tests' paths lead into her directory. A failed
    // assertion in SetUp keeps the test body from running.
    void SetUp() override {
        ProfileTestBase::SetUp();
        ASSERT_TRUE(CreateDiver("Ann", 0, 1));
        SelectDiver("Ann");
    }
    std::string controlsFile() const { return rootFile("save/Ann/controls.bin"); }
    // A whole file with the default rows but row 0 on key 0x10 and row 10 in mode 0.
    static std::string customFile() {
        // Works on a copy, so building the file leaves g_actionTable alone.
        actionDef t[kActionTableRows];
        std::copy_n(DefaultActionTable(), kActionTableRows, t);
        t[0].key = 0x10;
        t[10].mode = 0;
        return bytesOf(SerializeControls(t));
    }
};

} // namespace

TEST_F(ControlsTest, SavedBindingsComeBackWithTheBuiltInLabels) {
    g_actionTable[0].key = 0x11;     // Forward on W
    g_actionTable[10].mode = 0;      // fire while the key is held
    // Key 0 in the last row must survive as a value of its own and not turn back into the default.
    g_actionTable[19].key = 0;
    ASSERT_TRUE(SaveControls());

    std::string b = testutil::readFile(controlsFile());
    ASSERT_EQ(b.size(), 16u + 4 + 20 * 24);
    EXPECT_EQ(b.substr(0, 16), std::string(reinterpret_cast<const char*>(kControlsId), 16));
    EXPECT_EQ(le32(b, 16), 20);
    // Row 0: action, label word 0, key, two reserved words, mode.
    EXPECT_EQ(le32(b, 20), 0);
    EXPECT_EQ(le32(b, 24), 0);
    EXPECT_EQ(le32(b, 28), 0x11);
    EXPECT_EQ(le32(b, 40), 0);
    // Row 10 is "Fire Weapon", action 7.
    EXPECT_EQ(le32(b, 20 + 24 * 10), 7);
    EXPECT_EQ(le32(b, 20 + 24 * 10 + 20), 0);

    // Resetting first ensures that the edited values found after the load can only come from the
    // file.
    ResetControls();
    EXPECT_TRUE(tableIsDefault());
    ASSERT_TRUE(LoadControls());
    EXPECT_EQ(g_actionTable[0].key, 0x11);
    EXPECT_EQ(g_actionTable[10].mode, 0);
    EXPECT_EQ(g_actionTable[19].key, 0);
    EXPECT_STREQ(g_actionTable[0].label, "Forward");
    EXPECT_STREQ(g_actionTable[10].label, "Fire Weapon");
    EXPECT_EQ(g_actionTable[1].key, DefaultActionTable()[1].key);
}

TEST_F(ControlsTest, OnlyAWholeFileReplacesTheTable) {
    const std::string good = customFile();
    // Returns a changed copy, so each case differs from the good file in just the one number.
    auto with = [&](size_t at, int32_t v) {
        std::string s = good;
        put32(s, at, v);
        return s;
    };
    // Count and length agree here, 19 rows in 476 bytes, so only the demand for exactly 20 rows
    // can refuse it.
    std::string nineteen = with(16, 19).substr(0, 20 + 19 * 24);
    std::string wrongId = good;
    wrongId[0] = 0x41;
    // The numeric cases sit just past the limits: keys run from 0 to 255 and modes are 0 or 1.
    // Offsets count from byte 20, where row 0 begins, so 20 + 8 is its key and 20 + 20 its mode.
    // Action 7 is valid in row 10 but not in row 0, as each row must keep its own action.
    const std::pair<const char*, std::string> refused[] = {
        {"19 rows", nineteen},
        {"count 19, 20 rows there", with(16, 19)},
        {"count 21", with(16, 21)},
        {"wrong identifier", wrongId},
        {"cut in the last row", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 20)},
        {"empty", ""},
        {"key 256", with(20 + 8, 256)},
        {"key -1", with(20 + 8, -1)},
        {"mode 2", with(20 + 20, 2)},
        {"another action in row 0", with(20, 7)},
        {"action 64", with(20 + 24 * 5, 64)},
    };
    for (const auto& [what, bytes] : refused) {
        root.write("save/Ann/controls.bin", bytes);
        // With this edit in place, a refused load has to reset the table; leaving it untouched
        // would fail the check below.
        g_actionTable[3].key = 0x55; // edits not saved
        EXPECT_FALSE(LoadControls()) << what;
        EXPECT_TRUE(tableIsDefault()) << what;
    }
    // The right count: keys and modes replace the table's; the label words mean nothing.
    std::string labels = good;
    for (int r = 0; r < 20; ++r)
        put32(labels, 20 + 24 * r + 4, 0x12345678 + r);
    // Bytes after the 500 that the rows need do not make a file invalid.
    root.write("save/Ann/controls.bin", labels + "trailing bytes");
    EXPECT_TRUE(LoadControls());
    EXPECT_EQ(g_actionTable[0].key, 0x10);
    EXPECT_EQ(g_actionTable[10].mode, 0);
    EXPECT_STREQ(g_actionTable[5].label, "Pitch Down");
}

TEST_F(ControlsTest, BackWithoutASavedFileReturnsToTheDefaults) {
    ASSERT_FALSE(fsys::exists(controlsFile()));
    g_actionTable[2].key = 0x1F;
    g_actionTable[4].key = 0;
    // False means that no file was used, yet the table has still been changed: both unsaved edits
    // are gone.
    EXPECT_FALSE(LoadControls());
    EXPECT_TRUE(tableIsDefault());
}

TEST_F(ControlsTest, EachDiverHasTheirOwnBindings) {
    g_actionTable[0].key = 0x11;
    ASSERT_TRUE(SaveControls());
    ASSERT_TRUE(CreateDiver("Bob", 1, 1));
    SelectDiver("Bob");
    // Selecting a diver loads that diver's keys by itself. Bob has no file yet, so he gets the
    // defaults and not Ann's key 0x11.
    EXPECT_TRUE(tableIsDefault());
    g_actionTable[1].key = 0x1F;
    ASSERT_TRUE(SaveControls());
    SelectDiver("Ann");
    EXPECT_EQ(g_actionTable[0].key, 0x11);
    EXPECT_EQ(g_actionTable[1].key, DefaultActionTable()[1].key);
    SelectDiver("Bob");
    EXPECT_EQ(g_actionTable[0].key, DefaultActionTable()[0].key);
    EXPECT_EQ(g_actionTable[1].key, 0x1F);
}

TEST_F(ControlsTest, ResetRestoresKeysModesAndLabels) {
    for (int r = 0; r < kActionTableRows; ++r) {
        g_actionTable[r].key = 0x2A;
        // Modes are 0 or 1, so this flips every one and no row can match its default by chance.
        g_actionTable[r].mode = 1 - g_actionTable[r].mode;
        g_actionTable[r].label = "x";
    }
    ResetControls();
    EXPECT_TRUE(tableIsDefault());
}

TEST_F(ControlsTest, ACrashWhileSavingLeavesTheOldBindingsWhole) {
    g_actionTable[0].key = 0x11;
    ASSERT_TRUE(SaveControls());
    const std::string old = testutil::readFile(controlsFile());
    g_actionTable[0].key = 0x12;
    // Returning false at HalfWritten breaks the write off there. The hook is global and must be
    // cleared before later saves.
    platform::fs::SetAtomicWriteHook([](AtomicWriteStage at) { return at != AtomicWriteStage::HalfWritten; });
    EXPECT_FALSE(SaveControls());
    platform::fs::SetAtomicWriteHook(nullptr);
    EXPECT_EQ(testutil::readFile(controlsFile()), old);
    ASSERT_TRUE(LoadControls());
    EXPECT_EQ(g_actionTable[0].key, 0x11);
}

TEST_F(ControlsTest, ADamagedFileIsKeptAsideBeforeItIsReplaced) {
    std::string damaged = customFile();
    // The count says 19 while 20 rows follow, which is enough for the file to be refused.
    put32(damaged, 16, 19);
    root.write("save/Ann/controls.bin", damaged);
    // Said once, however often the keys are loaded.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadControls());
    EXPECT_FALSE(LoadControls());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("\"save/Ann/controls.bin\" cannot be used (damaged); the built-in keys "
                        "are used. The file is kept as \"save/Ann/controls.bin.bad\""),
              std::string::npos)
        << said;
    g_actionTable[0].key = 0x11;
    ASSERT_TRUE(SaveControls());
    // The copy holds the damaged bytes unchanged, although the save has since put a good file
    // under the original name.
    EXPECT_EQ(testutil::readFile(controlsFile() + ".bad"), damaged);
    ASSERT_TRUE(LoadControls());
    EXPECT_EQ(g_actionTable[0].key, 0x11);
    // When no copy can be kept the damaged file is not replaced.
    root.write("save/Ann/controls.bin", damaged);
    // The plain .bad name is taken by the save above, so with 1 to 99 filled no name is left for
    // another copy.
    for (int i = 1; i <= 99; ++i)
        root.write("save/Ann/controls.bin.bad." + std::to_string(i), "taken");
    EXPECT_FALSE(SaveControls());
    EXPECT_EQ(testutil::readFile(controlsFile()), damaged);
}

TEST_F(ControlsTest, NoCurrentDiverMeansTheDefaultsAndNoFile) {
    // SetUp left Ann selected, so the profile state is cleared to get a run without a current
    // diver.
    ResetProfileState();
    platform::settings::DeleteProfileEntry("Divers", "");
    g_actionTable[0].key = 0x11;
    EXPECT_FALSE(SaveControls());
    EXPECT_FALSE(LoadControls());
    EXPECT_TRUE(tableIsDefault());
    EXPECT_TRUE(filesUnderRoot().empty());
}
