// The dive's and the pier's pictures as the game loads them: every bitmap id the display, the
// level and the pier use is there, loads through CSurface by its id, has the size and colour
// key its place needs, keeps its text areas readable, and the texts the game writes there fit.
#include "content/lib/pictures/Panel.h"
#include "content/lib/pictures/Pictures.h"
#include "device/Surface.h"
#include "files/saved/GameRecords.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Gdi.h"
#include "platform/res/Resources.h"
#include "test_world_support.h"
#include "content/lib/world/Species.h"

#include <cstring>

namespace {

using namespace worldtest;
namespace pic = content::pictures;

struct PictureCase {
    int id;
    int width, height;
    int bits;   // bits a pixel of the file
    bool keyed; // a magenta colour key around the picture
};

const PictureCase kPictures[] = {
    {130, 639, 98, 24, false},   {131, 16, 16, 24, true},     {132, 16, 16, 24, true},    {133, 96, 16, 24, false},
    {137, 774, 98, 24, false},   {138, 378, 98, 24, false},   {139, 128, 98, 24, false},  {140, 128, 98, 24, false},
    {143, 640, 480, 24, false},  {145, 16, 16, 24, true},     {147, 640, 98, 24, false},  {13083, 128, 98, 24, false},
    {13084, 248, 199, 8, true},  {13085, 640, 25, 24, false},
};

std::string FileOf(int id) { return platform::fs::HostPath(platform::res::Resources().BitmapFile(id)); }

// The generated file of a bitmap id, decoded as the game decodes it.
platform::Image565 Picture(int id) {
    platform::Image565 img;
    std::string err;
    EXPECT_TRUE(platform::bmp::ReadFile(FileOf(id), img, err)) << id << ": " << err;
    return img;
}

uint16_t Px(const platform::Image565& img, int x, int y) { return img.pixels[size_t(y) * size_t(img.width) + size_t(x)]; }
int Luma(uint16_t p) { return (platform::Red565(p) * 3 + platform::Green565(p) * 6 + platform::Blue565(p)) / 10; }

// The darkest pixel of a rectangle.
int DarkestIn(const platform::Image565& img, int l, int t, int r, int b) {
    int lo = 255;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) lo = std::min(lo, Luma(Px(img, x, y)));
    return lo;
}

// A font of the "Info" records (the game's own font records), realised as the game does.
LOGFONTA InfoFont(int record) {
    const std::vector<uint8_t>* info = platform::res::Resources().FindCustom("Info", 133);
    EXPECT_TRUE(info && info->size() >= size_t(record + 1) * platform::gfx::kLogFontBytes);
    return platform::gfx::LogFontFromBytes(info->data() + size_t(record) * platform::gfx::kLogFontBytes);
}

// Text measured as the display measures it: a device context with the font selected.
SIZE Measure(const std::string& text, const LOGFONTA* lf) {
    CBitmap bm;
    bm.CreateBitmap(8, 8);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bm);
    CFont font;
    if (lf) {
        EXPECT_TRUE(font.CreateFontIndirect(lf));
        dc.SelectObject(&font);
    }
    return dc.GetTextExtent(text);
}

std::string String(UINT id) {
    std::string s;
    EXPECT_TRUE(platform::res::Resources().LoadString(id, s)) << id;
    return s;
}

} // namespace

TEST(Pictures, EveryIdLoadsThroughTheGameAtItsSize) {
    Game game;
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.id);
        CSurface s;
        ASSERT_NO_THROW(s.LoadBitmap(c.id, 1));
        EXPECT_EQ(s.GetSize().cx, c.width);
        EXPECT_EQ(s.GetSize().cy, c.height);
        std::string bytes = testutil::readFile(FileOf(c.id));
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(uint8_t(bytes[28]), c.bits);
        platform::Image565 img = Picture(c.id);
        ASSERT_EQ(img.width, c.width);
        const uint16_t key = platform::Pack565(255, 0, 255);
        size_t keyed = size_t(std::count(img.pixels.begin(), img.pixels.end(), key));
        if (c.keyed) {
            EXPECT_EQ(img.pixels.front(), key) << "the corner shows through";
            EXPECT_LT(keyed + 12, img.pixels.size()) << "hardly anything drawn";
        } else {
            EXPECT_EQ(keyed, 0u) << "an opaque picture with holes of the key colour";
        }
    }
}

TEST(Pictures, EveryDiveAndPierBitmapOfTheResourcesIsThere) {
    Game game;
    // Every bitmap id the resources give a file under data\ (the dive's, the level's and the
    // pier's), whether or not the table above knows its size.
    int found = 0;
    for (const auto& [id, file] : platform::res::Resources().Bitmaps()) {
        if (Lower(file).rfind("data\\", 0) != 0) continue;
        ++found;
        CSurface s;
        EXPECT_NO_THROW(s.LoadBitmap(id, 1)) << id << " " << file;
        EXPECT_GT(s.GetSize().cx, 0) << id;
        EXPECT_TRUE(std::any_of(std::begin(kPictures), std::end(kPictures), [&](const PictureCase& c) { return c.id == id; }))
            << id << " has no size to check";
    }
    EXPECT_EQ(found, int(std::size(kPictures)));
}

TEST(Pictures, LoadingCaptionBandIsDarkAndPlain) {
    Game game;
    platform::Image565 img = Picture(143);
    ASSERT_EQ(img.height, 480);
    // The caption (orange, from (64, 460) to (640, 480)) must read against what is under it.
    int lo = 255, hi = 0;
    for (int y = 456; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int l = Luma(Px(img, x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_LT(hi, 40);
    EXPECT_LE(hi - lo, 8);
    // Above it, a picture and not a flat fill.
    EXPECT_GT(Luma(Px(img, 320, 20)), Luma(Px(img, 320, 440)) + 60) << "light from above, dark toward the bed";
}

TEST(Pictures, PanelPiecesLineUpWithThePanel) {
    Game game;
    platform::Image565 panel = Picture(130), exertion = Picture(137), oxygen = Picture(138);
    platform::Image565 warnings[3] = {Picture(13083), Picture(139), Picture(140)};
    const int slotX[3] = {pic::kClockX, pic::kDepthX, pic::kCompassX};
    auto sameArea = [&](const platform::Image565& piece, int px, int panelX, int w) {
        int differ = 0;
        for (int y = 0; y < 98; ++y)
            for (int x = 0; x < w; ++x) differ += Px(piece, px + x, y) != Px(panel, panelX + x, y);
        return differ;
    };
    // A fresh panel shows no effort and a full tank: frame 0 of both strips, cut to the pixel.
    EXPECT_EQ(sameArea(exertion, 0, pic::kExertionX, pic::kExertionWidth), 0);
    EXPECT_EQ(sameArea(oxygen, 0, pic::kOxygenX, pic::kOxygenWidth), 0);
    // Every frame differs from the one before it, and only inside its own bar: the columns it
    // shares with a neighbouring gauge match the panel.
    for (int f = 1; f < 9; ++f) {
        SCOPED_TRACE(f);
        EXPECT_GT(sameArea(exertion, 86 * f, pic::kExertionX, pic::kExertionWidth), 100);
        EXPECT_GT(sameArea(oxygen, 42 * f, pic::kOxygenX, pic::kOxygenWidth), 50);
        EXPECT_EQ(sameArea(exertion, 86 * f, pic::kExertionX, 1), 0);
        EXPECT_EQ(sameArea(oxygen, 42 * f + 41, pic::kOxygenX + 41, 1), 0);
    }
    // Oxygen: a full tank is the brightest frame, an empty one the darkest.
    auto light = [&](int f) {
        long sum = 0;
        for (int y = 20; y < 92; ++y)
            for (int x = 8; x < 34; ++x) sum += Luma(Px(oxygen, 42 * f + x, y));
        return sum;
    };
    for (int f = 1; f < 9; ++f) EXPECT_LT(light(f), light(f - 1)) << f;
    // A warning is the same slot lit up: different, but the same at its edges.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(sameArea(warnings[k], 0, slotX[k], 128), 1000);
        EXPECT_EQ(sameArea(warnings[k], 0, slotX[k], 1), 0);
        EXPECT_EQ(sameArea(warnings[k], 127, slotX[k] + 127, 1), 0);
    }
}

TEST(Pictures, TextAreasAreLightAndTheTextsFit) {
    Game game;
    // Where the display writes dark text (0x202020, black on the pier), in each picture that
    // can be under it.
    struct Area {
        int id, offsetX; // the picture and where it sits in the panel
        pic::TextArea rect;
    };
    const Area areas[] = {
        {130, 0, pic::kClockText},       {130, 0, pic::kDepthText}, {130, 0, pic::kCompassText},
        {13083, pic::kClockX, pic::kClockText}, {139, pic::kDepthX, pic::kDepthText}, {140, pic::kCompassX, pic::kCompassText},
        {13085, 0, pic::kMessageText},   {147, 0, pic::kPierText},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.id);
        platform::Image565 img = Picture(a.id);
        // The middle of the rectangle, where centred text goes.
        int cx = (a.rect.left + a.rect.right) / 2 - a.offsetX, cy = (a.rect.top + a.rect.bottom) / 2;
        int hw = std::min(30, (a.rect.right - a.rect.left) / 2 - 2), hh = std::min(7, (a.rect.bottom - a.rect.top) / 2);
        EXPECT_GT(DarkestIn(img, cx - hw, cy - hh, cx + hw, cy + hh), 130);
    }

    // Five font records: the dive panel's (0) and the pier's four (1 to 4), each a font.
    const std::vector<uint8_t>* info = platform::res::Resources().FindCustom("Info", 133);
    ASSERT_TRUE(info);
    ASSERT_GE(info->size(), 5 * platform::gfx::kLogFontBytes);
    for (int r = 0; r < 5; ++r) {
        LOGFONTA lf = InfoFont(r);
        CFont f;
        EXPECT_TRUE(f.CreateFontIndirect(&lf)) << "record " << r;
    }

    // The dive panel's font: the widest clock, depth and compass texts in their rectangles.
    LOGFONTA panelFont = InfoFont(0);
    auto fits = [](SIZE s, const pic::TextArea& r) { return s.cx <= r.right - r.left && s.cy <= r.bottom - r.top; };
    for (const char* t : {"0:00", "9:59", "4:48"}) EXPECT_TRUE(fits(Measure(t, &panelFont), pic::kClockText)) << t;
    for (const char* t : {"0", "88", "62"}) EXPECT_TRUE(fits(Measure(t, &panelFont), pic::kDepthText)) << t;
    for (UINT id = 130; id <= 137; ++id) EXPECT_TRUE(fits(Measure(String(id), &panelFont), pic::kCompassText)) << id;
    for (UINT id : {129u, 900u, 901u, 902u}) EXPECT_LE(Measure(String(id), &panelFont).cx, 640) << id;

    // Weights as the game shows them: the widest digits, as many as the heaviest fish of a
    // species needs (its estimate reaches 1.1 times the weight).
    auto figures = [](double value) { return std::string(std::to_string(std::lround(value)).size(), '8'); };

    // The message line, in the default font: every event text, the dive start with the longest
    // location name, and each game fish in view with its estimate.
    std::vector<std::string> messages;
    for (UINT id : {401u, 402u, 403u, 404u, 405u, 700u, 701u, 702u, 703u, 800u, 801u, 802u, 803u}) messages.push_back(String(id));
    std::string longestPlace;
    for (UINT id = 250; id <= 255; ++id)
        if (String(id).size() > longestPlace.size()) longestPlace = String(id);
    char line[200];
    std::snprintf(line, sizeof line, String(1000).c_str(), longestPlace.c_str());
    messages.push_back(line);
    for (const content::world::FishSpecies& f : content::world::AllSpecies())
        if (f.kind == content::world::FishKind::Game)
            messages.push_back(std::string(f.design.display) + " - (" + figures(f.eco.maxWeight) + " - " +
                               figures(f.eco.maxWeight * 1.1) + ") lbs");
    for (const std::string& m : messages) EXPECT_LE(Measure(m, nullptr).cx, pic::kMessageText.right - pic::kMessageText.left) << m;

    // The pier: each species' name in font record 1 beside its widest weight line in record 2
    // ("750 LBS/ 340 KG", written right to left), on one line of the board.
    LOGFONTA nameFont = InfoFont(1), weightFont = InfoFont(2);
    for (const speciesInfo& row : g_species) {
        int maxWeight = 0;
        for (const content::world::FishSpecies& f : content::world::AllSpecies())
            if (f.kind == content::world::FishKind::Game && FindSpecies(f.design.display) == row.nRecordId)
                maxWeight = std::max(maxWeight, f.eco.maxWeight);
        if (maxWeight == 0) continue; // no fish of it in the sea
        int weight = Measure(figures(maxWeight), &weightFont).cx + Measure(" LBS/", &weightFont).cx +
                     Measure(" " + figures(maxWeight / 2.2), &weightFont).cx + Measure(" KG", &weightFont).cx;
        EXPECT_LE(Measure(row.szName, &nameFont).cx + weight, pic::kPierText.right - pic::kPierText.left) << row.szName;
    }
    EXPECT_LE(Measure("888", &weightFont).cy, pic::kPierText.bottom - pic::kPierText.top);
}
