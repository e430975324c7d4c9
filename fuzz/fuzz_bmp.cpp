// Bitmap files of any bytes: decoded without reading past the input; a decoded picture
// writes and reads back as the same picture.
#include "platform/gfx/Bmp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Image565 img;
    std::string error;
    if (!platform::bmp::Decode(data, size, img, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() != size_t(img.width) * size_t(img.height))
        std::abort();
    // Small pictures only: the round trip through the 24-bit writer keeps every pixel.
    if (img.pixels.size() > 4096) return 0;
    platform::RgbImage rgb;
    rgb.width = img.width;
    rgb.height = img.height;
    for (uint16_t p : img.pixels) {
        rgb.rgb.push_back(uint8_t(platform::Red565(p)));
        rgb.rgb.push_back(uint8_t(platform::Green565(p)));
        rgb.rgb.push_back(uint8_t(platform::Blue565(p)));
    }
    const std::vector<uint8_t> file = platform::bmp::Encode24(rgb);
    platform::Image565 back;
    if (!platform::bmp::Decode(file.data(), file.size(), back, error) || back.pixels != img.pixels)
        std::abort();
    return 0;
}
