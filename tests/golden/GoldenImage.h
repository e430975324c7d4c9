// Golden pictures: a 5-6-5 picture compared with tests/golden/NAME.png within a small
// tolerance. With MF_UPDATE_GOLDEN=1 in the environment the picture is written instead.
#pragma once

#include "platform/gfx/Png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace golden {

// Turns a 5-6-5 picture into RGB and either writes it as the reference PNG or compares it pixel by
// pixel with the one on disk. The environment is read on each Match call, and while writing is on
// nothing is compared, so the check passes whenever the file can be written. A failed comparison
// leaves the actual picture's path in the message. The build must define MF_SOURCE_DIR and
// MF_BINARY_DIR.
inline std::string GoldenPath(const std::string& name) {
    return std::string(MF_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

inline bool UpdateRequested() {
    const char* v = std::getenv("MF_UPDATE_GOLDEN");
    // Unset, empty and exactly "0" mean off; other values, even "no", turn writing on.
    return v && *v && std::string(v) != "0";
}

// tolerance: largest channel difference (0..255) a pixel may have; maxBad: how many pixels
// may exceed it (rounding at triangle edges may differ between compilers).
inline ::testing::AssertionResult Match(const std::string& name, const uint16_t* pixels, int width, int height,
                                        int pitch, int tolerance = 12, int maxBad = 0) {
    platform::RgbImage got = platform::RgbFrom565(pixels, width, height, pitch);
    const std::string path = GoldenPath(name);
    std::string error;
    if (UpdateRequested()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (!platform::WritePng(path, got, error)) return ::testing::AssertionFailure() << "writing " << path << ": " << error;
        return ::testing::AssertionSuccess();
    }
    platform::RgbImage want;
    if (!platform::ReadPng(path, want, error))
        return ::testing::AssertionFailure() << "no golden picture " << path << " (" << error
                                             << "); run with MF_UPDATE_GOLDEN=1 to write it";
    // This has to come before the loop, because one index, computed from width, is used for both
    // pictures.
    if (want.width != width || want.height != height)
        return ::testing::AssertionFailure() << name << ": size " << width << "x" << height << ", golden "
                                             << want.width << "x" << want.height;
    int bad = 0, worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel, rows without gaps: at width 640, pixel (2,1) starts at (640 +
            // 2) * 3 = 1926.
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            int d = 0;
            // The largest channel difference counts, not the sum: 12, 3 and 0 give 12, which still
            // passes at tolerance 12.
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(got.rgb[i + k]) - int(want.rgb[i + k])));
            if (d > tolerance) {
                if (bad++ == 0) firstX = x, firstY = y;
            }
            worst = std::max(worst, d);
        }
    if (bad > maxBad) {
        std::string actual = std::string(MF_BINARY_DIR) + "/golden-" + name + ".actual.png";
        platform::WritePng(actual, got, error);
        return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << tolerance
                                             << " (worst " << worst << ", first at " << firstX << "," << firstY
                                             << "); picture written to " << actual;
    }
    return ::testing::AssertionSuccess();
}

} // namespace golden
