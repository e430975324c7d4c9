// PNG files for screenshots and test pictures: 8-bit RGB written, 8-bit RGB or RGBA read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // width * height * 3, rows top-down
};

// 5-6-5 pixels (pitch in pixels) to 8-bit RGB, expanding each channel to the full range.
RgbImage RgbFrom565(const uint16_t* pixels, int width, int height, int pitch);

// The bytes of a PNG file of the image; false for an image of no size.
bool EncodePng(const RgbImage& image, std::vector<uint8_t>& out, std::string& error);
bool WritePng(const std::string& hostPath, const RgbImage& image, std::string& error);
bool ReadPng(const std::string& hostPath, RgbImage& image, std::string& error);

} // namespace platform
