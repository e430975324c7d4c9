// The built program, run as a player's machine would run it, without a window.
#include "platform/gfx/Png.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int runProgram(const std::string& args, const std::string& output = "/dev/null") {
    std::string cmd = std::string("MARROWFIN_NOSOUND=1 ") + MF_BINARY_DIR + "/marrowfin " + args +
                      " > " + output + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A game root with the folders the program looks for before it starts.
void makeContentFolders(const testutil::TempDir& root) {
    for (const char* f : {"Terrain", "data", "Sounds"}) std::filesystem::create_directories(root.file(f));
}

} // namespace

TEST(Program, HeadlessRunEndsAfterItsFramesAndWritesThePicture) {
    testutil::TempDir root;
    makeContentFolders(root);
    std::string shot = root.file("x.png");
    ASSERT_EQ(runProgram("--headless --frames 30 --root " + root.str() + " --shot 10=" + shot), 0);
    platform::RgbImage image;
    std::string error;
    ASSERT_TRUE(platform::ReadPng(shot, image, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // The title screen is not a black picture.
    size_t lit = 0;
    for (uint8_t c : image.rgb) lit += c > 40;
    EXPECT_GT(lit, 1000u);
}

TEST(Program, ScriptedKeysLeaveTheMenuAndEndTheDive) {
    testutil::TempDir root;
    makeContentFolders(root);
    root.write("in.txt", "3 key 28 down\n4 key 28 up\n30 key 1 down\n31 key 1 up\n");
    // Enter starts a dive; Escape ends it; the records file is written when the game ends.
    ASSERT_EQ(runProgram("--headless --frames 120 --root " + root.str() + " --input " + root.file("in.txt")), 0);
    EXPECT_TRUE(std::filesystem::exists(root.file("game.rec")));
}

TEST(Program, ClickingQuitOnTheMainMenuEndsTheGame) {
    testutil::TempDir root;
    makeContentFolders(root);
    // The pointer starts in the middle; down to "Quit" (the bottom button), then a click.
    root.write("in.txt", "3 mouse 0 396\n5 button 0 down\n6 button 0 up\n");
    const std::string shot = root.file("late.png");
    ASSERT_EQ(runProgram("--headless --frames 100 --root " + root.str() + " --input " + root.file("in.txt") +
                         " --shot 60=" + shot),
              0);
    EXPECT_FALSE(std::filesystem::exists(shot)); // the game had ended before frame 60
}

TEST(Program, BadOptionsAndRootsEndWithAPlainMessage) {
    testutil::TempDir root;
    EXPECT_EQ(runProgram("--frames"), 2);
    EXPECT_EQ(runProgram("--no-such-option"), 2);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.file("missing")), 1);
    makeContentFolders(root);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.str() + " --input " + root.file("none.txt")), 1);
    EXPECT_EQ(runProgram("--help"), 0);
    EXPECT_EQ(runProgram("-h"), 0);
}

// Each thing a user must know is one plain line, and the program ends with code 1.
TEST(Program, UnusableFoldersAreNamedWithTheReason) {
    testutil::TempDir dir;
    std::string out = dir.file("out.txt");
    std::filesystem::create_directories(dir.file("empty"));
    ASSERT_EQ(runProgram("--headless --frames 5 --data-dir " + dir.file("empty") + " --user-dir " + dir.file("u"), out), 1);
    std::string text = testutil::readFile(out);
    EXPECT_NE(text.find("no game content in " + dir.file("empty") + " (missing Terrain/, data/, Sounds/)"),
              std::string::npos) << text;
    EXPECT_NE(text.find("mfcontent --out"), std::string::npos) << text;

    ASSERT_EQ(runProgram("--headless --frames 5 --root " + dir.file("nothing"), out), 1);
    text = testutil::readFile(out);
    EXPECT_NE(text.find("cannot use the game root " + dir.file("nothing") + ": No such file or directory"),
              std::string::npos) << text;

    // A user folder that is a file.
    testutil::TempDir data;
    makeContentFolders(data);
    dir.write("taken", "x");
    ASSERT_EQ(runProgram("--headless --frames 5 --data-dir " + data.str() + " --user-dir " + dir.file("taken"), out), 1);
    text = testutil::readFile(out);
    EXPECT_NE(text.find("cannot use " + dir.file("taken") + " for the game's own files"), std::string::npos) << text;
}

TEST(Program, ListsItsFoldersAndVersion) {
    testutil::TempDir dir;
    std::string out = dir.file("out.txt");
    ASSERT_EQ(runProgram("--list-dirs --data-dir /srv/mf --user-dir " + dir.file("u"), out), 0);
    std::string text = testutil::readFile(out);
    EXPECT_NE(text.find("content (read only): /srv/mf\n"), std::string::npos) << text;
    EXPECT_NE(text.find("user folder:         " + dir.file("u") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("screenshots:         " + dir.file("u") + "/screenshots\n"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir.file("u"))); // listing writes nothing
    ASSERT_EQ(runProgram("--version", out), 0);
    EXPECT_EQ(testutil::readFile(out).rfind("Marrowfin ", 0), 0u);
}
