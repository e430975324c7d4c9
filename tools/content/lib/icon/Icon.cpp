// The program's icon for the desktop: a spear through a fish in blue water, drawn once at
// 512 x 512 and boxed down to each size.
//
// Files: icon\marrowfin-48.png, icon\marrowfin-128.png, icon\marrowfin-256.png
#include "content/lib/icon/Icon.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace content::icon {
namespace {

using world::Canvas;
using world::MakeRgb;
using world::Mix;
using world::Rgb;

constexpr int kBig = 512;
constexpr float kPi = 3.14159265f;

Canvas drawBig() {
    Canvas c(kBig, kBig);
    const Rgb top = MakeRgb(40, 150, 200), deep = MakeRgb(6, 30, 70);
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) c.Set(x, y, Mix(top, deep, float(y) / kBig));
    // Light falling from the surface.
    for (int i = 0; i < 4; ++i) {
        float x0 = 90.0f + i * 110.0f;
        c.Polygon({x0, 0, x0 + 40, 0, x0 - 60, float(kBig), x0 - 140, float(kBig)}, MakeRgb(200, 240, 255), 0.08f);
    }
    // Bubbles.
    const float bubbles[][3] = {{380, 90, 14}, {410, 140, 9}, {395, 185, 6}, {120, 420, 10}};
    for (const auto& b : bubbles) {
        c.Disc(b[0], b[1], b[2], MakeRgb(220, 245, 255), 0.55f);
        c.Disc(b[0], b[1], b[2] * 0.6f, Mix(top, deep, b[1] / kBig), 0.6f);
    }
    // The fish: body, tail, fin, eye.
    const Rgb body = MakeRgb(250, 170, 60), belly = MakeRgb(255, 225, 150), dark = MakeRgb(150, 80, 30);
    std::vector<float> outline;
    for (int i = 0; i < 48; ++i) {
        float a = 2 * kPi * i / 48;
        outline.push_back(250 + 150 * std::cos(a));
        outline.push_back(270 + 82 * std::sin(a));
    }
    c.Polygon({110, 270, 30, 190, 55, 270, 30, 350}, dark);
    c.Polygon(outline, body);
    c.Polygon({200, 200, 280, 150, 320, 196}, dark);
    std::vector<float> lower;
    for (int i = 4; i < 21; ++i) {
        float a = kPi * i / 24;
        lower.push_back(250 + 130 * std::cos(a));
        lower.push_back(285 + 55 * std::sin(a));
    }
    c.Polygon(lower, belly, 0.8f);
    c.Line(300, 215, 300, 325, 6, dark, 0.5f);
    c.Disc(345, 255, 20, MakeRgb(255, 255, 255), 1.0f);
    c.Disc(350, 255, 11, MakeRgb(20, 20, 30), 1.0f);
    // The spear, through the fish.
    c.Line(40, 470, 470, 60, 12, MakeRgb(200, 205, 215));
    c.Polygon({470, 60, 430, 80, 450, 100}, MakeRgb(230, 235, 240));
    return c;
}

// Each small pixel is the mean of the big pixels under it (whole pixels, the split points
// rounded down), so any size works.
platform::RgbImage boxDown(const platform::RgbImage& big, int size) {
    platform::RgbImage img;
    img.width = img.height = size;
    img.rgb.assign(size_t(size) * size * 3, 0);
    const int n = big.width;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = x * n / size, x1 = (x + 1) * n / size, y0 = y * n / size, y1 = (y + 1) * n / size;
            const unsigned count = unsigned((x1 - x0) * (y1 - y0));
            for (int ch = 0; ch < 3; ++ch) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += big.rgb[(size_t(sy) * n + size_t(sx)) * 3 + ch];
                img.rgb[(size_t(y) * size + x) * 3 + ch] = uint8_t((sum + count / 2) / count);
            }
        }
    return img;
}

} // namespace

platform::RgbImage IconImage(int size) {
    platform::RgbImage big = drawBig().ToImage();
    return size == kBig ? big : boxDown(big, size);
}

void GenerateIcon(Output& out, Rng&) {
    for (int size : kIconSizes) {
        std::vector<uint8_t> png;
        std::string error;
        if (!platform::EncodePng(IconImage(size), png, error)) throw std::runtime_error("icon: " + error);
        out.Write("icon\\marrowfin-" + std::to_string(size) + ".png", png);
    }
}

} // namespace content::icon
