#include "platform/fs/Files.h"
#include "platform/Text.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace platform::fs;

TEST(HostPath, ResolvesEachComponentIgnoringCaseExactFirst) {
    testutil::TempDir dir;
    dir.write("Terrain/Cali_level.script", "x");
    dir.write("data/0001.dlg", "y");
    testutil::ScopedCwd cwd(dir.path());

    EXPECT_EQ(HostPath("terrain\\CALI_LEVEL.script"), "Terrain/Cali_level.script");
    EXPECT_EQ(HostPath("Terrain\\Cali_level.script"), "Terrain/Cali_level.script");
    EXPECT_EQ(HostPath("DATA\\0001.DLG"), "data/0001.dlg");
    // A missing file keeps the case given below the last folder that exists.
    EXPECT_EQ(HostPath("TERRAIN\\New File.txt"), "Terrain/New File.txt");
    EXPECT_EQ(HostPath("Save\\Diver\\game.mfn"), "Save/Diver/game.mfn");
    // Absolute names mixing both separators, as the working folder plus a data folder.
    std::string abs = dir.str() + "\\TERRAIN\\";
    EXPECT_EQ(HostPath(abs), dir.str() + "/Terrain/");
    EXPECT_EQ(GetFileAttributes(abs), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("terrain\\cali_level.SCRIPT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("terrain\\nothing"), INVALID_FILE_ATTRIBUTES);
}

TEST(HostPath, ExactNameWinsOverAnotherCase) {
    testutil::TempDir dir;
    dir.write("Sounds/click.wav", "lower");
    dir.write("Sounds/Click.wav", "upper");
    testutil::ScopedCwd cwd(dir.path());
    EXPECT_EQ(HostPath("sounds\\Click.wav"), "Sounds/Click.wav");
    EXPECT_EQ(HostPath("sounds\\click.wav"), "Sounds/click.wav");
}

TEST(Drives, NoneUnlessADiscIsMounted) {
    UnmountAllDiscs();
    EXPECT_EQ(GetLogicalDrives(), 0u);
    testutil::TempDir disc;
    disc.write("Data/locations.txt", "z");
    MountDisc('E', disc.str());
    EXPECT_EQ(GetLogicalDrives(), 1u << 4);
    EXPECT_EQ(GetDriveType("e:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType("f:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetFileAttributes("e:\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("e:\\data\\LOCATIONS.TXT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("f:\\data\\locations.txt"), INVALID_FILE_ATTRIBUTES);
    UnmountAllDiscs();
}

TEST(TempFiles, UniqueFilesWithPrefix) {
    testutil::TempDir dir;
    std::string a = GetTempFileName(dir.str(), "pan");
    std::string b = GetTempFileName(dir.str(), "pan");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_NE(a.find("/pan"), std::string::npos);
    EXPECT_EQ(GetFileAttributes(a), FILE_ATTRIBUTE_NORMAL);
}

// A user folder in front of a read-only content folder: what the user folder lacks is read
// from behind it, and new files go to the user folder.
TEST(HostPath, ReadsThroughToTheContentFolder) {
    testutil::TempDir user, data;
    data.write("Terrain/Cali_level.script", "content");
    data.write("data/0001.dlg", "content");
    data.write("menu loop.sgt", "content");
    user.write("data/0001.dlg", "user's own");
    user.write("game.rec", "records");
    testutil::ScopedCwd cwd(user.path());
    SetReadThroughRoots({data.str()});
    struct Case {
        const char* name;
        std::string want;
    } cases[] = {
        {"terrain\\cali_level.SCRIPT", data.str() + "/Terrain/Cali_level.script"},
        {"MENU LOOP.sgt", data.str() + "/menu loop.sgt"},
        {"Data\\0001.dlg", "data/0001.dlg"},          // the user's copy wins
        {"game.rec", "game.rec"},
        {"save\\Ann\\controls.bin", "save/Ann/controls.bin"}, // new: in the user folder
        {"Terrain\\new.txt", "Terrain/new.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(HostPath(c.name), c.want) << c.name;
    EXPECT_EQ(GetFileAttributes("TERRAIN"), FILE_ATTRIBUTE_DIRECTORY);
    // The file manager's folders are the working folder's absolute path plus "\Terrain\".
    const std::string cwdName = GetCurrentDirectory() + "\\Terrain\\Cali_level.script";
    EXPECT_EQ(HostPath(cwdName), data.str() + "/Terrain/Cali_level.script");
    EXPECT_EQ(HostPath(GetCurrentDirectory() + "\\game.rec"), GetCurrentDirectory() + "/game.rec");
    EXPECT_EQ(HostPath(data.str() + "/../elsewhere/x"), data.str() + "/../elsewhere/x"); // not under it
    SetReadThroughRoots({});
    EXPECT_EQ(HostPath("terrain\\cali_level.script"), "terrain/cali_level.script");
}

// The file manager's folders are the working folder's path lower-cased: a user folder whose
// path has capitals (a home folder named after its user) still reads through to the content,
// and a folder spelt like the lower-cased path beside it is never taken for it.
TEST(HostPath, ReadsThroughFromAWorkingFolderWithCapitals) {
    testutil::TempDir base, data;
    data.write("data/m_lngtextures000.model", "content");
    base.write("Home Ann/game.rec", "records");
    base.write("home ann/game.rec", "someone else's");
    testutil::ScopedCwd cwd(base.path() / "Home Ann");
    SetReadThroughRoots({data.str()});
    const std::string lowered = platform::ToLowerAscii(GetCurrentDirectory());
    EXPECT_EQ(HostPath(lowered + "\\data\\m_lngtextures000.model"), data.str() + "/data/m_lngtextures000.model");
    EXPECT_EQ(HostPath(lowered + "\\game.rec"), GetCurrentDirectory() + "/game.rec");
    EXPECT_EQ(HostPath(lowered + "\\save\\new.mfn"), GetCurrentDirectory() + "/save/new.mfn");
    SetReadThroughRoots({});
}
