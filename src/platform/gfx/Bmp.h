// Windows bitmap files: read into 5-6-5 pictures, written as 24-bit files.
#pragma once

#include "platform/gfx/Png.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A 16-bit 5-6-5 picture, rows top-down, tightly packed (pitch = width).
struct Image565 {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

// 8-bit channels to 5-6-5 and back, as every 16-bit picture of the game converts them:
// truncation down, bit replication up (so white stays white and black stays black).
constexpr uint16_t Pack565(int r, int g, int b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}
constexpr int Red565(uint16_t p) { return ((p >> 11) << 3) | (p >> 13); }
constexpr int Green565(uint16_t p) { return (((p >> 5) & 63) << 2) | ((p >> 9) & 3); }
constexpr int Blue565(uint16_t p) { return ((p & 31) << 3) | ((p >> 2) & 7); }

namespace bmp {

// Largest width or height accepted.
constexpr int kMaxDimension = 16384;

// Decodes a whole bitmap file held in memory: 1, 4, 8 bits with a palette; 16 bits as 5-5-5
// or with bit fields (5-5-5, 5-6-5, any masks); 24 bits; 32 bits plain or with bit fields;
// rows bottom-up or top-down. False with a message naming the problem otherwise; the input
// is never read past its size.
bool Decode(const uint8_t* data, size_t size, Image565& out, std::string& error);
bool ReadFile(const std::string& hostPath, Image565& out, std::string& error);

// A palette picture: one index a pixel (rows top-down, pitch = width) into up to 256 colours.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> palette; // 3 bytes (R, G, B) a colour
};

// An uncompressed 8-bit bottom-up bitmap file of a palette picture (the palette as stored,
// padded to the colours used; rows padded to 4 bytes). Indices past the palette are kept as
// they are and read back as black by Decode.
std::vector<uint8_t> Encode8(const IndexedImage& image);

// An uncompressed 24-bit bottom-up bitmap file of an RGB picture (rows padded to 4 bytes,
// resolution fields 0).
std::vector<uint8_t> Encode24(const RgbImage& image);
bool WriteFile24(const std::string& hostPath, const RgbImage& image, std::string& error);

} // namespace bmp
} // namespace platform
