// Numbered screenshots never replace one another.
#include "platform/Screenshot.h"
#include "platform/gfx/Png.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/fs/Folders.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Screenshot, NumbersFollowTheHighestAndKeepEveryFile) {
    testutil::TempDir dir;
    std::string folder = dir.file("shots/new"); // made when missing
    // RGB565 pixels: red, green, blue and white, two to a row.
    const uint16_t pixels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::string error;
    std::string first = platform::WriteNumberedScreenshot(folder, pixels, 2, 2, 2, error);
    EXPECT_EQ(first, folder + "/marrowfin-0001.png") << error;
    dir.write("shots/new/marrowfin-0007.png", "someone's picture");
    dir.write("shots/new/marrowfin-x.png", "not a number");
    // The number follows the highest one found, 7, and not the count of files, so the gap from 2
    // to 6 stays open. The name without a number is passed over.
    std::string next = platform::WriteNumberedScreenshot(folder, pixels, 2, 2, 2, error);
    EXPECT_EQ(next, folder + "/marrowfin-0008.png");
    EXPECT_EQ(testutil::readFile(folder + "/marrowfin-0007.png"), "someone's picture");
    platform::RgbImage image;
    ASSERT_TRUE(platform::ReadPng(next, image, error)) << error;
    EXPECT_EQ(image.width, 2);
    // The first two pixels as RGB bytes. Full 5-bit red and full 6-bit green must widen to 255,
    // not to 248 or 252.
    EXPECT_EQ((std::vector<uint8_t>(image.rgb.begin(), image.rgb.begin() + 6)),
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));

    // A plain file stands where a folder is needed, so the folder cannot be made. Failure shows as
    // an empty path with the error filled.
    dir.write("file", "x");
    EXPECT_EQ(platform::WriteNumberedScreenshot(dir.file("file/sub"), pixels, 2, 2, 2, error), "");
    EXPECT_FALSE(error.empty());
}

// F12 on the headless backend saves the picture on screen, a new file each time.
TEST(Screenshot, F12SavesThePictureShown) {
    testutil::TempDir dir;
    // This setting is shared by the whole process, so it is cleared again below, before the
    // temporary folder goes away.
    platform::fs::CurrentFolders().screenshots = dir.str();
    platform::HeadlessBackend b;
    std::string error;
    // Key 88 is 0x58, DIK_F12. It goes down twice with one release between, so two files are due
    // and a third would mean that a held key saves again.
    ASSERT_TRUE(b.ParseScript("1 key 88 down\n1 key 88 up\n2 key 88 down\n", error)) << error;
    std::vector<platform::Event> events;
    b.PumpEvents(events); // frame 0: nothing shown yet, nothing to save
    const uint16_t pixels[1] = {0x001F};
    for (int i = 0; i < 2; ++i) {
        b.Present(pixels, 1, 1, 1);
        b.Input().keyboardReads += 2; // the game reads the keys (a tap takes two reads)
        b.PumpEvents(events);
    }
    platform::fs::CurrentFolders().screenshots.clear();
    EXPECT_TRUE(std::filesystem::exists(dir.file("marrowfin-0001.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("marrowfin-0002.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("marrowfin-0003.png")));
}
