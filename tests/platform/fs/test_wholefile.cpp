/*
 * Checks that reading a whole file either delivers its exact bytes or fails with an error naming
 * the path and the cause. The first test calls `ReadHostFile` directly and compares error numbers
 * and messages; the second sends a folder through the readers of several file formats, which must
 * report the same kind of failure without throwing.
 */
#include "platform/audio/Midi.h"
#include "platform/fs/WholeFile.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Png.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/res/Resources.h"
#include "platform/res/Source.h"
#include "support/TestUtil.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fsys = std::filesystem;
using platform::fs::ReadHostFile;

TEST(WholeFile, ReadsBytesAndNamesTheFileOnEveryFailure) {
    testutil::TempDir dir;
    std::string bytes(100000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, zero
    // included, so lost, shifted or zero-terminated data shows up in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    dir.write("data.bin", bytes);
    fsys::create_directories(dir.path() / "folder.bin");

    std::string text, error;
    std::vector<uint8_t> raw;
    // Starts at -1 so that the 0 expected after success must have been written by the call.
    int err = -1;
    // The limit is inclusive: a file of exactly 100000 bytes passes here, while 99999 is refused
    // below.
    ASSERT_TRUE(ReadHostFile(dir.file("data.bin"), text, bytes.size(), &error, &err)) << error;
    EXPECT_EQ(text, bytes);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ReadHostFile(dir.file("data.bin"), raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()), bytes);

    const struct {
        const char* name;
        size_t max;
        int err;
        const char* cause;
    } cases[] = {
        {"folder.bin", 1000, EISDIR, "Is a directory"},
        {"missing.bin", 1000, ENOENT, "No such file"},
        {"data.bin", 99999, EFBIG, "larger than 99999 bytes"},
    };
    for (const auto& c : cases) {
        // Old contents must be cleared on failure, so a caller cannot take them for the file's
        // text.
        text = "old";
        EXPECT_FALSE(ReadHostFile(dir.file(c.name), text, c.max, &error, &err)) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_TRUE(text.empty());
        EXPECT_NE(error.find("cannot read \"" + dir.file(c.name) + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
    // A pipe with no writer is refused at once, not waited on.
    ASSERT_EQ(::mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    // A plain blocking open of a pipe waits for a writer, so a regression here would hang the test
    // instead of failing it.
    EXPECT_FALSE(ReadHostFile(dir.file("pipe.bin"), text, 1000, &error, &err));
    EXPECT_EQ(err, EINVAL);
    if (::geteuid() != 0) { // root reads anything
        dir.write("locked.bin", "x");
        ::chmod(dir.file("locked.bin").c_str(), 0);
        EXPECT_FALSE(ReadHostFile(dir.file("locked.bin"), text, 1000, &error, &err));
        EXPECT_EQ(err, EACCES);
    }
}

// Every reader of a whole file, given a folder where its file should be, fails with a message
// that names the file (no exception escapes).
TEST(WholeFile, ReadersRefuseAFolderNamingIt) {
    testutil::TempDir dir;
    const std::string folder = dir.file("not a file");
    fsys::create_directories(folder);
    // The lambdas give readers with different signatures one shape. Each builds its own target, so
    // no state passes from one reader to the next.
    const std::vector<std::pair<const char*, std::function<bool(std::string&)>>> readers = {
        {"music segment", [&](std::string& e) {
             platform::midi::File f;
             return platform::midi::ReadFile(folder, f, &e);
         }},
        {"bitmap", [&](std::string& e) {
             platform::Image565 img;
             return platform::bmp::ReadFile(folder, img, e);
         }},
        {"png", [&](std::string& e) {
             platform::RgbImage img;
             return platform::ReadPng(folder, img, e);
         }},
        {"resource source", [&](std::string& e) {
             platform::res::ResourceBundle b;
             platform::res::SourceCompiler c(b);
             // The second argument is a different name, yet the message must quote the path that
             // was opened.
             return c.AddFile(folder, "res/game.txt", e);
         }},
        {"resource bundle", [&](std::string& e) {
             platform::res::ResourceBundle b;
             return b.LoadFile(folder, e);
         }},
        {"input script", [&](std::string& e) {
             platform::HeadlessBackend b;
             return b.LoadScript(folder, e);
         }},
    };
    for (const auto& [what, read] : readers) {
        std::string error;
        // Starts true so that a reader that throws, and so assigns nothing, also fails the check
        // for false.
        bool ok = true;
        EXPECT_NO_THROW(ok = read(error)) << what;
        EXPECT_FALSE(ok) << what;
        // The quotes are part of the search, so the path must appear whole, spaces included.
        EXPECT_NE(error.find("\"" + folder + "\""), std::string::npos) << what << ": " << error;
        EXPECT_NE(error.find("Is a directory"), std::string::npos) << what << ": " << error;
    }
}
