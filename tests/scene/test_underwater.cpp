// The generated underwater scene through the render engine: terrain, fish and water in fog.
#include "golden/GoldenImage.h"
#include "scene/UnderwaterScene.h"

#include <gtest/gtest.h>

TEST(UnderwaterScene, LooksLikeTheSeaFromBelow) {
    underwater::Scene scene(160, 120, 40, 64);
    ASSERT_EQ(scene.Frame(), D3D_OK);
    const std::vector<uint16_t>& px = scene.Color();
    EXPECT_TRUE(golden::Match("underwater_scene", px.data(), 160, 120, 160, 16, 160 * 120 / 50));
    std::string error;
    platform::WritePng(std::string(MF_BINARY_DIR) + "/underwater.png", platform::RgbFrom565(px.data(), 160, 120, 160), error);

    auto channels = [&](int x, int y) {
        uint16_t p = px[size_t(y) * 160 + x];
        return std::array<int, 3>{(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
    };
    // The top rows are water seen from below: blue above red.
    int blue = 0, sand = 0, orange = 0;
    for (int x = 0; x < 160; ++x) {
        auto c = channels(x, 2);
        blue += c[2] > c[0] + 40;
        auto g = channels(x, 117);
        sand += g[0] > g[2];
    }
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            auto c = channels(x, y);
            orange += c[0] > 180 && c[1] > 60 && c[1] < 180 && c[2] < 80;
        }
    EXPECT_GT(blue, 150);
    EXPECT_GT(sand, 100); // the sea bed along the bottom
    EXPECT_GT(orange, 50); // the fish's stripes
    // The frame drew terrain, fish and the underside of the water; the top side is culled.
    EXPECT_GT(scene.Device()->Stats().trianglesDrawn, 1000u);
}
