// The built program, run as a player's machine would run it, without a window.
#include "platform/gfx/Png.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int runProgram(const std::string& args) {
    std::string cmd = std::string("MARROWFIN_NOSOUND=1 ") + MF_BINARY_DIR + "/marrowfin " + args +
                      " > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Program, HeadlessRunEndsAfterItsFramesAndWritesThePicture) {
    testutil::TempDir root;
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
    root.write("in.txt", "3 key 28 down\n4 key 28 up\n30 key 1 down\n31 key 1 up\n");
    // Enter starts a dive; Escape ends it; the records file is written when the game ends.
    ASSERT_EQ(runProgram("--headless --frames 120 --root " + root.str() + " --input " + root.file("in.txt")), 0);
    EXPECT_TRUE(std::filesystem::exists(root.file("game.rec")));
}

TEST(Program, BadOptionsAndRootsEndWithAPlainMessage) {
    testutil::TempDir root;
    EXPECT_EQ(runProgram("--frames"), 2);
    EXPECT_EQ(runProgram("--no-such-option"), 2);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.file("missing")), 1);
    EXPECT_EQ(runProgram("--headless --frames 5 --root " + root.str() + " --input " + root.file("none.txt")), 1);
    EXPECT_EQ(runProgram("--help"), 0);
}
