// Bitmap files: every pixel depth and row order into 5-6-5, the 24-bit writer, and damaged
// files refused without reading past their bytes.
#include "platform/gfx/Bmp.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using platform::Image565;
using platform::Pack565;
namespace bmp = platform::bmp;

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A bitmap file: header (40 bytes unless told), then `extra` (palette or masks), then the rows
// as given (already padded, in file order).
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, int bpp, const std::vector<uint8_t>& rows,
                             const std::vector<uint8_t>& extra = {}, uint32_t compression = 0,
                             uint32_t colorsUsed = 0, uint32_t headerSize = 40,
                             const std::vector<uint8_t>& headerTail = {}) {
    std::vector<uint8_t> f;
    const uint32_t off = 14 + headerSize + uint32_t(extra.size());
    f.push_back('B');
    f.push_back('M');
    Put32(f, off + uint32_t(rows.size()));
    Put32(f, 0);
    Put32(f, off);
    Put32(f, headerSize);
    if (headerSize == 12) {
        Put16(f, uint32_t(w));
        Put16(f, uint32_t(h));
        Put16(f, 1);
        Put16(f, uint32_t(bpp));
    } else {
        Put32(f, uint32_t(w));
        Put32(f, uint32_t(h));
        Put16(f, 1);
        Put16(f, uint32_t(bpp));
        Put32(f, compression);
        Put32(f, uint32_t(rows.size()));
        Put32(f, 0);
        Put32(f, 0);
        Put32(f, colorsUsed);
        Put32(f, 0);
        f.insert(f.end(), headerTail.begin(), headerTail.end());
        while (f.size() < 14 + headerSize) f.push_back(0);
    }
    f.insert(f.end(), extra.begin(), extra.end());
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

Image565 DecodeOk(const std::vector<uint8_t>& f) {
    Image565 img;
    std::string error;
    EXPECT_TRUE(bmp::Decode(f.data(), f.size(), img, error)) << error;
    return img;
}

std::vector<uint8_t> Palette(std::initializer_list<uint32_t> rgb) {
    std::vector<uint8_t> p;
    for (uint32_t c : rgb) {
        p.push_back(uint8_t(c));       // blue
        p.push_back(uint8_t(c >> 8));  // green
        p.push_back(uint8_t(c >> 16)); // red
        p.push_back(0);
    }
    return p;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

} // namespace

TEST(BmpRead, TwentyFourBitRowsBottomUpAndTopDown) {
    // File rows: bottom row first. Bottom: red, green; top: blue, (10, 200, 77). Pad 6 -> 8.
    std::vector<uint8_t> rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 77, 200, 10, 0, 0};
    Image565 img = DecodeOk(MakeBmp(2, 2, 24, rows));
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels[0], Pack565(0, 0, 255));   // top-left: blue
    EXPECT_EQ(img.pixels[1], Pack565(10, 200, 77)); // top-right
    EXPECT_EQ(img.pixels[2], 0xF800);               // bottom-left: red
    EXPECT_EQ(img.pixels[3], 0x07E0);               // bottom-right: green

    // A negative height: the first row in the file is the top one.
    Image565 td = DecodeOk(MakeBmp(2, -2, 24, rows));
    EXPECT_EQ(td.pixels[0], 0xF800);
    EXPECT_EQ(td.pixels[3], Pack565(10, 200, 77));
}

TEST(BmpRead, PalettedDepths) {
    // 8 bits, three colours used; index 7 is past the palette and shows black.
    {
        std::vector<uint8_t> rows = {0, 1, 2, 7};
        Image565 img = DecodeOk(MakeBmp(4, 1, 8, rows, Palette({kRed, kGreen, kBlue}), 0, 3));
        EXPECT_EQ(img.pixels, (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0}));
    }
    // 4 bits, width 3 (row 2 bytes, padded to 4): indices 1, 0, 2 in the top row.
    {
        std::vector<uint8_t> rows = {0x22, 0x10, 0, 0, 0x10, 0x20, 0, 0}; // bottom, top
        Image565 img = DecodeOk(MakeBmp(3, 2, 4, rows, Palette({kWhite, kRed, kBlue}), 0, 3));
        ASSERT_EQ(img.pixels.size(), 6u);
        EXPECT_EQ(img.pixels[0], 0xF800);
        EXPECT_EQ(img.pixels[1], 0xFFFF);
        EXPECT_EQ(img.pixels[2], 0x001F);
        EXPECT_EQ(img.pixels[3], 0x001F);
        EXPECT_EQ(img.pixels[4], 0x001F);
        EXPECT_EQ(img.pixels[5], 0xF800);
    }
    // 1 bit, width 10: bits run from the high bit; the second byte carries pixels 8 and 9.
    {
        std::vector<uint8_t> rows = {0b10100000, 0b01000000, 0, 0};
        Image565 img = DecodeOk(MakeBmp(10, 1, 1, rows, Palette({0, kWhite})));
        std::vector<uint16_t> want = {0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF};
        EXPECT_EQ(img.pixels, want);
    }
    // The old core header: 3-byte palette entries.
    {
        std::vector<uint8_t> pal = {0, 0, 255, 255, 0, 0}; // red, blue as BGR
        std::vector<uint8_t> rows = {1, 0, 0, 0};
        std::vector<uint8_t> f = MakeBmp(2, 1, 8, rows, pal, 0, 0, 12);
        // A core header's palette has 256 entries for 8 bits: give them all.
        f.insert(f.begin() + 14 + 12 + 6, 254 * 3, 0);
        f[10] = uint8_t(14 + 12 + 256 * 3);
        f[11] = uint8_t((14 + 12 + 256 * 3) >> 8);
        Image565 img = DecodeOk(f);
        EXPECT_EQ(img.pixels, (std::vector<uint16_t>{0x001F, 0xF800}));
    }
}

TEST(BmpRead, SixteenAndThirtyTwoBits) {
    // 16 bits without bit fields: 5-5-5.
    {
        std::vector<uint8_t> rows;
        Put16(rows, 0x7C00); // red
        Put16(rows, 0x03E0); // green
        Image565 img = DecodeOk(MakeBmp(2, 1, 16, rows));
        EXPECT_EQ(img.pixels, (std::vector<uint16_t>{0xF800, 0x07E0}));
    }
    // 16 bits with 5-6-5 bit fields after the header: copied as they are.
    {
        std::vector<uint8_t> masks, rows;
        Put32(masks, 0xF800);
        Put32(masks, 0x07E0);
        Put32(masks, 0x001F);
        Put16(rows, 0x1234);
        Put16(rows, 0xFEDC);
        Image565 img = DecodeOk(MakeBmp(2, 1, 16, rows, masks, 3));
        EXPECT_EQ(img.pixels, (std::vector<uint16_t>{0x1234, 0xFEDC}));
    }
    // 16 bits, 5-6-5 masks inside a version 5 header.
    {
        std::vector<uint8_t> tail, rows;
        Put32(tail, 0xF800);
        Put32(tail, 0x07E0);
        Put32(tail, 0x001F);
        Put16(rows, 0xABCD);
        Put16(rows, 0);
        Image565 img = DecodeOk(MakeBmp(1, 1, 16, rows, {}, 3, 0, 124, tail));
        EXPECT_EQ(img.pixels[0], 0xABCD);
    }
    // 32 bits plain (blue, green, red, unused) and with red in the low byte by bit fields.
    {
        std::vector<uint8_t> rows = {10, 200, 250, 99};
        Image565 img = DecodeOk(MakeBmp(1, 1, 32, rows));
        EXPECT_EQ(img.pixels[0], Pack565(250, 200, 10));
        std::vector<uint8_t> masks;
        Put32(masks, 0x000000FF);
        Put32(masks, 0x0000FF00);
        Put32(masks, 0x00FF0000);
        Image565 swapped = DecodeOk(MakeBmp(1, 1, 32, rows, masks, 3));
        EXPECT_EQ(swapped.pixels[0], Pack565(10, 200, 250));
    }
}

TEST(BmpWrite, TwentyFourBitFileReadsBack) {
    platform::RgbImage img;
    img.width = 3; // 9 bytes a row, padded to 12
    img.height = 2;
    img.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 8, 16, 24, 0, 0, 0};
    std::vector<uint8_t> f = bmp::Encode24(img);
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(f[2] | (f[3] << 8), 78);   // file size
    EXPECT_EQ(f[10], 54);                // pixel offset
    EXPECT_EQ(f[14], 40);                // header size
    EXPECT_EQ(f[22], 2);                 // positive height: bottom-up
    EXPECT_EQ(f[28], 24);                // bits per pixel
    EXPECT_EQ(f[54], 255);               // first stored pixel: bottom-left (white), as B, G, R
    EXPECT_EQ(f[54 + 3], 24);            // then (8, 16, 24) stored blue first
    Image565 back = DecodeOk(f);
    std::vector<uint16_t> want = {0xF800, 0x07E0, 0x001F, 0xFFFF, Pack565(8, 16, 24), 0};
    EXPECT_EQ(back.pixels, want);

    testutil::TempDir dir;
    std::string error;
    ASSERT_TRUE(bmp::WriteFile24(dir.file("x.bmp"), img, error)) << error;
    Image565 fromFile;
    ASSERT_TRUE(bmp::ReadFile(dir.file("x.bmp"), fromFile, error)) << error;
    EXPECT_EQ(fromFile.pixels, want);
    EXPECT_FALSE(bmp::ReadFile(dir.file("missing.bmp"), fromFile, error));
    EXPECT_NE(error.find("missing.bmp"), std::string::npos);
}

TEST(BmpWrite, EightBitFileReadsBack) {
    bmp::IndexedImage img;
    img.width = 5; // 5 bytes a row, padded to 8
    img.height = 2;
    img.palette = {255, 0, 255, 10, 20, 30, 200, 100, 50};
    img.indices = {0, 1, 2, 1, 0, 2, 2, 1, 7, 0}; // 7: past the palette
    std::vector<uint8_t> f = bmp::Encode8(img);
    ASSERT_EQ(f.size(), 54u + 3 * 4 + 2 * 8);
    EXPECT_EQ(f[10], 54 + 12); // pixels after the three colours
    EXPECT_EQ(f[28], 8);
    EXPECT_EQ(f[46], 3); // colours used
    EXPECT_EQ(f[54 + 4], 30); // colour 1 stored blue first
    EXPECT_EQ(f[66], 2);      // first stored row: the bottom one
    Image565 back = DecodeOk(f);
    const uint16_t key = Pack565(255, 0, 255), c1 = Pack565(10, 20, 30), c2 = Pack565(200, 100, 50);
    std::vector<uint16_t> want = {key, c1, c2, c1, key, c2, c2, c1, 0, key};
    EXPECT_EQ(back.pixels, want);
}

TEST(BmpRead, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good =
        MakeBmp(3, 2, 8, {0, 1, 2, 0, 2, 1, 0, 0}, Palette({kRed, kGreen, kBlue}), 0, 3);
    Image565 img;
    std::string error;
    ASSERT_TRUE(bmp::Decode(good.data(), good.size(), img, error)) << error;
    // Every truncation of a good file fails with a message (and reads nothing past its end).
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        error.clear();
        EXPECT_FALSE(bmp::Decode(cut.data(), cut.size(), img, error)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    EXPECT_FALSE(bmp::Decode(nullptr, 100, img, error));

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<uint8_t> masks;
    Put32(masks, 0xF0F0); // not contiguous
    Put32(masks, 0x0F00);
    Put32(masks, 0x000F);
    std::vector<uint8_t> badOffset = good;
    badOffset[10] = 0xFF;
    badOffset[11] = 0xFF;
    std::vector<uint8_t> notBm = good;
    notBm[0] = 'X';
    const Case cases[] = {
        {"signature", notBm, "signature"},
        {"zero width", MakeBmp(0, 2, 24, std::vector<uint8_t>(16)), "size"},
        {"zero height", MakeBmp(2, 0, 24, {}), "size"},
        {"seven bits", MakeBmp(2, 1, 7, std::vector<uint8_t>(4)), "bits per pixel"},
        {"run-length", MakeBmp(2, 1, 8, std::vector<uint8_t>(4), Palette({0}), 1), "run-length"},
        {"gapped masks", MakeBmp(1, 1, 16, std::vector<uint8_t>(4), masks, 3), "contiguous"},
        {"pixel offset", badOffset, "offset"},
        {"too large", MakeBmp(100000, 1, 24, std::vector<uint8_t>(4)), "too large"},
        {"rows missing", MakeBmp(4, 4, 24, std::vector<uint8_t>(47)), "truncated pixel"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(bmp::Decode(c.file.data(), c.file.size(), img, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
