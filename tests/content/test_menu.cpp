// The menus' generated files, read back the way the screens read them.
#include "content/lib/menu/MenuArt.h"
#include "device/ImageFiles.h"
#include "device/Surface.h"
#include "menu/screens/DlgMainMenu.h"
#include "menu/screens/DlgVideo.h"
#include "platform/video/Video.h"
#include "menu/MenuSettings.h"
#include "platform/gfx/Bmp.h"
#include "platform/res/Resources.h"
#include "test_world_support.h"

#include <algorithm>
#include <set>

namespace {

using namespace worldtest;

// A copy of the shared world root with the menu's files added; the shared root itself stays
// as the world's generators left it.
const testutil::TempDir& MenuRoot() {
    // Both statics are set up on the first call only, and dir has to come first because the
    // initialiser of made fills it. Later tests get the same directory, so they must not change
    // its files.
    static const testutil::TempDir dir;
    static const bool made = [] {
        testutil::SharedContent("menu", dir.path(), [](const std::filesystem::path& d) {
            // The world goes in first, then the menu and clip generators add their files on top
            // with seed 1.
            MakeWorld(d);
            content::Output out(d.string());
            content::RunGenerators(out, 1, {"menu", "clips"});
        });
        return true;
    }();
    (void)made;
    return dir;
}

std::string String(UINT id) {
    std::string s;
    // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
    // value; a missing id is reported and the caller still gets a string.
    EXPECT_TRUE(platform::res::Resources().LoadString(id, s)) << id;
    return s;
}

} // namespace

TEST(MenuContent, EveryMenuBitmapOfTheResourcesLoadsAtItsSize) {
    Game game(MenuRoot().path());
    int found = 0;
    for (const auto& [id, file] : platform::res::Resources().Bitmaps()) {
        // rfind from position 0 can match only at the start, so this is a prefix test, made on the
        // lowercased path.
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
            // The limits below work on this count: over a quarter of the pixels must be the key
            // colour, and more than 30 must not be.
            const size_t keyed = size_t(std::count(img.pixels.begin(), img.pixels.end(), key));
            EXPECT_GT(keyed, img.pixels.size() / 4) << "the screen shows round the picture";
            EXPECT_LT(keyed + 30, img.pixels.size()) << "hardly anything drawn";
        }
    }
    // The 24 are the pointer ids 2001 to 2024, the 15 all other bitmaps under menudata. The total
    // also catches a filter that matches nothing, and must change when such a bitmap is added or
    // removed.
    EXPECT_EQ(found, 15 + 24);
}

TEST(MenuContent, PointerFramesMoveAndKeepTheHotSpotOnTheFish) {
    std::set<std::vector<uint8_t>> distinct;
    for (int n = 0; n < content::menu::kPointerFrames; ++n) {
        platform::RgbImage img = content::menu::PointerFrame(n).ToImage();
        // Frames with identical bytes collapse into one entry, so the size of the set is the
        // number of different pictures.
        distinct.insert(img.rgb);
        // The nose sits at the top-left corner, where the pointer points.
        const uint8_t* p = &img.rgb[(size_t(2) * size_t(img.width) + 2) * 3];
        // Looks at column 2, row 2: with a width of 32 that would be byte (2 * 32 + 2) * 3 = 198.
        // Key magenta there would leave the hot spot transparent.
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
    // A font key holds one number in the high 16 bits and another in the low 16: 113 * 65536 +
    // 1056 = 7406624.
    EXPECT_TRUE(has(int32_t((113u << 16) | 1056))) << "location buttons";
    EXPECT_TRUE(has(int32_t((113u << 16) | 1071))) << "location texts";
    for (const auto& f : s.fonts) {
        // In a LOGFONT a negative height asks for a character height, a positive one for a cell
        // height.
        EXPECT_LT(f.lf.lfHeight, 0) << f.nKey;
        EXPECT_STRNE(f.lf.lfFaceName, "") << f.nKey;
    }
}

TEST(MenuContent, LocationsFileNamesEachPlaceWithTextAndABackground) {
    Game game(MenuRoot().path());
    CFileParser p("menuData\\locations.txt");
    ASSERT_TRUE(p.IsOpen()) << p.Error();
    // The parser moves forward with each read, so the order of the calls must follow the file:
    // title, then for each place its section name, description and picture.
    EXPECT_FALSE(p.ReadValue().empty()) << "the title";
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Section k must be named exactly like string 250 + k, so the places run in order from 250
        // to 255.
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
    // An empty name means no section is left; a seventh place would fail here.
    EXPECT_EQ(p.ReadSection(), "");
}

TEST(MenuContent, EveryClipPlaysMovesAndHasCaptionsWithinIt) {
    Game game(MenuRoot().path());
    std::vector<std::string> clips = CDlgMainMenu::ReadMovieList(false);
    ASSERT_EQ(clips.size(), 2u);
    // Has to run before the credits clip is appended, while back() is still the second film of the
    // list.
    EXPECT_EQ(CDlgMainMenu::ReadMovieList(true), std::vector<std::string>{clips.back()});
    clips.push_back(CDlgMainMenu::kCreditsClip);
    for (const std::string& name : clips) {
        SCOPED_TRACE(name);
        platform::VideoClip clip;
        std::string err;
        ASSERT_TRUE(clip.OpenGameFile(name, &err)) << err;
        // Shown between bands tall enough for the captions' 20-pixel lines.
        EXPECT_GE(CDlgVideo::VideoRect(clip.Width(), clip.Height()).top, 48) << "no room for the captions";
        // A copy taken before Start, so the later samples have a first picture to differ from;
        // frames therefore starts at 1.
        const std::vector<uint16_t> first = clip.Frame().pixels;
        clip.Start();
        int frames = 1, changed = 0;
        std::vector<uint16_t> last = first;
        while (clip.Update()) {
            ++frames;
            if (frames % 15 == 0) {
                // Adds 1 when the picture differs from the sample 15 frames earlier; comparing
                // samples instead of neighbouring frames lets slow motion count.
                changed += clip.Frame().pixels != last;
                last = clip.Frame().pixels;
            }
        }
        const double seconds = frames / clip.FrameRate();
        EXPECT_GE(seconds, 3.0);
        // One unchanged sample is allowed: 90 frames give 6 samples, of which 5 must differ.
        EXPECT_GE(changed, frames / 15 - 1) << "the picture stands still";
        std::vector<CDlgVideo::textInfo> captions = CDlgVideo::ReadCaptions(name);
        ASSERT_FALSE(captions.empty());
        for (const auto& c : captions) {
            // A caption may run at most half a second past the end of the clip.
            EXPECT_LE(c.nStart + c.nDuration, seconds + 0.5) << c.strTop;
            EXPECT_FALSE(c.strTop.empty() && c.strBottom.empty());
        }
    }
    // The credits name what the game is built with.
    std::string credits;
    // The spaces keep the end of one text from running into the start of the next.
    for (const auto& c : CDlgVideo::ReadCaptions(CDlgMainMenu::kCreditsClip)) credits += c.strTop + " " + c.strBottom + " ";
    for (const char* lib : {"SDL2", "FreeType", "fontconfig", "FluidSynth", "FFmpeg", "zlib", "TimGM6mb", "Liberation", "DejaVu",
                            "GoogleTest", "Google Benchmark"})
        EXPECT_NE(credits.find(lib), std::string::npos) << lib;
}

TEST(MenuContent, SameSeedSameFiles) {
    testutil::TempDir a, b;
    content::Output oa(a.str()), ob(b.str());
    content::RunGenerators(oa, 7, {"menu"});
    content::RunGenerators(ob, 7, {"menu"});
    // Compares the lists of names, order included, before any contents; the loop can then take the
    // names from oa alone and still cover both runs.
    ASSERT_EQ(oa.Written(), ob.Written());
    for (const std::string& name : oa.Written())
        EXPECT_EQ(testutil::readFile(oa.HostPath(name)), testutil::readFile(ob.HostPath(name))) << name;
}
