/*
 * Converts pictures between 5-6-5 pixels, 8-bit RGB and PNG files. For writing, the rows are
 * packed behind a filter byte, compressed with zlib and wrapped in checksummed chunks before the
 * file is opened. Reading runs the other way: the chunks are walked, the compressed parts joined
 * and inflated, and each row is unfiltered against the one above it. Failures come back as false
 * with a message in the caller's error string.
 */
#include "platform/gfx/Png.h"
#include "platform/fs/WholeFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// PNG stores numbers with the high byte first, so 640 becomes 0, 0, 2, 128.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The length field counts the data alone, while the CRC covers the type and the data. That is why
// start is taken after the length has been written.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Picks whichever neighbour is nearest to a + b - c, with ties going to a, then b. For a=10, b=20,
// c=12 the estimate is 18, the distances are 8, 2 and 6, and b wins. Encoders use the same tie
// order, so changing it would corrupt rows.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

RgbImage RgbFrom565(const uint16_t* pixels, int width, int height, int pitch) {
    RgbImage img;
    img.width = width;
    img.height = height;
    img.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t p = pixels[static_cast<size_t>(y) * pitch + x];
            int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            uint8_t* d = &img.rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Copying the top bits into the freed low bits makes the full value reach 255: 31
            // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
            d[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
            d[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
            d[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    return img;
}

bool EncodePng(const RgbImage& image, std::vector<uint8_t>& out, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
        error = "bad image size";
        return false;
    }
    std::vector<uint8_t> raw;
    size_t row = static_cast<size_t>(image.width) * 3;
    raw.reserve((row + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), image.rgb.begin() + y * row, image.rgb.begin() + (y + 1) * row);
    }
    uLongf zsize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(zsize);
    if (compress2(z.data(), &zsize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        error = "compression failed";
        return false;
    }
    z.resize(zsize);

    out.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(image.width));
    put32(ihdr, static_cast<uint32_t>(image.height));
    // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return true;
}

bool WritePng(const std::string& hostPath, const RgbImage& image, std::string& error) {
    std::vector<uint8_t> out;
    // Encoding comes first, so an unusable image does not truncate a file that already exists.
    if (!EncodePng(image, out, error)) return false;
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) {
        error = "cannot write " + hostPath;
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = "cannot write " + hostPath;
    return ok;
}

namespace {

bool decodePng(const std::vector<uint8_t>& f, RgbImage& image, std::string& error) {
    if (f.size() < 8 || std::memcmp(f.data(), kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int channels = 0;
    std::vector<uint8_t> z;
    // A chunk has 12 bytes besides its data: length, type and CRC. This test also keeps the
    // subtraction below from wrapping.
    while (pos + 12 <= f.size()) {
        uint32_t len = get32(&f[pos]);
        if (len > f.size() - pos - 12) {
            error = "truncated PNG chunk";
            return false;
        }
        const uint8_t* type = &f[pos + 4];
        const uint8_t* data = &f[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
            w = get32(data);
            h = get32(data + 4);
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) {
                error = "unsupported PNG format (8-bit RGB or RGBA only)";
                return false;
            }
            channels = data[9] == 2 ? 3 : 4;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT chunks are pieces of one zlib stream and can only be inflated once joined
            // in file order.
            z.insert(z.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + len;
    }
    // Channels stays 0 if no usable IHDR was met. The size limit keeps the inflated size near 1
    // GiB at most, which fits a 32-bit length.
    if (!channels || w == 0 || h == 0 || w > 16384 || h > 16384) {
        error = "bad PNG header";
        return false;
    }
    size_t stride = static_cast<size_t>(w) * channels;
    uLongf rawSize = static_cast<uLongf>((stride + 1) * h);
    std::vector<uint8_t> raw(rawSize);
    if (uncompress(raw.data(), &rawSize, z.data(), static_cast<uLong>(z.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = "damaged PNG data";
        return false;
    }
    std::vector<uint8_t> cur(stride), prev(stride, 0);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel one pixel back, not the previous byte; left
            // of the row it counts as 0.
            int a = i >= size_t(channels) ? cur[i - channels] : 0;
            int b = prev[i];
            int c = i >= size_t(channels) ? prev[i - channels] : 0;
            int x = line[1 + i];
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: x += paeth(a, b, c); break;
            default: error = "bad PNG filter"; return false;
            }
            // Filter sums wrap modulo 256: 200 + 100 is stored as 44.
            cur[i] = static_cast<uint8_t>(x);
        }
        // Alpha is dropped only here, because the next row's filters still need it in prev.
        for (uint32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb[(static_cast<size_t>(y) * w + x) * 3 + k] = cur[x * channels + k];
        std::swap(cur, prev);
    }
    return true;
}

} // namespace

bool ReadPng(const std::string& hostPath, RgbImage& image, std::string& error) {
    std::vector<uint8_t> f;
    if (!fs::ReadHostFile(hostPath, f, fs::kMaxWholeFile, &error)) return false;
    if (decodePng(f, image, error)) return true;
    error = hostPath + ": " + error;
    return false;
}

} // namespace platform
