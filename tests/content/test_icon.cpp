// The desktop icon: one PNG per size, each a picture (not a flat colour) with the same look.
#include "content/lib/Content.h"
#include "content/lib/icon/Icon.h"
#include "platform/gfx/Png.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <set>

// Generates the icons with seed 1 into a temporary directory and decodes each size from its file,
// so the checks cover what was written to disk.
TEST(ContentIcon, EverySizeIsWrittenAndShowsTheSamePicture) {
    testutil::TempDir dir;
    content::Output out(dir.str());
    content::RunGenerators(out, 1, {"icon"});
    platform::RgbImage largest;
    for (int size : content::icon::kIconSizes) {
        platform::RgbImage img;
        std::string error;
        ASSERT_TRUE(platform::ReadPng(dir.file("icon/marrowfin-" + std::to_string(size) + ".png"), img, error))
            << size << ": " << error;
        EXPECT_EQ(img.width, size);
        EXPECT_EQ(img.height, size);
        std::set<uint32_t> colours;
        // Packs a pixel's three bytes into one number, so 255, 0, 255 becomes 0xFF00FF and equal
        // colours count once.
        for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
            colours.insert(img.rgb[i] << 16 | img.rgb[i + 1] << 8 | img.rgb[i + 2]);
        EXPECT_GT(colours.size(), 50u) << size;
        // The reference for the averages below, so kIconSizes has to include 256.
        if (size == 256) largest = img;
    }
    // Boxing down keeps the picture's average colour.
    platform::RgbImage small = content::icon::IconImage(48);
    auto mean = [](const platform::RgbImage& img, int ch) {
        double sum = 0;
        // Starting at ch and stepping by 3 stays in one channel: ch = 1 reads bytes 1, 4, 7.
        for (size_t i = size_t(ch); i < img.rgb.size(); i += 3) sum += img.rgb[i];
        return sum / (img.rgb.size() / 3);
    };
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(mean(small, ch), mean(largest, ch), 1.0) << ch;
}
