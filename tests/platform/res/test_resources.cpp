// The resource bundle: the program's own resources, the byte layout and damaged bundles.
#include "platform/res/Resources.h"
#include "platform/res/BundleFormat.h"
#include "platform/res/FontMetrics.h"
#include "platform/res/Source.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace platform::res;

// Checks the resource bundle from two sides. The embedded bundle behind Resources() is held
// against fixed ids, texts, pixel rectangles and a fresh compile of the res folder; a small
// hand-built sample is serialized, reloaded, damaged and extended. The damage tests edit raw bytes
// and then call FixSize, where the length changed, before FixCrc, so that the loader gets past its
// outer checks to the one under test. PrintTo stays outside the unnamed namespace because
// GoogleTest finds it through the namespace of RECT.
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// A failed lookup leaves the text as it was, so a missing id shows up in a comparison as
// "<missing>" and not as an empty string, which can be a real entry.
std::string Str(UINT id) {
    std::string s = "<missing>";
    Resources().LoadString(id, s);
    return s;
}

// Reads low byte first: EE FF FF FF gives -18. The top byte is widened to uint32_t before the
// shift, because a byte of 0x80 or more would not fit a signed int there. The caller must make
// sure that at + 3 is inside the vector.
int32_t ReadI32(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24);
}

// The checksum covers only what follows the header, so writing it into the header does not change
// it. The buffer must hold a full header, or the size subtraction wraps around.
void FixCrc(std::vector<uint8_t>& b) {
    uint32_t crc = Crc32(b.data() + kBundleHeaderSize, b.size() - kBundleHeaderSize);
    for (int i = 0; i < 4; ++i) b[kBundleCrcOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
}
// Bytes 8 to 11 hold the length of the whole bundle, header included, low byte first.
void FixSize(std::vector<uint8_t>& b) {
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(b.size() >> (8 * i));
}

// The sample gathers edge values: ids added out of order, the highest 16-bit id, an empty string,
// negative numbers, a dialog without items and a custom resource without data. Several tests below
// depend on its exact content and on string 1 being stored first.
ResourceBundle SampleBundle() {
    ResourceBundle b;
    b.AddString(1, "one");
    b.AddString(65535, "");
    // The count of 18 takes in the literal's closing NUL after its 17 characters, so this string
    // ends in a zero byte and has to be stored by length.
    b.AddString(7, std::string("tab\there\nquote\" \xE9", 18));
    DialogTemplate t;
    t.id = 300;
    t.style = 0x80000040;
    t.exStyle = 0x200;
    t.x = -3;
    t.cx = 428;
    t.cy = 294;
    t.caption = "Caption";
    t.fontFace = "MS Sans Serif";
    t.fontPointSize = 8;
    t.items.push_back({"Button", "&OK", 0x50010000, 0, 1, 2, 3, 4, 1});
    t.items.push_back({"Static", "", 0x50020000, 0x20, 5, 6, 7, 8, -1});
    b.AddDialog(t);
    DialogTemplate empty;
    empty.id = 301;
    b.AddDialog(empty);
    b.AddBitmap(130, "data\\bitmaps\\x.bmp");
    b.AddCustom("Info", 133, {1, 2, 3, 0, 255});
    b.AddCustom("RAW", 5, {});
    return b;
}

} // namespace

// ---- the program's own bundle ----

TEST(Resources, StringTableHoldsTheGameTexts) {
    const std::pair<UINT, const char*> cases[] = {
        {57344, "Marrowfin"},
        {129, "Paused"},
        {130, "N"},
        {137, "NW"},
        {50, "Loading..."},
        {52, "Are you sure you want to delete %s"},
        {202, "terrain\\Cali_level"},
        {207, "terrain\\aus_level"},
        {250, "Catalina Island"},
        {255, "Great Barrier Reef"},
        {403, "Good shot - now move it!"},
        {703, "Move it next time!"},
        {902, "Shallow Water Blackout! Start over!"},
        {1000, "Start %s Dive"},
        {1084, "Continue %s Dive"},
        {1001, "ESCAPE"},
        {1057, "SPACE"},
        {1071, "NUMPAD7 "}, // the keypad digits keep their trailing blank
        {1082, "NUMPAD0 "},
        {1156, "NUMPADENTER"},
        {1223, "SLEEP"},
        {2008, "Green Rimmed"},
        {2106, "Purple/Blue"},
        {2307, "Yellow"},
    };
    for (auto& [id, text] : cases) EXPECT_EQ(Str(id), text) << "string " << id;
}

TEST(Resources, MissingIdsAreReportedNotInvented) {
    std::string out = "kept";
    EXPECT_FALSE(Resources().LoadString(99999, out));
    // The text passed in must survive a failed lookup; Str relies on this.
    EXPECT_EQ(out, "kept");
    // The equipment lists and the key names end at the first missing id.
    for (UINT id : {2009u, 2108u, 2208u, 2308u, 1084u + 1, 1224u, 1089u})
        EXPECT_FALSE(Resources().LoadString(id, out)) << id;
    EXPECT_EQ(Resources().FindDialog(112), nullptr);
    EXPECT_EQ(Resources().BitmapFile(134), "");
    EXPECT_EQ(Resources().BitmapFile(2025), "");
    EXPECT_EQ(Resources().FindCustom("Info", 134), nullptr);
    EXPECT_EQ(Resources().FindCustom("Other", 133), nullptr);
}

TEST(Resources, EmbeddedBundleIsTheCompiledResFolder) {
    ResourceBundle fromSource;
    std::string error;
    ASSERT_TRUE(CompileFolder(std::string(MF_SOURCE_DIR) + "/res", fromSource, error)) << error;
    // Comparing the serialized bytes covers every kind of resource at once, so an edit in the res
    // folder that has not been embedded again fails here.
    EXPECT_EQ(fromSource.Serialize(), Resources().Serialize());
}

TEST(Resources, MenuTemplatesListTheirControlsInWindowOrder) {
    const DialogTemplate* main = Resources().FindDialog(114);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->fontFace, "MS Sans Serif");
    EXPECT_EQ(main->fontPointSize, 8);
    EXPECT_EQ(main->cx, 428);
    EXPECT_EQ(main->cy, 294);
    std::vector<std::string> texts;
    for (auto& it : main->items) texts.push_back(it.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Play Intro", "High Scores", "Options", "Diver Handbook", "Quit",
                                               "Credits"}));
    const DialogItem& play = main->items[0];
    EXPECT_EQ(play.className, "Button");
    EXPECT_EQ(play.id, 1053);
    EXPECT_EQ(play.style, 0x50010F00u);
    EXPECT_EQ((std::vector<int>{play.x, play.y, play.cx, play.cy}), (std::vector<int>{75, 8, 276, 32}));

    const DialogTemplate* keys = Resources().FindDialog(111);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->cx, 426);
    EXPECT_EQ(keys->cy, 295);

    const DialogTemplate* select = Resources().FindDialog(121);
    ASSERT_NE(select, nullptr);
    // An ASSERT, because the lines below index items up to 10 and would read past a shorter list.
    ASSERT_EQ(select->items.size(), 14u);
    EXPECT_EQ(select->items[0].text, "3-D:");
    EXPECT_EQ(select->items[9].className, "ComboBox");
    EXPECT_EQ(select->items[9].style, 0x50210103u);
    EXPECT_EQ(select->items[10].id, -1);
    EXPECT_EQ(select->items[10].text, "Select Diver");

    // Every menu screen has a template.
    std::set<int> ids;
    // The set must match exactly: adding or removing a dialog template means changing this list as
    // well.
    for (auto& [id, t] : Resources().Dialogs()) ids.insert(id);
    EXPECT_EQ(ids, (std::set<int>{103, 105, 107, 109, 110, 111, 113, 114, 115, 116, 117, 118, 119, 121, 123}));
}

TEST(Resources, DialogUnitsBecomePixelsWithTheTemplateFont) {
    // The 8-point dialog face is matched to its metric twin, which has the classic 6 x 13 units.
    FontFile file;
    // The pixel numbers below hold only for this face, so the test needs a machine where the
    // lookup finds it.
    ASSERT_TRUE(FindFontFile("MS Sans Serif", 400, false, file));
    EXPECT_EQ(file.family, "Liberation Sans") << file.path;
    FontMetrics m;
    ASSERT_TRUE(MeasureFont("MS Sans Serif", PointsToPixels(8), 400, false, m));
    // At 96 dots per inch, 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
    EXPECT_EQ(PointsToPixels(8), 11);
    EXPECT_EQ(m.averageCharWidth, 6);
    EXPECT_EQ(m.height, 13);

    const DialogTemplate* main = Resources().FindDialog(114);
    ASSERT_NE(main, nullptr);
    // A horizontal dialog unit is a quarter of the average character width and a vertical one an
    // eighth of the height. The template's 428 x 294 units thus become 428 * 6 / 4 = 642 and 294 *
    // 13 / 8 = 477.75, rounded to 478.
    SIZE base = DialogBaseUnits(*main);
    EXPECT_EQ(base.cx, 6);
    EXPECT_EQ(base.cy, 13);
    // The whole template: about the 640 x 480 screen.
    EXPECT_EQ(DialogUnitsToPixels(*main, 0, 0, main->cx, main->cy), (RECT{0, 0, 642, 478}));
    const DialogItem& play = main->items[0];
    // Halves round up: the left edge is 75 * 6 / 4 = 112.5, giving 113. The top is 8 * 13 / 8 = 13
    // and the bottom 40 * 13 / 8 = 65.
    EXPECT_EQ(DialogUnitsToPixels(*main, play.x, play.y, play.cx, play.cy), (RECT{113, 13, 527, 65}));
    const DialogItem& quit = main->items[5];
    EXPECT_EQ(DialogUnitsToPixels(*main, quit.x, quit.y, quit.cx, quit.cy), (RECT{113, 413, 527, 465}));

    const DialogTemplate* list = Resources().FindDialog(105);
    ASSERT_NE(list, nullptr);
    const DialogItem& box = list->items[0];
    EXPECT_EQ(box.className, "ListBox");
    EXPECT_EQ(DialogUnitsToPixels(*list, box.x, box.y, box.cx, box.cy), (RECT{11, 11, 377, 466}));
    // The rightmost controls of the widest screens stay on the screen.
    for (auto& [id, t] : Resources().Dialogs())
        for (auto& it : t.items) {
            RECT r = DialogUnitsToPixels(t, it.x, it.y, it.cx, it.cy);
            // The limit is 642 and not 640 because the main template itself comes out 642 pixels
            // wide.
            EXPECT_LE(r.right, 642) << "dialog " << id << " item " << it.id;
            EXPECT_LE(r.bottom, 480) << "dialog " << id << " item " << it.id;
        }
}

TEST(Resources, PierFontRecordsAreFiveLogfonts) {
    const std::vector<uint8_t>* info = Resources().FindCustom("Info", 133);
    ASSERT_NE(info, nullptr);
    // Type names are matched without regard to case, and both spellings must lead to the same
    // stored data, not merely to equal bytes.
    EXPECT_EQ(Resources().FindCustom("INFO", 133), info);
    // A record is 60 bytes: five 32-bit numbers, eight single bytes and a face name of 32 bytes.
    ASSERT_EQ(info->size(), 5u * 60);
    for (int k = 0; k < 5; ++k) {
        size_t at = 60u * k;
        // In a LOGFONT a negative height asks for a character height, a positive one for a cell
        // height.
        EXPECT_LT(ReadI32(*info, at), 0) << "record " << k << ": height";
        // The weight is the fifth number, after height, width, escapement and orientation, hence
        // offset 16.
        int weight = ReadI32(*info, at + 16);
        EXPECT_TRUE(weight == 400 || weight == 700) << "record " << k;
        // The name starts after the five numbers and eight bytes: 5 * 4 + 8 = 28.
        const char* face = reinterpret_cast<const char*>(info->data() + at + 28);
        // The search stops at the field's 32 bytes, so a length below 32 proves that the name has
        // its terminator inside the field.
        size_t len = strnlen(face, 32);
        EXPECT_GT(len, 0u);
        EXPECT_LT(len, 32u);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->data() + 28)), "Arial");
}

TEST(Resources, BitmapsNameTheirImageFiles) {
    EXPECT_EQ(Resources().BitmapFile(13003), "MenuData\\bitmaps\\Background.bmp");
    EXPECT_EQ(Resources().BitmapFile(130), "data\\bitmaps\\DivePanel.bmp");
    for (int id : {130, 131, 132, 133, 137, 138, 139, 140, 141, 142, 143, 144, 145, 147, 180, 13003, 13056, 13057, 13058,
                   13060, 13081, 13083, 13084, 13085})
        EXPECT_NE(Resources().BitmapFile(id), "") << id;
    // The run ends at 2024; the test for missing ids expects 2025 to be absent.
    for (int id = 2001; id <= 2024; ++id) EXPECT_NE(Resources().BitmapFile(id), "") << id;
    // One file per id, all of them bitmap files in the game's own folders.
    std::set<std::string> files;
    for (auto& [id, file] : Resources().Bitmaps()) {
        // insert reports false in second when the name is already in the set, which is how two ids
        // sharing one file are caught.
        EXPECT_TRUE(files.insert(file).second) << file;
        EXPECT_EQ(file.substr(file.size() - 4), ".bmp") << file;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_TRUE(file.rfind("MenuData\\bitmaps\\", 0) == 0 || file.rfind("data\\bitmaps\\", 0) == 0) << file;
    }
}

// ---- the byte layout ----

TEST(ResourceBundle, SerializeRoundTripKeepsEveryField) {
    ResourceBundle a = SampleBundle();
    std::vector<uint8_t> bytes = a.Serialize();
    ResourceBundle b;
    std::string error;
    ASSERT_TRUE(b.LoadBytes(bytes, error)) << error;
    // Strings, bitmaps and custom data are compared as whole containers; the dialogs are checked
    // field by field below.
    EXPECT_EQ(b.Strings(), a.Strings());
    EXPECT_EQ(b.Bitmaps(), a.Bitmaps());
    EXPECT_EQ(b.Customs(), a.Customs());
    ASSERT_EQ(b.Dialogs().size(), 2u);
    const DialogTemplate* t = b.FindDialog(300);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, 0x80000040u);
    EXPECT_EQ(t->exStyle, 0x200u);
    EXPECT_EQ(t->x, -3);
    EXPECT_EQ(t->caption, "Caption");
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    ASSERT_EQ(t->items.size(), 2u);
    EXPECT_EQ(t->items[1].className, "Static");
    EXPECT_EQ(t->items[1].exStyle, 0x20u);
    EXPECT_EQ(t->items[1].id, -1);
    EXPECT_EQ((std::vector<int>{t->items[1].x, t->items[1].y, t->items[1].cx, t->items[1].cy}),
              (std::vector<int>{5, 6, 7, 8}));
    // Writing the loaded bundle again must give the same bytes. A field that is stored but lost on
    // loading fails here even if no line above names it.
    EXPECT_EQ(b.Serialize(), bytes);

    testutil::TempDir dir;
    // The string is built from a pair of iterators so that zero bytes in the bundle do not cut it
    // short.
    dir.write("b.mfrb", std::string(bytes.begin(), bytes.end()));
    ResourceBundle c;
    ASSERT_TRUE(c.LoadFile(dir.file("b.mfrb"), error)) << error;
    EXPECT_EQ(c.Serialize(), bytes);
    EXPECT_FALSE(c.LoadFile(dir.file("none.mfrb"), error));
    EXPECT_NE(error.find("none.mfrb"), std::string::npos) << error;
}

TEST(ResourceBundle, DamagedBundlesAreRefusedAndKeepTheOldContent) {
    const std::vector<uint8_t> good = SampleBundle().Serialize();
    // Overwrites bytes in a copy of the good bundle without changing its length, so the patch must
    // fit. With fixCrc false the old checksum stays, which is what the flipped-byte case needs.
    auto patched = [&](size_t at, std::vector<uint8_t> with, bool fixCrc = true) {
        std::vector<uint8_t> b = good;
        std::copy(with.begin(), with.end(), b.begin() + at);
        if (fixCrc) FixCrc(b);
        return b;
    };
    // Offsets in the sample: header 16, "STRS" tag at 16, its length at 20, count at 24,
    // first string id at 28 and its length at 32.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // One byte more than the header states. The checksum is stale too, yet the size message is
    // expected, so the loader has to compare sizes first.
    std::vector<uint8_t> grown = good;
    grown.push_back(0);
    // Here size and checksum agree with the extra byte, so the loader reaches it and finds too
    // little for the 8 bytes of a section header.
    std::vector<uint8_t> longer = grown;
    FixSize(longer);
    FixCrc(longer);
    std::vector<uint8_t> dupe = good;
    // The second string's id (7) becomes 1, the first one's.
    {
        ResourceBundle twice;
        twice.AddString(1, "a");
        twice.AddString(2, "b");
        dupe = twice.Serialize();
        // The first entry takes 4 bytes of id, 4 of length and 1 of text from offset 28, so the
        // second id starts at 37. Changing its low byte from 2 to 1 makes the two ids equal.
        dupe[28 + 4 + 4 + 1] = 1; // id of the second entry: after id, length, "a"
        FixCrc(dupe);
    }
    // The message fragment matters as much as the refusal: it shows that the intended check fired
    // and not an earlier one.
    const Case cases[] = {
        {"empty", {}, "signature"},
        {"other file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "signature"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 10), "header"},
        {"newer version", patched(4, {2, 0, 0, 0}), "version 2"},
        {"one byte flipped", patched(40, {static_cast<uint8_t>(good[40] ^ 0x10)}, false), "checksum"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 5), "header says"},
        {"byte added", grown, "header says"},
        {"section runs past the end", patched(20, {0xFF, 0xFF, 0, 0}), "past the end"},
        {"string runs past its section", patched(32, {0xFF, 0xFF, 0xFF, 0x7F}), "STRS is truncated"},
        {"huge count", patched(24, {0xFF, 0xFF, 0xFF, 0xFF}), "STRS is truncated"},
        {"trailing section header", longer, "section header is truncated"},
        {"duplicate id", dupe, "string 1 appears twice"},
    };
    for (auto& c : cases) {
        ResourceBundle b;
        // Content from before the load. A loader that cleared or filled the bundle before it had
        // checked everything would lose string 42 or change the count of 1.
        b.AddString(42, "before");
        std::string error;
        EXPECT_FALSE(b.LoadBytes(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        std::string s;
        EXPECT_TRUE(b.LoadString(42, s)) << c.what;
        EXPECT_EQ(b.Strings().size(), 1u) << c.what;
    }

    // Every prefix and every single-byte change with a matching checksum is refused or read,
    // never read out of bounds (the sanitizer build checks the latter).
    for (size_t n = 0; n < good.size(); ++n) {
        ResourceBundle b;
        std::string error;
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_FALSE(b.LoadBytes(cut, error)) << n;
        // Shorter cuts have no room for a section header. From here on the size and checksum are
        // made to match, so the cut reaches the section parser.
        if (n >= kBundleHeaderSize + 8) {
            FixSize(cut);
            FixCrc(cut);
            // The result is not checked, since a cut that falls between two sections can leave a
            // well-formed bundle.
            b.LoadBytes(cut, error);
        }
    }
    for (size_t at = kBundleHeaderSize; at < good.size(); ++at) {
        std::vector<uint8_t> b = good;
        // XOR with a nonzero value changes the byte whatever it was, so no round tests the
        // undamaged bundle.
        b[at] ^= 0xA5;
        FixCrc(b);
        ResourceBundle r;
        std::string error;
        // A change inside a text, for instance, still gives a readable bundle. Whatever was
        // accepted must then survive being written and loaded again.
        if (r.LoadBytes(b, error)) {
            ResourceBundle again;
            EXPECT_TRUE(again.LoadBytes(r.Serialize(), error)) << at << ": " << error;
        }
    }
}

TEST(ResourceBundle, UnknownSectionsAreSkippedKnownOnesNotRepeated) {
    std::vector<uint8_t> good = SampleBundle().Serialize();
    std::vector<uint8_t> extra = good;
    // A four-byte tag, the length 3 with its low byte first, then three bytes of data.
    const uint8_t section[] = {'N', 'E', 'W', '!', 3, 0, 0, 0, 9, 9, 9};
    extra.insert(extra.end(), section, section + sizeof section);
    FixSize(extra);
    FixCrc(extra);
    ResourceBundle b;
    std::string error;
    ASSERT_TRUE(b.LoadBytes(extra, error)) << error;
    // The unknown section is dropped on loading, not carried along, so writing gives the bytes
    // without it.
    EXPECT_EQ(b.Serialize(), good);

    // The string section again after the others.
    std::vector<uint8_t> twice = good;
    // The stored length leaves out the tag and the length field themselves, so the copy below
    // takes 8 bytes more.
    uint32_t strsLength = static_cast<uint32_t>(ReadI32(good, 20));
    twice.insert(twice.end(), good.begin() + 16, good.begin() + 16 + 8 + strsLength);
    FixSize(twice);
    FixCrc(twice);
    EXPECT_FALSE(b.LoadBytes(twice, error));
    EXPECT_NE(error.find("repeated or out of order"), std::string::npos) << error;
}

TEST(ResourceBundle, LookupsOnAHandBuiltBundle) {
    ResourceBundle b = SampleBundle();
    std::string s;
    // An empty string is a real entry: the return value, not the text, tells it from a missing
    // one.
    EXPECT_TRUE(b.LoadString(65535, s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(b.LoadString(2, s));
    ASSERT_NE(b.FindCustom("info", 133), nullptr);
    EXPECT_EQ(b.FindCustom("info", 133)->size(), 5u);
    EXPECT_EQ(b.BitmapFile(130), "data\\bitmaps\\x.bmp");
    // One lookup for each of the four kinds follows, so a kind that Clear forgets is noticed.
    b.Clear();
    EXPECT_FALSE(b.LoadString(1, s));
    EXPECT_EQ(b.FindDialog(300), nullptr);
    EXPECT_EQ(b.BitmapFile(130), "");
    EXPECT_EQ(b.FindCustom("Info", 133), nullptr);
}
