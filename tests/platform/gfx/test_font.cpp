// Fonts: the description's byte layout, face matching with its sans fallback, the two height
// conventions, and the decoding of the game's text.
#include "platform/gfx/Font.h"
#include "platform/res/FontMetrics.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::gfx;

TEST(LogFont, SixtyBytesFieldByField) {
    LOGFONTA lf = MakeLogFont(-13, FW_BOLD, true, "Arial");
    lf.lfWidth = 7;
    lf.lfUnderline = 1;
    lf.lfCharSet = 0xEE;
    lf.lfPitchAndFamily = 0x22;
    uint8_t b[kLogFontBytes];
    LogFontToBytes(lf, b);
    EXPECT_EQ(b[0], 0xF3); // -13, little-endian
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[4], 7);
    EXPECT_EQ(b[16], 700 & 0xFF);
    EXPECT_EQ(b[17], 700 >> 8);
    EXPECT_EQ(b[20], 1);
    EXPECT_EQ(b[21], 1);
    EXPECT_EQ(b[23], 0xEE);
    EXPECT_EQ(b[27], 0x22);
    EXPECT_EQ(std::memcmp(b + 28, "Arial\0", 6), 0);
    LOGFONTA back = LogFontFromBytes(b);
    uint8_t again[kLogFontBytes];
    LogFontToBytes(back, again);
    EXPECT_EQ(std::memcmp(b, again, kLogFontBytes), 0);
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_STREQ(back.lfFaceName, "Arial");

    // A face name of 32 characters or more is cut to leave its terminator.
    LOGFONTA longName = MakeLogFont(10, 0, false, std::string(40, 'x'));
    EXPECT_EQ(std::strlen(longName.lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST(FontMatch, KnownFacesAliasesAndTheSansFallback) {
    struct Case {
        const char* face;
        const char* family; // expected, or null for "a sans fallback"
        bool fallback;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans", false},
        {"MS Sans Serif", "Liberation Sans", false},
        {"Tahoma", "Liberation Sans", false},
        {"MS Serif", "Liberation Serif", false},
        {"Fixedsys", "Liberation Mono", false},
        {"Times New Roman", "Liberation Serif", false},
        {"Courier New", "Liberation Mono", false},
        {"DejaVu Sans", "DejaVu Sans", false},
        {"No Such Face At All", nullptr, true},
        {"", nullptr, true},
    };
    for (const Case& c : cases) {
        FaceMatch m;
        std::string error;
        ASSERT_TRUE(MatchFace(c.face, FW_NORMAL, false, m, error)) << c.face << ": " << error;
        EXPECT_EQ(m.fallback, c.fallback) << c.face;
        if (c.family)
            EXPECT_EQ(m.family, c.family) << c.face;
        else
            EXPECT_TRUE(m.family == "Liberation Sans" || m.family == "DejaVu Sans") << m.family;
        EXPECT_FALSE(m.file.empty());
    }
    // Weight and italic choose the face's own bold and italic files.
    FaceMatch bold, italic;
    std::string error;
    ASSERT_TRUE(MatchFace("Arial", FW_BOLD, false, bold, error));
    ASSERT_TRUE(MatchFace("Arial", FW_NORMAL, true, italic, error));
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_TRUE(italic.italic);
    EXPECT_NE(bold.file, italic.file);
}

// A dialog is laid out with the font it is drawn in: measuring a face and drawing it pick the
// same file, whatever the name.
TEST(FontMatch, DialogLayoutAndDrawnTextPickTheSameFile) {
    const char* faces[] = {"MS Sans Serif", "System", "Arial", "Helvetica", "Times New Roman", "MS Serif",
                           "Courier New", "Fixedsys", "Tahoma", "DejaVu Serif", "No Such Face At All", ""};
    for (const char* face : faces)
        for (bool bold : {false, true}) {
            const int emPixels = platform::res::PointsToPixels(8);
            platform::res::FontMetrics measured;
            ASSERT_TRUE(platform::res::MeasureFont(face, emPixels, bold ? 700 : 400, false, measured)) << face;
            std::string error;
            auto drawn = Font::Create(MakeLogFont(-emPixels, bold ? FW_BOLD : FW_NORMAL, false, face), error);
            ASSERT_TRUE(drawn) << face << ": " << error;
            EXPECT_EQ(measured.file, drawn->Match().file) << '"' << face << "\" bold " << bold;
            EXPECT_EQ(measured.family, drawn->Match().family) << '"' << face << '"';
        }
}

TEST(FontSize, CellHeightAndCharacterHeight) {
    std::string error;
    // Positive: the cell (ascent + descent) is exactly the height asked for.
    for (LONG h : {10, 13, 16, 24, 40}) {
        auto f = Font::Create(MakeLogFont(h, FW_NORMAL, false, "Arial"), error);
        ASSERT_TRUE(f) << error;
        EXPECT_EQ(f->Metrics().height, h);
        EXPECT_EQ(f->Metrics().ascent + f->Metrics().descent, h);
    }
    // Negative: the character height; the cell adds the internal leading.
    auto cell = Font::Create(MakeLogFont(20, FW_NORMAL, false, "Arial"), error);
    auto chars = Font::Create(MakeLogFont(-20, FW_NORMAL, false, "Arial"), error);
    ASSERT_TRUE(cell && chars);
    EXPECT_GT(chars->Metrics().height, 20);
    EXPECT_EQ(chars->Metrics().height - chars->Metrics().internalLeading, 20);
    EXPECT_GT(chars->Advance('M'), cell->Advance('M'));
    // 0: the default size, a 16-pixel cell.
    auto def = Font::Create(MakeLogFont(0, FW_NORMAL, false, "Arial"), error);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->Metrics().height, 16);

    // A width asks for narrower or wider letters at the same height.
    LOGFONTA narrowLf = MakeLogFont(20, FW_NORMAL, false, "Arial");
    narrowLf.lfWidth = 4;
    auto narrow = Font::Create(narrowLf, error);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->Metrics().aveCharWidth, 4);
    EXPECT_LT(narrow->Advance('M'), cell->Advance('M'));

    // Glyphs: ink for a letter, none for a space, both advance.
    const Glyph& a = cell->GetGlyph('A');
    EXPECT_GT(a.width * a.height, 0);
    EXPECT_GT(a.advance, 0);
    const Glyph& space = cell->GetGlyph(' ');
    EXPECT_EQ(space.width * space.height, 0);
    EXPECT_GT(space.advance, 0);
}

TEST(FontText, DecodesUtf8AndWindows1252) {
    EXPECT_EQ(DecodeText("Ab1"), (std::vector<uint32_t>{'A', 'b', '1'}));
    EXPECT_EQ(DecodeText("caf\xC3\xA9"), (std::vector<uint32_t>{'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(DecodeText("caf\xE9"), (std::vector<uint32_t>{'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(DecodeText("\x80\x96"), (std::vector<uint32_t>{0x20AC, 0x2013}));
    EXPECT_EQ(DecodeText("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
    // Broken or overlong sequences fall back byte by byte.
    EXPECT_EQ(DecodeText("\xC3"), (std::vector<uint32_t>{0xC3}));
    EXPECT_EQ(DecodeText("\xC0\xAF"), (std::vector<uint32_t>{0xC0, 0xAF}));
    EXPECT_EQ(DecodeText("\xED\xA0\x80").size(), 3u); // a surrogate is not text
}
