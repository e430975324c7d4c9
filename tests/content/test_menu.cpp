// The menus' generated files, read back the way the screens read them.
#include "content/lib/menu/MenuArt.h"
#include "device/ImageFiles.h"
#include "device/Surface.h"
#include "menu/MenuSettings.h"
#include "platform/gfx/Bmp.h"
#include "platform/res/Resources.h"
#include "test_world_support.h"

#include <algorithm>
#include <set>

namespace {

using namespace worldtest;

// The shared world root with the menu's files added.
const testutil::TempDir& MenuRoot() {
    static const testutil::TempDir* dir = [] {
        const testutil::TempDir* d = &Root();
        content::Output out(d->str());
        content::RunGenerators(out, 1, {"menu"});
        return d;
    }();
    return *dir;
}

std::string String(UINT id) {
    std::string s;
    EXPECT_TRUE(platform::res::Resources().LoadString(id, s)) << id;
    return s;
}

} // namespace

TEST(MenuContent, EveryMenuBitmapOfTheResourcesLoadsAtItsSize) {
    Game game(MenuRoot().path());
    int found = 0;
    for (const auto& [id, file] : platform::res::Resources().Bitmaps()) {
        if (Lower(file).rfind("menudata\\", 0) != 0) continue;
        SCOPED_TRACE(id);
        ++found;
        CSurface s;
        ASSERT_NO_THROW(s.LoadBitmap(id, 1)) << file;
        const bool pointer = id >= 2001 && id <= 2024;
        const bool screen = id == 13003 || (id >= 13056 && id <= 13058) || id == 13060 || id == 13081;
        if (pointer) {
            EXPECT_EQ(s.GetSize().cx, content::menu::kPointerSize);
            EXPECT_EQ(s.GetSize().cy, content::menu::kPointerSize);
        }
        if (screen) {
            EXPECT_EQ(s.GetSize().cx, 640);
            EXPECT_EQ(s.GetSize().cy, 480);
        }
        if (pointer || id == 148) {
            platform::Image565 img;
            std::string err;
            ASSERT_TRUE(platform::bmp::ReadFile(platform::fs::HostPath(file), img, err)) << err;
            const uint16_t key = platform::Pack565(255, 0, 255);
            const size_t keyed = size_t(std::count(img.pixels.begin(), img.pixels.end(), key));
            EXPECT_GT(keyed, img.pixels.size() / 4) << "the screen shows round the picture";
            EXPECT_LT(keyed + 30, img.pixels.size()) << "hardly anything drawn";
        }
    }
    EXPECT_EQ(found, 15 + 24);
}

TEST(MenuContent, PointerFramesMoveAndKeepTheHotSpotOnTheFish) {
    std::set<std::vector<uint8_t>> distinct;
    for (int n = 0; n < content::menu::kPointerFrames; ++n) {
        platform::RgbImage img = content::menu::PointerFrame(n).ToImage();
        distinct.insert(img.rgb);
        // The nose sits at the top-left corner, where the pointer points.
        const uint8_t* p = &img.rgb[(size_t(2) * size_t(img.width) + 2) * 3];
        EXPECT_FALSE(p[0] == 255 && p[1] == 0 && p[2] == 255) << n;
    }
    EXPECT_GT(distinct.size(), 12u) << "the pointer hardly moves";
}

TEST(MenuContent, SettingsFileGivesTheDefaultAndTheScreensFonts) {
    Game game(MenuRoot().path());
    std::string bytes = testutil::readFile(platform::fs::HostPath("menuData\\Global.nfo"));
    menuSettings s;
    ASSERT_EQ(ParseMenuSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), s), MenuSettingsResult::ok);
    auto has = [&](int32_t key) {
        return std::any_of(s.fonts.begin(), s.fonts.end(), [&](const menuSettings::font& f) { return f.nKey == key; });
    };
    EXPECT_TRUE(has(-1));
    EXPECT_TRUE(has(int32_t((113u << 16) | 1056))) << "location buttons";
    EXPECT_TRUE(has(int32_t((113u << 16) | 1071))) << "location texts";
    for (const auto& f : s.fonts) {
        EXPECT_LT(f.lf.lfHeight, 0) << f.nKey;
        EXPECT_STRNE(f.lf.lfFaceName, "") << f.nKey;
    }
}

TEST(MenuContent, LocationsFileNamesEachPlaceWithTextAndABackground) {
    Game game(MenuRoot().path());
    CFileParser p("menuData\\locations.txt");
    ASSERT_TRUE(p.IsOpen()) << p.Error();
    EXPECT_FALSE(p.ReadValue().empty()) << "the title";
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p.ReadSection(), String(UINT(250 + k)));
        EXPECT_GT(p.ReadValue().size(), 40u) << "a description";
        const std::string picture = p.ReadValue();
        const int id = RegisterImageFile(picture);
        ASSERT_FALSE(GetImageFileName(id, 1).empty()) << picture << " is not found";
        CSurface s;
        ASSERT_NO_THROW(s.LoadBitmap(id, 1)) << picture;
        EXPECT_EQ(s.GetSize().cx, 640);
        EXPECT_EQ(s.GetSize().cy, 480);
    }
    EXPECT_EQ(p.ReadSection(), "");
}

TEST(MenuContent, SameSeedSameFiles) {
    testutil::TempDir a, b;
    content::Output oa(a.str()), ob(b.str());
    content::RunGenerators(oa, 7, {"menu"});
    content::RunGenerators(ob, 7, {"menu"});
    ASSERT_EQ(oa.Written(), ob.Written());
    for (const std::string& name : oa.Written())
        EXPECT_EQ(testutil::readFile(oa.HostPath(name)), testutil::readFile(ob.HostPath(name))) << name;
}
