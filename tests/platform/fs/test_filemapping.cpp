/*
 * Checks that a MapFile is opened with an access mode and a MapView then maps it, where a length
 * of 0 stands for the whole file. Names are relative, so each test first makes its temporary
 * folder the working folder.
 */
#include "platform/fs/FileMapping.h"
#include "support/TestUtil.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform::fs;

TEST(FileMapping, ReadOnlyMapsTheWholeFileByAnyCase) {
    testutil::TempDir dir;
    dir.write("Data/Model.bin", "abcdef");
    testutil::ScopedCwd cwd(dir.path());

    MapFile f;
    ASSERT_TRUE(f.Open("DATA\\model.BIN", MapAccess::Read));
    EXPECT_EQ(f.Size(), 6);
    MapView v;
    ASSERT_TRUE(v.Map(f, 0));
    ASSERT_EQ(v.Length(), 6u);
    EXPECT_EQ(std::memcmp(v.Data(), "abcdef", 6), 0);
    // Read access cannot reach past the end, nor change the size.
    MapView longer;
    EXPECT_FALSE(longer.Map(f, 4096));
    EXPECT_FALSE(f.Truncate(2));
    EXPECT_EQ(f.Size(), 6);
}

TEST(FileMapping, RefusesWhatCannotBeMapped) {
    testutil::TempDir dir;
    dir.write("empty.bin", "");
    std::filesystem::create_directories(dir.path() / "folder");
    testutil::ScopedCwd cwd(dir.path());

    MapFile f;
    EXPECT_FALSE(f.Open("missing.bin", MapAccess::Read));
    EXPECT_FALSE(f.Open("folder", MapAccess::Read));
    EXPECT_FALSE(f.Open("folder", MapAccess::ReadWrite));
    ASSERT_TRUE(f.Open("empty.bin", MapAccess::Read));
    MapView v;
    // A length of 0 means the whole file, which here has no bytes to map.
    EXPECT_FALSE(v.Map(f, 0));
    EXPECT_FALSE(v.IsMapped());
}

TEST(FileMapping, WritableGrowsTheFileAndWritesReachIt) {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd(dir.path());
    {
        MapFile f;
        ASSERT_TRUE(f.Open("New.bin", MapAccess::ReadWrite));
        MapView v;
        // Mapping 8192 bytes of a new file grows it to that size, and the added bytes read as
        // zero.
        ASSERT_TRUE(v.Map(f, 8192));
        EXPECT_EQ(f.Size(), 8192);
        EXPECT_EQ(v.Data()[8191], 0);
        std::memcpy(v.Data(), "hello", 5);
        // The view goes before the file is cut, so that no mapped page lies past the new end.
        v.Unmap();
        EXPECT_TRUE(f.Truncate(5));
    }
    // Created with the case given.
    EXPECT_EQ(testutil::readFile(dir.file("New.bin")), "hello");
}
