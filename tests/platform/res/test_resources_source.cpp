// The authored resource text: what it compiles to, and faults named by file and line.
#include "platform/res/Resources.h"
#include "platform/res/Source.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace platform::res;

namespace {

// Compiles resource text held in memory or in a temporary folder and checks both the resulting
// bundle and the wording of the errors. Compile feeds one text to a SourceCompiler under the name
// x.txt, which is why the expected messages begin with that name and a line number. The folder
// test goes through CompileFolder instead, where the order of the files decides which of two
// clashing definitions is reported as the first.
bool Compile(const std::string& text, ResourceBundle& out, std::string& error) {
    SourceCompiler c(out);
    return c.AddText("x.txt", text, error);
}

} // namespace

TEST(ResourceSource, CompilesEveryKindOfBlock) {
    // The text starts with a UTF-8 byte order mark and mixes CRLF with LF line ends; neither may
    // leak into the first keyword or the values. Backslashes are doubled for C++, so the compiler
    // under test sees \t where \\t stands here.
    const char* text =
        "\xEF\xBB\xBF# a comment line\r\n"
        "strings\r\n"
        "  1 \"plain\"   # trailing comment\n"
        "  2 \"tab\\there\\nnew \\\"quoted\\\" back\\\\slash \\xE9 # not a comment\"\n"
        "  0x10 \"\"\n"
        "end\n"
        "\n"
        "bitmaps\n"
        "  130 data\\bitmaps\\Panel.bmp\n"
        "  131 \"Menu Data\\\\a b.bmp\"\n"
        "end\n"
        "dialog 114\n"
        "  style 0x80000040\n"
        "  rect 1 2 428 294\n"
        "  caption \"Main\"\n"
        "  font 8 \"MS Sans Serif\"\n"
        "  item Button 1053 \"Play\" 0x50010F00 75 8 276 32\n"
        "  item Static -1 \"\" 0x50020000 7 7 120 27 0x200\n"
        "end\n"
        "custom Info 133\n"
        "  logfont face \"Arial\" height -18 weight 700 italic 1 pitchandfamily 34\n"
        "  u16 0xBEEF\n"
        "  u8 1 2\n"
        "  i32 -2\n"
        "  chars 4 \"ab\"\n"
        "end\n";
    ResourceBundle b;
    std::string error;
    ASSERT_TRUE(Compile(text, b, error)) << error;

    std::string s;
    ASSERT_TRUE(b.LoadString(2, s));
    // Inside quotes a # is ordinary text, while the one after "plain" starts a comment. \xE9
    // becomes a single byte.
    EXPECT_EQ(s, "tab\there\nnew \"quoted\" back\\slash \xE9 # not a comment");
    // The id was written as 0x10: numbers may be hexadecimal.
    ASSERT_TRUE(b.LoadString(16, s));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(b.LoadString(1, s));
    EXPECT_EQ(s, "plain");
    EXPECT_EQ(b.BitmapFile(130), "data\\bitmaps\\Panel.bmp");
    // A quoted path goes through the escapes, so its backslash is doubled in the text, while the
    // bare path of 130 is taken as it stands. The blank in the name is what calls for the quotes.
    EXPECT_EQ(b.BitmapFile(131), "Menu Data\\a b.bmp");

    const DialogTemplate* t = b.FindDialog(114);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, 0x80000040u);
    EXPECT_EQ((std::vector<int>{t->x, t->y, t->cx, t->cy}), (std::vector<int>{1, 2, 428, 294}));
    EXPECT_EQ(t->caption, "Main");
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->fontPointSize, 8);
    ASSERT_EQ(t->items.size(), 2u);
    EXPECT_EQ(t->items[0].className, "Button");
    EXPECT_EQ(t->items[0].text, "Play");
    EXPECT_EQ(t->items[0].id, 1053);
    EXPECT_EQ(t->items[0].style, 0x50010F00u);
    // The last number of an item line may be left out and then counts as 0; the second item gives
    // 0x200.
    EXPECT_EQ(t->items[0].exStyle, 0u);
    EXPECT_EQ(t->items[1].id, -1);
    EXPECT_EQ(t->items[1].exStyle, 0x200u);

    const std::vector<uint8_t>* info = b.FindCustom("Info", 133);
    ASSERT_NE(info, nullptr);
    // The bytes follow the LOGFONT layout and not the order of the words in the text, where the
    // face comes first. Numbers are stored low byte first: 700 is 0x2BC, hence BC 02.
    std::vector<uint8_t> want = {
        0xEE, 0xFF, 0xFF, 0xFF, // height -18
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // width, escapement, orientation
        0xBC, 0x02, 0, 0,       // weight 700
        1, 0, 0, 0, 0, 0, 0, 34, // italic, underline, strikeout, charset, out, clip, quality, pitch
        'A', 'r', 'i', 'a', 'l',
    };
    // Up to here there are 28 bytes and the 5 letters of the name; 27 zeros fill the face field
    // and bring the record to 60.
    want.resize(60, 0);
    // The values after the record follow one another without padding: 0xBEEF as EF BE, the bytes 1
    // and 2, -2 as FE FF FF FF, and "ab" filled with zeros to 4 bytes.
    for (int v : {0xEF, 0xBE, 1, 2, 0xFE, 0xFF, 0xFF, 0xFF, int('a'), int('b'), 0, 0}) want.push_back(static_cast<uint8_t>(v));
    EXPECT_EQ(*info, want);
}

TEST(ResourceSource, FaultsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* where;
        const char* message;
    };
    // The expected line is part of each case. A block that is never closed is reported at its
    // opening line, whereas a missing rect, font or data is noticed only at end and reported
    // there. For a repeated definition the message also names the first place.
    const Case cases[] = {
        {"strings\n1 \"a\"\n1 \"b\"\nend\n", "x.txt:3:", "defined twice (first at x.txt:2)"},
        {"strings\n1 \"open\nend\n", "x.txt:2:", "not closed"},
        {"strings\n1 \"bad \\q\"\nend\n", "x.txt:2:", "unknown escape"},
        {"strings\n1 \"\\x4\"\nend\n", "x.txt:2:", "two hexadecimal digits"},
        {"strings\n1 \"\\x00\"\nend\n", "x.txt:2:", "\\x00"},
        {"strings\n1 \"caf\xC3\xA9\"\nend\n", "x.txt:2:", "non-ASCII"},
        {"strings\n1 \"a\tb\"\nend\n", "x.txt:2:", "control character"},
        {"strings\n70000 \"a\"\nend\n", "x.txt:2:", "out of range"},
        {"strings\n12x \"a\"\nend\n", "x.txt:2:", "bad number"},
        {"strings\n1 \"a\" \"b\"\nend\n", "x.txt:2:", "expected: ID \"text\""},
        {"strings\n1 plain\nend\n", "x.txt:2:", "in double quotes"},
        {"strings\n1 \"a\"\n", "x.txt:1:", "not closed with end"},
        {"\n\nstring\n", "x.txt:3:", "expected a block"},
        {"bitmaps\n130 data/x.bmp\nend\n", "x.txt:2:", "backslashes"},
        {"bitmaps\n130 \\x.bmp\nend\n", "x.txt:2:", "relative to the game root"},
        {"bitmaps\n0 x.bmp\nend\n", "x.txt:2:", "out of range"},
        {"bitmaps\n5 a.bmp\n5 b.bmp\nend\n", "x.txt:3:", "bitmap 5 is defined twice"},
        {"dialog 1\nfont 8 \"F\"\nend\n", "x.txt:3:", "no rect line"},
        {"dialog 1\nrect 0 0 1 1\nend\n", "x.txt:3:", "no font line"},
        {"dialog 1\nrect 0 0 1 1\nfont 8 \"F\"\nitem Button 1 \"a\" 0 1 2 3\nend\n", "x.txt:4:", "expected: item"},
        {"dialog 1\nrect 0 0 1 1\nfont 8 \"F\"\nitem Button 1 \"a\" -5 1 2 3 4\nend\n", "x.txt:4:", "style -5 is out of range"},
        {"dialog 1\nrect 0 0 1 1\nfont 8 \"F\"\nitem \"Button\" 1 \"a\" 0 1 2 3 4\nend\n", "x.txt:4:", "window class"},
        {"dialog 1\nrect 0 0 -1 1\nend\n", "x.txt:2:", "negative size"},
        {"dialog 1\ncolour 3\nend\n", "x.txt:2:", "expected style"},
        {"custom Info 1\nend\n", "x.txt:2:", "holds no data"},
        {"custom In-fo 1\nu8 1\nend\n", "x.txt:1:", "type name"},
        {"custom Info 1\nlogfont height -3\nend\n", "x.txt:2:", "needs a face"},
        {"custom Info 1\nlogfont face \"A\" size 3\nend\n", "x.txt:2:", "unknown logfont field 'size'"},
        {"custom Info 1\nlogfont face \"A\" weight 1 weight 2\nend\n", "x.txt:2:", "given twice"},
        {"custom Info 1\nlogfont face \"0123456789012345678901234567890123\"\nend\n", "x.txt:2:", "at most 31"},
        {"custom Info 1\nlogfont face \"A\" italic 256\nend\n", "x.txt:2:", "italic 256 is out of range"},
        {"custom Info 1\nu16 65536\nend\n", "x.txt:2:", "out of range"},
        {"custom Info 1\nchars 2 \"ab\"\nend\n", "x.txt:2:", "does not fit"},
        {"custom Info 1\nu8 1\nend\ncustom INFO 1\nu8 2\nend\n", "x.txt:6:", "defined twice (first at x.txt:1)"},
    };
    for (auto& c : cases) {
        // A new bundle for each case, so that definitions from one text cannot clash with those of
        // the next.
        ResourceBundle b;
        std::string error;
        EXPECT_FALSE(Compile(c.text, b, error)) << c.text;
        // Searching backwards from position 0 matches only at the start, so the place must open
        // the message.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ResourceSource, FolderCompilesAllTextFilesAndNamesTheFaultyOne) {
    testutil::TempDir dir;
    dir.write("strings.txt", "strings\n1 \"one\"\nend\n");
    dir.write("dialogs/0007.txt", "dialog 7\nrect 0 0 10 10\nfont 8 \"MS Sans Serif\"\nend\n");
    dir.write("README.md", "not resource text\n");
    ResourceBundle b;
    std::string error;
    std::vector<std::string> inputs;
    ASSERT_TRUE(CompileFolder(dir.str(), b, error, &inputs)) << error;
    // Subfolders are searched too, the list is in path order, and README.md is absent because only
    // .txt files are resource text.
    EXPECT_EQ(inputs, (std::vector<std::string>{dir.str() + "/dialogs/0007.txt", dir.str() + "/strings.txt"}));
    EXPECT_NE(b.FindDialog(7), nullptr);

    // A string defined again in another file: the message names both places, and the
    // output bundle is left as it was.
    dir.write("more.txt", "strings\n\n1 \"again\"\nend\n");
    EXPECT_FALSE(CompileFolder(dir.str(), b, error));
    EXPECT_EQ(error, dir.str() + "/strings.txt:2: string 1 is defined twice (first at " + dir.str() + "/more.txt:3)");
    // Dialog 7 comes from the earlier successful compile.
    EXPECT_NE(b.FindDialog(7), nullptr);

    // A folder that does not exist is a failure, not an empty bundle.
    EXPECT_FALSE(CompileFolder(dir.file("missing"), b, error));
}
