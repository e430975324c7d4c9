// Each location drawn through the game's own code from 10 units down: six pictures with the
// sea bed, features and fish in them, each unlike the others.
#include "platform/gfx/Png.h"
#include "test_world_support.h"
#include "content/lib/world/World.h"

#include <cmath>
#include <cstdlib>

TEST(WorldPreview, SixPlacesUnderWater) {
    using namespace worldtest;
    testutil::TempDir out;
    content::world::WritePreviews(Root().str(), out.str());
    std::vector<platform::RgbImage> pictures;
    for (const content::world::LocationInfo& loc : content::world::Locations()) {
        SCOPED_TRACE(loc.name);
        platform::RgbImage img;
        std::string err;
        ASSERT_TRUE(platform::ReadPng(out.file(std::string(loc.code) + ".png"), img, err)) << err;
        ASSERT_EQ(img.width, 640);
        ASSERT_EQ(img.height, 480);
        // Most of the picture is something drawn, not the bare water colour.
        int r = int(std::lround(loc.fog.r * 255)), g = int(std::lround(loc.fog.g * 255)), b = int(std::lround(loc.fog.b * 255));
        size_t drawn = 0;
        for (size_t i = 0; i < img.rgb.size(); i += 3)
            drawn += std::abs(img.rgb[i] - r) + std::abs(img.rgb[i + 1] - g) + std::abs(img.rgb[i + 2] - b) > 30;
        EXPECT_GT(drawn, img.rgb.size() / 3 / 3);
        pictures.push_back(std::move(img));
    }
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            double diff = 0;
            for (size_t i = 0; i < pictures[a].rgb.size(); ++i) diff += std::abs(int(pictures[a].rgb[i]) - int(pictures[b].rgb[i]));
            EXPECT_GT(diff / double(pictures[a].rgb.size()), 15) << content::world::Locations()[a].name << " looks like "
                                                                 << content::world::Locations()[b].name;
        }
}
