/*
 * Tests the search for data files and the memory mapping used to read and write them. Folders are
 * registered on a CMgrFile in a list shared by its instances, and FindFile turns a name into a
 * path that TMemMapFile can open, on a mounted disc or in the working folder. The list and the
 * mounted discs outlive a single test, so both are reset around each one. The mapping tests work
 * in a temporary current folder and cover three open modes: 0 reads an existing file, 1 leaves it
 * at the full mapped size, 2 cuts it back on close.
 */
#include "files/MgrFile.h"
#include "platform/fs/Files.h"
#include "support/TestUtil.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace fsys = std::filesystem;
using platform::fs::MountDisc;
using platform::fs::UnmountAllDiscs;

namespace {

class MgrFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done before the test, so nothing registered or mounted elsewhere in the process
        // gets in.
        CMgrFile::ResetPaths();
        UnmountAllDiscs();
    }
    void TearDown() override {
        CMgrFile::ResetPaths();
        UnmountAllDiscs();
    }
    // Registers itself on construction, as the first test shows, so tests need no set-up for it.
    CMgrFile mgr;
};

} // namespace

TEST_F(MgrFileTest, IsTheRegisteredSingletonWhileAlive) {
    EXPECT_EQ(GlobalPtr<CMgrFile>::Get(), &mgr);
    {
        // A second instance takes over and clears the holder when it goes.
        CMgrFile other;
        EXPECT_EQ(GlobalPtr<CMgrFile>::Get(), &other);
    }
    // With no instance registered, Get throws and does not return null.
    EXPECT_THROW(GlobalPtr<CMgrFile>::Get(), GlobalPtr<CMgrFile>::error);
    // The holder is empty after the inner instance has gone, so mgr is put back before the fixture
    // destroys it.
    GlobalPtr<CMgrFile>::Register(&mgr);
}

// Five calls leave three entries: the first, second and fourth are the same once lower-cased and
// closed with a backslash. An entry keeps the place of its first registration.
TEST_F(MgrFileTest, AddPathLowerCasesAddsABackslashAndKeepsEntriesUnique) {
    mgr.AddPath("D:\\Game\\Sounds\\Surface Sounds");
    mgr.AddPath("d:\\game\\sounds\\surface sounds\\");
    mgr.AddPath("D:\\GAME\\DATA\\");
    mgr.AddPath("d:\\game\\sounds\\SURFACE sounds");
    // Bytes of multibyte characters are not folded.
    mgr.AddPath("E:\\Fische\\\xC3\x84sche");
    std::vector<std::string> want = {"d:\\game\\sounds\\surface sounds\\", "d:\\game\\data\\",
                                     "e:\\fische\\\xC3\x84sche\\"};
    EXPECT_EQ(CMgrFile::GetPaths(), want);
}

TEST_F(MgrFileTest, StartUpRegistersDiscFoldersThenTheWorkingFolders) {
    testutil::TempDir disc, other, root;
    fsys::create_directories(root.path() / "Game Root");
    MountDisc('e', disc.str());
    MountDisc('g', other.str() + "/not-there"); // a drive without a disc
    std::string wd = (root.path() / "Game Root").string();

    RegisterDataPaths(mgr, wd);

    // The expected folders need the lower-cased form too, as "Game Root" and perhaps the temporary
    // path contain capitals.
    std::string lwd = wd;
    for (char& c : lwd)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Six folders for drive e and six for the working folder. Drive g adds none, because the
    // folder it is mounted on does not exist.
    std::vector<std::string> want = {"e:\\terrain\\",
                                     "e:\\data\\",
                                     "e:\\menudata\\",
                                     "e:\\sounds\\",
                                     "e:\\sounds\\surface sounds\\",
                                     "e:\\sounds\\underwater\\",
                                     lwd + "\\terrain\\",
                                     lwd + "\\data\\",
                                     lwd + "\\menudata\\",
                                     lwd + "\\sounds\\",
                                     lwd + "\\sounds\\surface sounds\\",
                                     lwd + "\\sounds\\underwater\\"};
    EXPECT_EQ(CMgrFile::GetPaths(), want);

    CMgrFile::ResetPaths();
    UnmountAllDiscs();
    RegisterDataPaths(mgr, wd);
    // Without a disc only the six working folders remain.
    EXPECT_EQ(CMgrFile::GetPaths().size(), 6u);
}

// The folder registered later wins: the working folders come after the disc's, and underwater
// after sounds. A name that exists as given is returned before any folder is searched.
TEST_F(MgrFileTest, FindFileSearchesTheWorkingFolderBeforeTheDisc) {
    testutil::TempDir disc, root;
    const fsys::path game = root.path() / "Game Root";
    disc.write("Data/0001.dlg", "disc");
    disc.write("Data/only-on-disc.dlg", "from the disc");
    disc.write("Sounds/Underwater/bubble.wav", "disc bubble");
    fsys::create_directories(game / "Data");
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // it is read.
    std::ofstream(game / "Data" / "0001.dlg") << "local";
    fsys::create_directories(game / "Sounds" / "underwater");
    std::ofstream(game / "Sounds" / "click.wav") << "sounds";
    std::ofstream(game / "Sounds" / "underwater" / "click.wav") << "underwater";
    std::ofstream(game / "Stray.txt") << "stray";
    MountDisc('e', disc.str());
    // Names tried as given are relative to the current folder, so it has to be the game folder.
    testutil::ScopedCwd cwd(game);
    RegisterDataPaths(mgr, game.string());

    auto contents = [](const std::string& name) {
        TMemMapFile f(name, 0, 0);
        return f.m_pView ? std::string(reinterpret_cast<char*>(f.m_pView), f.m_nSize)
                         : std::string("<none>");
    };

    // Folders in the name are dropped when the name does not exist as given.
    EXPECT_EQ(contents(mgr.FindFile("data\\0001.dlg")), "local");
    // There is no folder x\y; only the last part is looked up, in any case.
    EXPECT_EQ(contents(mgr.FindFile("x\\y\\0001.DLG")), "local");
    // The result keeps the drive form of the registered folder, which the mapping below can open
    // as it is.
    EXPECT_EQ(mgr.FindFile("only-on-disc.dlg"), "e:\\data\\only-on-disc.dlg");
    EXPECT_EQ(contents(mgr.FindFile("only-on-disc.dlg")), "from the disc");
    EXPECT_EQ(contents(mgr.FindFile("bubble.wav")), "disc bubble");
    // Within one root the deepest sound folder is tried first.
    EXPECT_EQ(contents(mgr.FindFile("click.wav")), "underwater");
    // A name that exists as given comes back unchanged, even though a data folder holds it.
    EXPECT_EQ(mgr.FindFile("Data\\0001.dlg"), "Data\\0001.dlg");
    // Found as given, so this is the file in Sounds, while the bare click.wav above led to the one
    // in underwater.
    EXPECT_EQ(mgr.FindFile("Sounds\\click.wav"), "Sounds\\click.wav");
    // The name comes back as it was asked for, not as spelled on disk.
    EXPECT_EQ(mgr.FindFile("stray.TXT"), "stray.TXT");
    // A folder counts as existing too.
    EXPECT_EQ(mgr.FindFile("Sounds"), "Sounds");
    EXPECT_EQ(mgr.FindFile("nothing.dlg"), "");
    EXPECT_EQ(mgr.FindFile("Sounds\\nothing.wav"), "");
}

// ---- TMemMapFile ----

TEST(MemMapFile, ModeZeroMapsAnExistingFileRead) {
    testutil::TempDir dir;
    // The length is given because the data contains a zero byte, at which a plain literal would
    // end.
    dir.write("Terrain/Reef.model", std::string("\x01\x02\x03\x00\x05", 5));
    testutil::ScopedCwd cwd(dir.path());

    // Backslashes and different case must still lead to Terrain/Reef.model.
    TMemMapFile f("terrain\\REEF.MODEL", 0, 1);
    ASSERT_NE(f.m_pView, nullptr);
    EXPECT_EQ(f.m_nSize, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f.m_pView), 5),
              std::string("\x01\x02\x03\x00\x05", 5));
    f.Close();
    EXPECT_EQ(f.m_pView, nullptr);
    EXPECT_EQ(f.GetName(), "");
    f.Close(); // again: nothing happens
}

TEST(MemMapFile, FailuresRaiseTheMessageTextOrReturnZero) {
    testutil::TempDir dir;
    dir.write("empty.bin", "");
    testutil::ScopedCwd cwd(dir.path());

    // With the last constructor argument 1, a failure throws a plain C string, so the handler has
    // to catch const char*.
    auto messageOf = [](const char* name, int mode) -> std::string {
        try {
            TMemMapFile f(name, mode, 1);
        } catch (const char* msg) {
            return msg;
        }
        return "no error";
    };
    EXPECT_EQ(messageOf("missing.bin", 0), "Unable to Create File");
    EXPECT_EQ(messageOf("", 0), "Unable to Create File");
    // An empty file can be opened but not mapped, hence the other message.
    EXPECT_EQ(messageOf("empty.bin", 0), "Unable to Create File Map");

    TMemMapFile quiet(nullptr, 0, 0);
    EXPECT_EQ(quiet.Open("missing.bin", 0), 0);
    EXPECT_EQ(quiet.Open("empty.bin", 0), 0);
    EXPECT_EQ(quiet.m_pView, nullptr);
    // Returns the previous setting: 0 here, and 1 when it is switched off again below.
    EXPECT_EQ(quiet.SetThrow(1), 0);
    EXPECT_THROW(quiet.Open("missing.bin", 0), const char*);
    EXPECT_EQ(quiet.SetThrow(0), 1);
    // The missing file was not created by trying.
    EXPECT_FALSE(fsys::exists(dir.path() / "missing.bin"));
}

TEST(MemMapFile, ModeOneKeepsFourMegabytesModeTwoIsCutBack) {
    testutil::TempDir dir;
    dir.write("keep.bin", "0123456789");
    testutil::ScopedCwd cwd(dir.path());
    const uintmax_t k4MiB = 4194304;

    {
        TMemMapFile f("Grown.bin", 1, 1);
        ASSERT_NE(f.m_pView, nullptr);
        // m_nSize is the size found on opening, 0 for a new file, while m_nMapped is the length
        // that may be written, 4 MiB.
        EXPECT_EQ(f.m_nSize, 0);
        EXPECT_EQ(f.m_nMapped, k4MiB);
        std::memcpy(f.m_pView, "grown", 5);
        // The last mapped byte, to show that the whole range reaches the file.
        f.m_pView[k4MiB - 1] = 'z';
    }
    EXPECT_EQ(fsys::file_size(dir.path() / "Grown.bin"), k4MiB);
    std::string grown = testutil::readFile(dir.file("Grown.bin"));
    EXPECT_EQ(grown.substr(0, 5), "grown");
    EXPECT_EQ(grown.back(), 'z');

    TMemMapFile f("KEEP.bin", 2, 1);
    ASSERT_NE(f.m_pView, nullptr);
    EXPECT_EQ(f.m_nSize, 10);
    // While open in mode 2 the file is grown from 10 bytes to the full 4 MiB; closing brings it
    // back to 10.
    EXPECT_EQ(fsys::file_size(dir.path() / "keep.bin"), k4MiB);
    f.m_pView[0] = 'X';
    f.m_pView[100] = 'Y'; // beyond the old end: cut away on close
    // Opening another file closes (and cuts back) this one first.
    ASSERT_NE(f.Open("Grown.bin", 0), 0);
    EXPECT_EQ(testutil::readFile(dir.file("keep.bin")), "X123456789");
    // Grown.bin was left at 4 MiB by mode 1, so that is now its size on opening.
    EXPECT_EQ(f.m_nSize, static_cast<int32_t>(k4MiB));
}

TEST(MemMapFile, TemporaryFileIsDeletedOnCloseANamedOneIsNot) {
    testutil::TempDir dir;
    dir.write("named.bin", "named");
    testutil::ScopedCwd cwd(dir.path());

    TMemMapFile f(nullptr, 1, 1);
    // Without a name, Open creates a file of its own in the temporary folder.
    ASSERT_NE(f.Open(nullptr, 1), 0);
    // Copied before Close, which empties the name.
    const std::string temp = f.GetName();
    const std::string tempFolder = platform::fs::GetTempPath();
    // A starts-with check: the name begins with the temporary folder followed by "pan".
    ASSERT_EQ(temp.rfind(tempFolder + "pan", 0), 0u) << temp;
    EXPECT_TRUE(fsys::exists(temp));
    f.m_pView[0] = 1;
    f.Close();
    EXPECT_FALSE(fsys::exists(temp));

    // The same object had a temporary file before; that must not make it delete a named one.
    ASSERT_NE(f.Open("named.bin", 2), 0);
    f.Close();
    EXPECT_TRUE(fsys::exists(dir.path() / "named.bin"));
    // Mode 2 has cut the file back to its 5 characters.
    EXPECT_EQ(testutil::readFile(dir.file("named.bin")), "named");

    // A temporary file is gone also when the object is destroyed without Close.
    std::string temp2;
    {
        TMemMapFile g(nullptr, 0, 1);
        ASSERT_NE(g.Open(nullptr, 2), 0);
        // Taken inside the block, as the object and its file are gone after it.
        temp2 = g.GetName();
        EXPECT_TRUE(fsys::exists(temp2));
    }
    EXPECT_FALSE(fsys::exists(temp2));
}
