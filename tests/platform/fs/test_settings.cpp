/*
 * Checks how settings pass between memory, the text format and `settings.conf`, and what remains
 * when reading or saving fails. The profile functions go through one process-wide store, while
 * separate `Store` objects reread the disk to show what was really saved. Parser tests feed text
 * straight to `Parse`, and crash tests stop an atomic write at a chosen stage through a hook. The
 * configuration folder, the registry key, the write hook and the environment are shared by the
 * whole process, so a test that changes one must put it back before the next test runs.
 */
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Settings.h"
#include "support/TestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fsys = std::filesystem;
namespace st = platform::settings;
using platform::fs::AtomicWriteStage;

namespace {

// No test of this program may write the user's own settings: unless the environment already
// names a folder, the settings of every test go to one under the test folder.
struct KeepTestsOutOfTheUsersSettings {
    // Runs while globals are initialised, before main starts a test, so the variable is in place
    // before a test can ask for the folder.
    KeepTestsOutOfTheUsersSettings() {
        // A variable that is set but empty also counts as set here, unlike `MF_TEST_TMP` below,
        // where an empty value falls back to the system's temporary folder.
        if (std::getenv("MARROWFIN_CONFIG_DIR")) return;
        const char* base = std::getenv("MF_TEST_TMP");
        fsys::path root = base && *base ? fsys::path(base) : fsys::temp_directory_path();
        // The user id keeps two users who share one temporary folder from meeting in the same
        // settings folder.
        std::string dir = (root / ("marrowfin-test-config-" + std::to_string(::getuid()))).string();
        ::setenv("MARROWFIN_CONFIG_DIR", dir.c_str(), 0);
    }
} g_keepTestsOut;

// Points the process's store at a fresh folder for one test.
class SettingsTest : public ::testing::Test {
protected:
    // Each test gets its own fixture object, and with it a new `dir`, so no values carry over from
    // an earlier test.
    void SetUp() override { st::SetConfigDir(dir.str()); }
    // Undoes the process-wide changes even after a failed ASSERT. The empty folder name drops the
    // override, so `ConfigDir` follows the environment again.
    void TearDown() override {
        st::SetConfigDir("");
        st::SetRegistryKey("Halvard", "Marrowfin");
        platform::fs::SetAtomicWriteHook(nullptr);
    }
    std::string file() const { return dir.file("settings.conf"); }
    testutil::TempDir dir;
};

// Includes the zero byte, quotes and line breaks, which would expose a writer that stops at a zero
// or leaves bytes unescaped. The counter is an int because an 8-bit one could not reach 256 to end
// the loop.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

} // namespace

TEST_F(SettingsTest, ProfileValuesRoundTripThroughTheFile) {
    const std::string profile = allBytes();
    // Mixes UTF-8, quotes, control characters and the percent sign that starts an escape in the
    // file. It serves below both as a value name and as a string value.
    const std::string odd = "Ren\xC3\xA9 \"Deep\" 100% \n\t\x7F end";
    ASSERT_TRUE(st::WriteProfileBinary("Divers", "Ann", profile.data(), profile.size()));
    // A binary value of length zero must come back as present but empty, not as missing.
    ASSERT_TRUE(st::WriteProfileBinary("Divers", odd, "", 0));
    // The empty name is a legal value name, distinct from the others in the section.
    ASSERT_TRUE(st::WriteProfileString("Divers", "", "Ann"));
    ASSERT_TRUE(st::WriteProfileInt("Options", "Volume", -7));
    ASSERT_TRUE(st::WriteProfileString("Options", "Name", odd));

    // Everything is read again from the file.
    st::SetConfigDir("");
    st::SetConfigDir(dir.str());
    std::vector<uint8_t> bytes;
    // Section and value names are matched without regard to case, though they were written as
    // "Divers" and "Ann".
    ASSERT_TRUE(st::GetProfileBinary("divers", "ANN", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), profile);
    ASSERT_TRUE(st::GetProfileBinary("Divers", odd, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(st::GetProfileString("Divers", ""), "Ann");
    EXPECT_EQ(st::GetProfileInt("Options", "volume", 3), -7);
    EXPECT_EQ(st::GetProfileString("Options", "Name"), odd);
    // Entries are listed in the order they were first written, with their original spelling.
    EXPECT_EQ(st::ListProfileEntries("Divers"), (std::vector<std::string>{"Ann", odd, ""}));
    EXPECT_EQ(st::GetProfileType("Divers", "Ann"), st::ValueType::Binary);

    // Another type, or a missing value, reads as the default.
    EXPECT_EQ(st::GetProfileString("Divers", "Ann", "none"), "none");
    EXPECT_EQ(st::GetProfileInt("Divers", "", 5), 5);
    EXPECT_FALSE(st::GetProfileBinary("Divers", "", bytes));
    // "Options" exists as a section, not as a value, and no section "Screen" was written.
    EXPECT_FALSE(st::GetProfileBinary("Screen", "Options", bytes));

    // Rewriting keeps the first spelling and place; deleting removes.
    ASSERT_TRUE(st::WriteProfileString("DIVERS", "ann", "text now"));
    EXPECT_EQ(st::ListProfileEntries("Divers").front(), "Ann");
    EXPECT_EQ(st::GetProfileType("Divers", "Ann"), st::ValueType::String);
    EXPECT_TRUE(st::DeleteProfileEntry("Divers", "ann"));
    // Deleting reports whether there was something to delete, so the second call is false.
    EXPECT_FALSE(st::DeleteProfileEntry("Divers", "ann"));
    EXPECT_TRUE(st::DeleteProfileSection("Options"));
    st::SetConfigDir("");
    st::SetConfigDir(dir.str());
    EXPECT_EQ(st::ListProfileEntries("Divers"), (std::vector<std::string>{odd, ""}));
    EXPECT_EQ(st::GetProfileInt("Options", "Volume", 3), 3);

    // Values live under the application key.
    st::Store store(dir.str());
    // The full key is company, application and section joined by backslashes. A separate store is
    // used because it takes its values from the file.
    EXPECT_NE(store.Get("Halvard\\Marrowfin\\Divers", ""), nullptr);
    st::SetRegistryKey("Other", "Game");
    // The same section name now resolves under another application key, so "Ann" is out of reach
    // and the empty default comes back.
    EXPECT_EQ(st::GetProfileString("Divers", ""), "");
}

// Pins the order of precedence: `SetConfigDir`, then `MARROWFIN_CONFIG_DIR`, then an absolute
// `XDG_CONFIG_HOME`, then `.config` under `HOME`.
TEST_F(SettingsTest, FolderComesFromTheEnvironment) {
    // The fixture's folder would outrank the environment, so it has to be cleared first.
    st::SetConfigDir("");
    // `had` tells an unset variable from one set to an empty string, so each can be restored
    // exactly. The text is copied because a later setenv may invalidate the pointer from getenv.
    struct Env {
        const char* name;
        std::string old;
        bool had;
    } env[] = {
        {"MARROWFIN_CONFIG_DIR", "", false}, {"XDG_CONFIG_HOME", "", false}, {"HOME", "", false}};
    for (auto& e : env)
        if (const char* v = std::getenv(e.name)) e.old = v, e.had = true;

    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    ::setenv("MARROWFIN_CONFIG_DIR", "/custom/place", 1);
    // This folder is used as given; the XDG and HOME folders below get `marrowfin` appended.
    EXPECT_EQ(st::ConfigDir(), "/custom/place");
    ::unsetenv("MARROWFIN_CONFIG_DIR");
    EXPECT_EQ(st::ConfigDir(), "/xdg/marrowfin");
    ::setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(st::ConfigDir(), "/home/ann/.config/marrowfin");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(st::ConfigDir(), "/home/ann/.config/marrowfin");
    EXPECT_EQ(st::AppStore().FilePath(), "/home/ann/.config/marrowfin/settings.conf");
    st::SetConfigDir("/for/tests");
    EXPECT_EQ(st::ConfigDir(), "/for/tests");

    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this loop and later
    // tests do not inherit `/home/ann`.
    for (auto& e : env)
        if (e.had)
            ::setenv(e.name, e.old.c_str(), 1);
        else
            ::unsetenv(e.name);
}

TEST(SettingsFormat, DamagedTextsAreRefused) {
    // In the file the key reads `A\B` with one backslash: a backslash inside a key is plain text
    // there, not an escape.
    const std::string good = "marrowfin-settings 1\n[\"A\\B\"]\n\"x\" = dword:1\nend\n";
    st::Data data;
    std::string reason;
    ASSERT_TRUE(st::Parse(good, data, reason)) << reason;
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].name, "A\\B");

    // Each text breaks one rule of the format. For example, 4294967296 is 2^32, one more than a
    // 32-bit value holds; `abc` has an odd number of hex digits; `%4` is an escape lacking its
    // second digit; and the last text ends its lines with CR LF.
    const char* damaged[] = {
        "",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = dword:1\n",            // cut short
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = dword:1\nend\nmore\n", // after the end
        "marrowfin-settings 2\nend\n",                                 // a later format
        "settings 1\nend\n",
        "marrowfin-settings 1\n\"x\" = dword:1\nend\n", // value outside a key
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = dword:4294967296\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = dword:-1\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = binary:abc\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = binary:zz\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = string:\"open\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = string:\"%4\"\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = float:1\nend\n",
        "marrowfin-settings 1\n[\"A\"]\n\"x\" = dword:1\n\"X\" = dword:2\nend\n", // twice
        "marrowfin-settings 1\n[\"A\"]\n[\"a\"]\nend\n",
        "marrowfin-settings 1\n[\"\\\\\"]\nend\n", // no name
        "marrowfin-settings 1\r\n[\"A\"]\r\nend\r\n",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(st::Parse(text, data, reason)) << text;
        EXPECT_FALSE(reason.empty());
        // `data` still holds the key from the good text on the first pass, so this also shows that
        // a refusal empties earlier results.
        EXPECT_TRUE(data.empty());
    }
}

TEST_F(SettingsTest, DamagedFileIsReadAsEmptyAndKeptAsideBeforeTheNextSave) {
    // The text stops after a complete value, without the closing `end` line.
    const std::string damaged =
        "marrowfin-settings 1\n[\"Halvard\\Marrowfin\\Divers\"]\n\"Ann\" = binary:00";
    dir.write("settings.conf", damaged);

    st::Store store(dir.str());
    testing::internal::CaptureStderr();
    // The file is read on first use, not in the constructor: the complaint appears between the
    // start of the capture and its end, and this is the one call in between.
    EXPECT_TRUE(store.IsDamaged());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("settings.conf"), std::string::npos) << said;
    // Nothing is salvaged: "Ann" stands whole before the cut and is still not returned.
    EXPECT_EQ(store.Get("Halvard\\Marrowfin\\Divers", "Ann"), nullptr);
    EXPECT_EQ(testutil::readFile(file()), damaged); // reading changes nothing

    testing::internal::CaptureStderr();
    ASSERT_TRUE(
        store.Set("Halvard\\Marrowfin\\Divers", "", st::Value{st::ValueType::String, "Bo"}));
    testing::internal::GetCapturedStderr();
    // The damaged text now lies in `.bad` and a good file has taken its place, so the store is no
    // longer marked damaged.
    EXPECT_FALSE(store.IsDamaged());
    EXPECT_EQ(testutil::readFile(file() + ".bad"), damaged);
    st::Store again(dir.str());
    ASSERT_NE(again.Get("Halvard\\Marrowfin\\Divers", ""), nullptr);
    EXPECT_EQ(again.Get("Halvard\\Marrowfin\\Divers", "")->bytes, "Bo");

    // A second damaged file does not replace the first one kept.
    dir.write("settings.conf", "rubbish");
    st::Store third(dir.str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(third.Set("K", "v", st::Value{st::ValueType::Dword, "\1\0\0\0"}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testutil::readFile(file() + ".bad"), damaged);
    // `.bad` is taken, so the next copy gets a number.
    EXPECT_EQ(testutil::readFile(file() + ".bad.1"), "rubbish");
}

TEST_F(SettingsTest, FileThatCannotBeReadIsNeverReplaced) {
    // A folder where the file should be: it can be neither read nor kept aside.
    fsys::create_directories(dir.path() / "settings.conf" / "inside");
    st::Store store(dir.str());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.IsDamaged());
    EXPECT_FALSE(store.Set("K", "v", st::Value{st::ValueType::String, "x"}));
    testing::internal::GetCapturedStderr();
    // The value is still there for this run.
    ASSERT_NE(store.Get("K", "v"), nullptr);
    // The inner folder would be gone if the save had cleared the path to make room for its file.
    EXPECT_TRUE(fsys::is_directory(dir.path() / "settings.conf" / "inside"));
}

// ---- atomic writes ----

namespace {
// The hook is told just the stage reached, so the stage to fail at is handed over in this
// variable. Set it before installing the hook.
AtomicWriteStage g_crashAt;
// Returning false makes the write give up at that stage; true lets it go on.
bool crashHook(AtomicWriteStage s) {
    return s != g_crashAt;
}
} // namespace

TEST_F(SettingsTest, CrashDuringAWriteLeavesTheOldFileWhole) {
    // The two texts differ in both letter and length, so a truncated, partly overwritten or mixed
    // file cannot pass for the old one.
    const std::string oldText(100000, 'o');
    const std::string newText(150000, 'n');
    dir.write("Game.rec", oldText);
    ::chmod(dir.file("Game.rec").c_str(), 0640);

    // These stages come before the new file takes the old one's place, so the old text must
    // survive each of them.
    for (AtomicWriteStage stage : {AtomicWriteStage::TempCreated, AtomicWriteStage::HalfWritten,
                                   AtomicWriteStage::Written, AtomicWriteStage::Synced}) {
        g_crashAt = stage;
        platform::fs::SetAtomicWriteHook(crashHook);
        std::string error;
        // The game's name, in another case, reaches the same file.
        EXPECT_FALSE(platform::fs::WriteFileAtomically(dir.str() + "\\GAME.REC", newText, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(testutil::readFile(dir.file("Game.rec")), oldText);
    }
    platform::fs::SetAtomicWriteHook(nullptr);

    std::string error;
    ASSERT_TRUE(platform::fs::WriteFileAtomically(dir.str() + "\\GAME.REC", newText, &error))
        << error;
    EXPECT_EQ(testutil::readFile(dir.file("Game.rec")), newText);
    // On a case-sensitive file system a second file could have appeared beside `Game.rec`; the
    // write must find the existing one instead.
    EXPECT_FALSE(fsys::exists(dir.path() / "GAME.REC"));
    struct stat sb;
    ASSERT_EQ(::stat(dir.file("Game.rec").c_str(), &sb), 0);
    // The new contents arrive by way of another file, so the old file's permissions have to be
    // carried over.
    EXPECT_EQ(sb.st_mode & 0777, 0640u);

    // A new file is created with the case given; a folder is not replaced.
    ASSERT_TRUE(
        platform::fs::WriteFileAtomically(dir.str() + "\\New File.bin", std::string(), &error));
    EXPECT_TRUE(fsys::exists(dir.path() / "New File.bin"));
    fsys::create_directories(dir.path() / "folder");
    EXPECT_FALSE(platform::fs::WriteFileAtomically(dir.str() + "\\folder", newText, &error));
    // A missing parent folder is an error; it is not created.
    EXPECT_FALSE(
        platform::fs::WriteFileAtomically(dir.str() + "\\missing\\x.bin", newText, &error));
}

TEST_F(SettingsTest, StoreThatCannotSaveKeepsTheOldFile) {
    ASSERT_TRUE(st::WriteProfileString("Divers", "", "Ann"));
    const std::string before = testutil::readFile(file());
    g_crashAt = AtomicWriteStage::HalfWritten;
    platform::fs::SetAtomicWriteHook(crashHook);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(st::WriteProfileString("Divers", "", "Bo"));
    testing::internal::GetCapturedStderr();
    platform::fs::SetAtomicWriteHook(nullptr);
    EXPECT_EQ(testutil::readFile(file()), before);
    // A store can keep a value it failed to save, so the process's own store could answer "Bo". A
    // new one shows what the disk holds.
    st::Store fromDisk(dir.str());
    EXPECT_FALSE(fromDisk.IsDamaged());
    EXPECT_EQ(fromDisk.Get("Halvard\\Marrowfin\\Divers", "")->bytes, "Ann");
}

// ---- limits ----

namespace {
// A settings text of one key "K" holding values v0, v1, ... (count of them), then extra lines.
std::string manyValues(size_t count, const std::string& extra = {}) {
    // With a count of 2 the text holds v0 = 0 and v1 = 1. `extra` goes in before `end`, so it can
    // add values to "K" or open another key.
    std::string text = "marrowfin-settings 1\n[\"K\"]\n";
    for (size_t i = 0; i < count; ++i)
        text += "\"v" + std::to_string(i) + "\" = dword:" + std::to_string(i) + "\n";
    return text + extra + "end\n";
}
} // namespace

TEST(SettingsFormat, LimitsAndDuplicatesAtTheEndOfALargeFile) {
    st::Data data;
    std::string reason;
    ASSERT_TRUE(st::Parse(manyValues(st::Store::kMaxValues), data, reason)) << reason;
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].values.size(), st::Store::kMaxValues);
    EXPECT_EQ(data[0].values.back().name, "v" + std::to_string(st::Store::kMaxValues - 1));

    // The last value repeats the first in another case.
    EXPECT_FALSE(st::Parse(manyValues(st::Store::kMaxValues - 1, "\"V0\" = dword:1\n"), data, reason));
    // 9999 values plus the repeat make exactly 10000, within the limit, so the duplicate is the
    // sole reason to refuse.
    EXPECT_NE(reason.find("\"V0\" appears twice"), std::string::npos) << reason;
    // Names are unique per key: the same value name under another key is fine.
    EXPECT_TRUE(st::Parse(manyValues(3, "[\"L\"]\n\"v0\" = dword:1\n"), data, reason)) << reason;
    // Key names are unique regardless of case too: "k" repeats "K".
    EXPECT_FALSE(st::Parse(manyValues(3, "[\"L\"]\n[\"k\"]\n"), data, reason));

    EXPECT_FALSE(st::Parse(manyValues(st::Store::kMaxValues + 1), data, reason));
    EXPECT_NE(reason.find("holds more than 10000 values"), std::string::npos) << reason;

    std::string keys = "marrowfin-settings 1\n";
    // The `<=` is deliberate: it yields one key more than the limit, k0 to k10000.
    for (size_t i = 0; i <= st::Store::kMaxKeys; ++i)
        keys += "[\"k" + std::to_string(i) + "\"]\n";
    EXPECT_FALSE(st::Parse(keys + "end\n", data, reason));
    EXPECT_NE(reason.find("more than 10000 keys"), std::string::npos) << reason;
}

TEST_F(SettingsTest, FullKeyRefusesNewValuesAndStaysReadable) {
    dir.write("settings.conf", manyValues(st::Store::kMaxValues));
    st::Store store(dir.str());
    ASSERT_FALSE(store.IsDamaged());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Set("K", "new", st::Value{st::ValueType::Dword, "\1\0\0\0"}));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("already holds 10000 values"), std::string::npos) << said;
    // Unlike a value whose save failed, one refused by the limit is not kept in memory either.
    EXPECT_EQ(store.Get("K", "new"), nullptr);
    // An existing value can still change, and the file still reads.
    EXPECT_TRUE(store.Set("K", "V5", st::Value{st::ValueType::Dword, "\7\0\0\0"}));
    st::Store again(dir.str());
    ASSERT_FALSE(again.IsDamaged());
    ASSERT_NE(again.Get("K", "v5"), nullptr);
    // The length is given because a plain literal would end at its first zero byte.
    EXPECT_EQ(again.Get("K", "v5")->bytes, std::string("\7\0\0\0", 4));
    // "V5" replaced "v5" instead of being added, so the count stays at the limit.
    EXPECT_EQ(again.ValueNames("K").size(), st::Store::kMaxValues);
}
