/*
 * Converts between the bytes of BMP files and images in memory. Decoding checks the headers,
 * dimensions, channel masks, palette and pixel data length first, and only then fills the output
 * with 16-bit pixels, top row first; the pixel loop relies on those checks and does no bounds
 * tests on the file. The encoders build a complete file in a byte vector, uncompressed and
 * bottom-up, with 8-bit palette indices or 24-bit colour. The file functions join these steps to
 * disk access and put the path into the error text.
 */
#include "platform/gfx/Bmp.h"
#include "platform/fs/WholeFile.h"

#include <algorithm>
#include <cstdio>

namespace platform::bmp {
namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// Bounds-checked little-endian reads from the file's bytes.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Compares by subtraction so that a huge n taken from the file cannot wrap the sum: with 100
    // bytes, pos 90 and n 4294967295, only 10 remain and the answer is false.
    bool Has(size_t pos, size_t n) const { return pos <= m_size && n <= m_size - pos; }
    // The reads themselves do not test the range; callers must have covered it with Has
    // beforehand.
    uint16_t U16(size_t pos) const { return uint16_t(m_data[pos] | (m_data[pos + 1] << 8)); }
    uint32_t U32(size_t pos) const {
        return uint32_t(m_data[pos]) | (uint32_t(m_data[pos + 1]) << 8) |
               (uint32_t(m_data[pos + 2]) << 16) | (uint32_t(m_data[pos + 3]) << 24);
    }
    int32_t I32(size_t pos) const { return static_cast<int32_t>(U32(pos)); }
    const uint8_t* At(size_t pos) const { return m_data + pos; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// One channel mask: where it starts and how many bits it has (contiguous masks only).
struct Channel {
    int shift = 0, bits = 0;
    // Strips the zeros below the mask, then counts the ones; anything left over means a gap.
    // 0x07E0 gives shift 5 and 6 bits, while 0x0005 leaves a bit behind and returns false.
    bool Set(uint32_t mask) {
        shift = bits = 0;
        if (!mask) return true; // an absent channel reads as 0
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
        return mask == 0;
    }
    // Extracts the channel and scales it to 0-255, so that a full channel gives 255 whatever its
    // width.
    int Get(uint32_t v) const {
        if (!bits) return 0;
        // Shifting a 32-bit value by 32 is undefined, so a mask covering the whole pixel is
        // handled separately.
        uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
        // Wider channels keep their top 8 bits: a 10-bit 1023 becomes 255.
        if (bits >= 8) return static_cast<int>(x >> (bits - 8));
        // Fewer than 8 bits: replicate up to the full range.
        uint32_t out = 0;
        int have = 0;
        // A 5-bit 22 is written twice to make the 10-bit 726, and dropping the lowest 2 bits gives
        // 181, close to 22 * 255 / 31.
        while (have < 8) {
            out = (out << bits) | x;
            have += bits;
        }
        return static_cast<int>(out >> (have - 8));
    }
};

// Returns false so that a check can set the message and leave in one statement.
bool Fail(std::string& error, const char* what) {
    error = what;
    return false;
}

} // namespace

// Returns false with a reason on bad input. The output is first touched after the last check, so a
// failed call leaves it as it was.
bool Decode(const uint8_t* data, size_t size, Image565& out, std::string& error) {
    // A null pointer counts as an empty file and fails the length check below.
    if (!data) size = 0;
    Reader r(data, size);
    // The 14-byte file header plus the 4-byte size that opens the information header.
    if (!r.Has(0, 14 + 4)) return Fail(error, "not a bitmap file: too short");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "not a bitmap file: no BM signature");
    const uint32_t offBits = r.U32(10);
    const size_t ih = 14;
    const uint32_t headerSize = r.U32(ih);
    // This check covers the fixed-position header reads below, since each branch reads only within
    // the header size it has established.
    if (headerSize < 12 || !r.Has(ih, headerSize))
        return Fail(error, "damaged bitmap: truncated information header");

    int32_t width = 0, height = 0;
    uint32_t bpp = 0, compression = BI_RGB, colorsUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    size_t paletteEntry = 4;
    if (headerSize == 12) { // the old core header
        width = r.U16(ih + 4);
        // Sign-extended from 16 bits, so a negative height marks a top-down image here too.
        height = static_cast<int16_t>(r.U16(ih + 6));
        bpp = r.U16(ih + 10);
        // Core header palettes store three bytes per colour, without the fourth padding byte.
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return Fail(error, "damaged bitmap: unknown information header");
        width = r.I32(ih + 4);
        height = r.I32(ih + 8);
        bpp = r.U16(ih + 14);
        compression = r.U32(ih + 16);
        colorsUsed = r.U32(ih + 32);
        if (headerSize >= 52) { // the masks are part of the larger headers
            for (int i = 0; i < 3; ++i) masks[i] = r.U32(ih + 40 + 4 * i);
            haveMasks = true;
        }
    }
    size_t pos = ih + headerSize;
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        if (!haveMasks) {
            // Masks follow the 40-byte header.
            if (!r.Has(pos, 12)) return Fail(error, "damaged bitmap: truncated bit fields");
            for (int i = 0; i < 3; ++i) masks[i] = r.U32(pos + 4 * i);
            pos += compression == BI_ALPHABITFIELDS ? 16 : 12;
        }
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        return Fail(error, "unsupported bitmap: run-length compressed");
    } else if (compression != BI_RGB) {
        return Fail(error, "unsupported bitmap: unknown compression");
    }

    // INT32_MIN is refused because negating it below would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return Fail(error, "damaged bitmap: bad size");
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width > kMaxDimension || height > kMaxDimension)
        return Fail(error, "unsupported bitmap: too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(error, "unsupported bitmap: bits per pixel");
    if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bpp != 16 &&
        bpp != 32)
        return Fail(error, "damaged bitmap: bit fields need 16 or 32 bits per pixel");

    // Palette.
    std::vector<uint16_t> palette;
    if (bpp <= 8) {
        // Zero colours used means the full palette for the depth, such as 16 entries at 4 bits.
        // The cap at 256 is the most an 8-bit index can reach.
        uint32_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256) count = 256;
        if (!r.Has(pos, count * paletteEntry)) return Fail(error, "damaged bitmap: truncated palette");
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = r.At(pos + i * paletteEntry);
            // Palette entries are stored blue, green, red.
            palette[i] = Pack565(e[2], e[1], e[0]);
        }
    }

    Channel ch[3];
    bool plain565 = false;
    if (bpp == 16 || bpp == 32) {
        // Without bit fields the standard layouts apply, 5-5-5 or 8-8-8, replacing any masks taken
        // from a larger header.
        if (compression == BI_RGB) {
            if (bpp == 16) {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
            } else {
                masks[0] = 0x00FF0000;
                masks[1] = 0x0000FF00;
                masks[2] = 0x000000FF;
            }
        }
        for (int i = 0; i < 3; ++i)
            if (!ch[i].Set(masks[i])) return Fail(error, "unsupported bitmap: bit fields not contiguous");
        if (bpp == 16 && (masks[0] >> 16 || masks[1] >> 16 || masks[2] >> 16))
            return Fail(error, "damaged bitmap: bit fields wider than the pixel");
        // Pixels already in the output layout are copied unchanged in the loop below, skipping the
        // channel extraction.
        plain565 = bpp == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    }

    // Pixel data: rows padded to 4 bytes, all of them present.
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    const uint64_t need = rowBytes * uint64_t(height);
    // Must come before the next check, whose subtraction would wrap if the offset lay past the
    // end.
    if (offBits < 14 || offBits > size) return Fail(error, "damaged bitmap: bad pixel data offset");
    if (need > size - offBits) return Fail(error, "damaged bitmap: truncated pixel data");

    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = r.At(offBits + size_t(rowBytes) * size_t(y));
        // Files are normally stored bottom row first, so the first stored row of a 3-row image
        // goes to output row 2.
        const int32_t outY = topDown ? y : height - 1 - y;
        uint16_t* dst = &out.pixels[size_t(outY) * size_t(width)];
        for (int32_t x = 0; x < width; ++x) {
            uint16_t p = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                uint32_t bit = uint32_t(x) * bpp;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 3 starts
                // at bit 12: byte 1, shifted by 0, its low half.
                uint32_t index = (row[bit / 8] >> (8 - bpp - (bit % 8))) & ((1u << bpp) - 1);
                // An index past the palette shows black.
                p = index < palette.size() ? palette[index] : 0;
                break;
            }
            case 16: {
                uint16_t v = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
                p = plain565 ? v : Pack565(ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
                break;
            }
            case 24: p = Pack565(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            case 32: {
                const uint8_t* q = row + 4 * size_t(x);
                uint32_t v = uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) |
                             (uint32_t(q[3]) << 24);
                p = Pack565(ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
                break;
            }
            }
            dst[x] = p;
        }
    }
    return true;
}

bool ReadFile(const std::string& hostPath, Image565& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!fs::ReadHostFile(hostPath, bytes, fs::kMaxWholeFile, &error)) return false;
    // Only decoding errors get the path added here; the read error already names the file.
    if (!Decode(bytes.data(), bytes.size(), out, error)) {
        error = hostPath + ": " + error;
        return false;
    }
    return true;
}

// Takes the palette as red, green, blue triples and the indices top row first. A negative size is
// treated as zero, and palette bytes that do not fill a triple are ignored.
std::vector<uint8_t> Encode8(const IndexedImage& image) {
    const uint32_t w = image.width > 0 ? uint32_t(image.width) : 0;
    const uint32_t h = image.height > 0 ? uint32_t(image.height) : 0;
    const uint32_t colours = uint32_t(std::min<size_t>(image.palette.size() / 3, 256));
    // Rows are padded to a multiple of 4 bytes, so a width of 5 takes 8.
    const uint32_t rowBytes = (w + 3) & ~3u;
    const uint32_t imageSize = rowBytes * h;
    // The pixels follow the 14-byte file header, the 40-byte information header and 4 bytes per
    // colour.
    const uint32_t offset = 54 + colours * 4;
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(offset + imageSize);
    u16(0);
    u16(0);
    u32(offset);
    u32(40);
    u32(w);
    u32(h); // bottom-up
    u16(1);
    u16(8);
    u32(0);
    u32(imageSize);
    u32(0);
    u32(0);
    u32(colours); // colours used
    u32(0);
    for (uint32_t i = 0; i < colours; ++i) {
        out.push_back(image.palette[i * 3 + 2]);
        out.push_back(image.palette[i * 3 + 1]);
        out.push_back(image.palette[i * 3]);
        out.push_back(0);
    }
    // With too few indices the whole picture is written as index 0, which keeps the file's length
    // in step with its header and avoids reading past the vector.
    const bool complete = image.indices.size() >= size_t(w) * h;
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) out.push_back(complete ? image.indices[size_t(y) * w + x] : 0);
        for (uint32_t pad = w; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

// Builds the file as the 8-bit encoder does, but without a palette; each pixel is turned from red,
// green, blue into the file's blue, green, red order.
std::vector<uint8_t> Encode24(const RgbImage& image) {
    const uint32_t w = image.width > 0 ? uint32_t(image.width) : 0;
    const uint32_t h = image.height > 0 ? uint32_t(image.height) : 0;
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    const uint32_t imageSize = rowBytes * h;
    std::vector<uint8_t> out;
    out.reserve(54 + imageSize);
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(54 + imageSize); // file size
    u16(0);
    u16(0);
    u32(54); // offset of the pixels
    u32(40); // information header
    u32(w);
    u32(h); // positive: bottom-up
    u16(1);
    u16(24);
    u32(0); // no compression
    u32(imageSize);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    // An incomplete buffer gives an all-black picture of the stated size rather than a partial
    // one.
    const bool complete = image.rgb.size() >= size_t(w) * h * 3;
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = complete ? &image.rgb[(size_t(y) * w + x) * 3] : nullptr;
            out.push_back(p ? p[2] : 0);
            out.push_back(p ? p[1] : 0);
            out.push_back(p ? p[0] : 0);
        }
        for (uint32_t pad = w * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

bool WriteFile24(const std::string& hostPath, const RgbImage& image, std::string& error) {
    std::vector<uint8_t> bytes = Encode24(image);
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) {
        error = "cannot create " + hostPath;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data, so a full disk may show up only here. The close comes first
    // in the expression so that it also runs after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = "cannot write " + hostPath;
    return ok;
}

} // namespace platform::bmp
