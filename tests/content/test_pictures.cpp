// The dive's and the pier's pictures as the game loads them: every bitmap id they use is there,
// loads through CSurface by its id, and has the size and the colour key its place needs.
#include "content/lib/pictures/Pictures.h"
#include "device/Surface.h"
#include "platform/gfx/Bmp.h"
#include "platform/res/Resources.h"
#include "test_world_support.h"

namespace {

using namespace worldtest;

struct PictureCase {
    int id;
    int width, height;
    bool keyed; // a magenta colour key around the picture
};

const PictureCase kPictures[] = {
    {133, 96, 16, false},
    {143, 640, 480, false},
};

// The generated file of a bitmap id, decoded as the game decodes it.
platform::Image565 Picture(int id) {
    std::string file = platform::res::Resources().BitmapFile(id);
    platform::Image565 img;
    std::string err;
    EXPECT_TRUE(platform::bmp::ReadFile(platform::fs::HostPath(file), img, err)) << id << " " << file << ": " << err;
    return img;
}

int Luma(uint16_t p) { return (platform::Red565(p) * 3 + platform::Green565(p) * 6 + platform::Blue565(p)) / 10; }

} // namespace

TEST(Pictures, EveryIdLoadsThroughTheGameAtItsSize) {
    Game game;
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.id);
        CSurface s;
        ASSERT_NO_THROW(s.LoadBitmap(c.id, 1));
        EXPECT_EQ(s.GetSize().cx, c.width);
        EXPECT_EQ(s.GetSize().cy, c.height);
        platform::Image565 img = Picture(c.id);
        ASSERT_EQ(img.width, c.width);
        const uint16_t key = platform::Pack565(255, 0, 255);
        size_t keyed = size_t(std::count(img.pixels.begin(), img.pixels.end(), key));
        if (c.keyed) {
            EXPECT_EQ(img.pixels.front(), key) << "the corner shows through";
            EXPECT_LT(keyed, img.pixels.size()) << "nothing drawn";
        } else {
            EXPECT_EQ(keyed, 0u) << "an opaque picture with holes of the key colour";
        }
    }
}

TEST(Pictures, LoadingCaptionBandIsDarkAndPlain) {
    Game game;
    platform::Image565 img = Picture(143);
    ASSERT_EQ(img.height, 480);
    // The caption (orange, from (64, 460) to (640, 480)) must read against what is under it.
    int lo = 255, hi = 0;
    for (int y = 456; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int l = Luma(img.pixels[size_t(y) * 640 + size_t(x)]);
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_LT(hi, 40);
    EXPECT_LE(hi - lo, 8);
    // Above it, a picture and not a flat fill.
    int top = Luma(img.pixels[size_t(20) * 640 + 320]), bed = Luma(img.pixels[size_t(440) * 640 + 320]);
    EXPECT_GT(top, bed + 60) << "light from above, dark toward the bed";
}
