/*
 * Paints the dive's bitmaps and writes them to the output. GenerateDivePictures is the entry: it
 * paints the loading picture here, takes the panel, bars, crosshairs and gun from the Panel
 * painters, and cuts the strips and warning pictures out of whole painted panels. Most pictures go
 * out as 24-bit bitmaps, while the spear gun passes through ToIndexed, which reduces a canvas to a
 * palette of at most 256 colours with entry 0 kept for transparent pixels.
 */
#include "content/lib/pictures/Pictures.h"

#include "content/lib/pictures/Panel.h"
#include "content/lib/world/Locations.h"
#include "content/lib/world/Noise.h"
#include "platform/gfx/Bmp.h"

#include <algorithm>
#include <cmath>

namespace content::pictures {

using world::Clamp01;
using world::kPi;
using world::Lcg;
using world::MakeRgb;
using world::Mix;
using world::Noise2;
using world::Smooth;

namespace {

void WriteBitmap(Output& out, const std::string& name, const Canvas& c) {
    out.Write(name, platform::bmp::Encode24(c.ToImage()));
}

void WriteBitmap8(Output& out, const std::string& name, const Canvas& c) {
    out.Write(name, platform::bmp::Encode8(ToIndexed(c)));
}

// A diver seen from the side, head to the right, swimming down and forward: body, head and
// mask, arms reaching forward with the gun, legs trailing with long fins.
void DiverSilhouette(Canvas& c, float x, float y, float s, const Rgb& col) {
    // Takes the points by value, so they can be scaled and moved in place. All body coordinates
    // are relative to (x, y) and in units of s.
    auto P = [&](std::vector<float> pts) {
        for (size_t i = 0; i < pts.size(); i += 2) {
            pts[i] = x + pts[i] * s;
            pts[i + 1] = y + pts[i + 1] * s;
        }
        c.Polygon(pts, col);
    };
    // The width scales with s too, so the limbs keep their proportions at any size.
    auto L = [&](float x0, float y0, float x1, float y1, float w) { c.Line(x + x0 * s, y + y0 * s, x + x1 * s, y + y1 * s, w * s, col); };
    // Torso, tilted head-down.
    P({-34, -14, -6, -8, 14, 2, 16, 12, -4, 10, -36, 2});
    c.Disc(x + 24 * s, y + 10 * s, 9 * s, col, 1);       // head
    L(24, 1, 34, -22, 2.2f);                             // snorkel
    L(10, 4, 40, 22, 4.5f);                              // arm
    L(36, 22, 88, 44, 3.0f);                             // gun stock and barrel
    L(40, 21, 92, 43, 1.2f);                             // spear
    L(-34, -8, -62, -20, 7);                             // thigh
    L(-60, -20, -86, -22, 6);                            // shin
    L(-34, -2, -60, -4, 7);
    L(-58, -4, -84, 2, 6);
    // The x value also selects the leg: -61 gives the knee at y -20, -59 the one at y -4.
    for (float kx : {-61.0f, -59.0f}) c.Disc(x + kx * s, y + (kx < -60 ? -20 : -4) * s, 3.4f * s, col, 1); // knees
    P({-86, -26, -128, -40, -132, -30, -88, -18});      // fins
    P({-84, -2, -126, 6, -128, 16, -82, 6});
}

// d mirrors the outline about x, so one point list serves both directions. The nose lies half of
// len ahead of x and the tail tips half of len behind.
void FishSilhouette(Canvas& c, float x, float y, float len, bool right, const Rgb& col, float alpha) {
    float d = right ? 1.0f : -1.0f;
    c.Polygon({x + d * len * 0.5f, y, x + d * len * 0.1f, y - len * 0.2f, x - d * len * 0.3f, y - len * 0.06f,
               x - d * len * 0.5f, y - len * 0.2f, x - d * len * 0.44f, y, x - d * len * 0.5f, y + len * 0.2f,
               x - d * len * 0.3f, y + len * 0.06f, x + d * len * 0.1f, y + len * 0.18f},
              col, alpha);
}

} // namespace

// Builds the palette by median cut over the opaque pixels, then gives each opaque pixel the
// nearest entry. A picture with few colours ends with fewer than 256 entries, and a wholly
// transparent one with the key alone.
platform::bmp::IndexedImage ToIndexed(const Canvas& c) {
    platform::RgbImage rgb = c.ToImage();
    const size_t n = size_t(c.Width()) * size_t(c.Height());
    // Boxes of colours split at the median of their widest channel until there are 255.
    struct Box {
        std::vector<uint32_t> colours; // packed 0xRRGGBB, with repeats
    };
    auto channel = [](uint32_t v, int k) { return int((v >> (16 - 8 * k)) & 0xFF); };
    std::vector<Box> boxes(1);
    for (size_t i = 0; i < n; ++i)
        if (c.Opaque(int(i % size_t(c.Width())), int(i / size_t(c.Width()))))
            boxes[0].colours.push_back(uint32_t(rgb.rgb[i * 3]) << 16 | uint32_t(rgb.rgb[i * 3 + 1]) << 8 | rgb.rgb[i * 3 + 2]);
    // An empty box would cause a division by zero when the means are taken below. With no boxes
    // the split loop stops at once.
    if (boxes[0].colours.empty()) boxes.clear();
    // Returns the range of the widest channel and stores which one it is. Starting from -1 means
    // widest is set even when every range is 0.
    auto spread = [&](const Box& b, int& widest) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (uint32_t v : b.colours) {
                lo = std::min(lo, channel(v, k));
                hi = std::max(hi, channel(v, k));
            }
            if (hi - lo > best) {
                best = hi - lo;
                widest = k;
            }
        }
        return best;
    };
    // 255 boxes and the key make 256 entries, the most a byte index can address.
    while (boxes.size() < 255) {
        size_t pick = boxes.size();
        int pickSpread = 0, pickChannel = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            int k = 0, sp = spread(boxes[b], k);
            if (sp > pickSpread) {
                pickSpread = sp;
                pick = b;
                pickChannel = k;
            }
        }
        if (pick == boxes.size()) break; // every box holds one colour
        std::vector<uint32_t>& v = boxes[pick].colours;
        // Ties on the channel fall back to the whole packed colour, so the sorted order depends
        // only on the colours themselves.
        std::sort(v.begin(), v.end(), [&](uint32_t a, uint32_t b) {
            return channel(a, pickChannel) != channel(b, pickChannel) ? channel(a, pickChannel) < channel(b, pickChannel) : a < b;
        });
        // Moves the cut back to the start of a run of equal channel values, so that one colour
        // never lands in both halves. Channel values 1, 5, 5, 5 start at mid 2 and are cut at 1.
        size_t mid = v.size() / 2;
        while (mid > 0 && channel(v[mid - 1], pickChannel) == channel(v[mid], pickChannel)) --mid;
        // The run reached the front, which would leave the lower box empty, so the cut goes to the
        // run's end instead: 5, 5, 5, 9 is cut at 3. The spread is above 0 here, so a different
        // value follows and both halves get something.
        if (mid == 0) {
            mid = v.size() / 2;
            while (mid < v.size() && channel(v[mid - 1], pickChannel) == channel(v[mid], pickChannel)) ++mid;
        }
        // The upper half must be copied out before the resize drops it.
        Box upper{std::vector<uint32_t>(v.begin() + long(mid), v.end())};
        v.resize(mid);
        boxes.push_back(std::move(upper));
    }
    platform::bmp::IndexedImage img;
    img.width = c.Width();
    img.height = c.Height();
    img.palette = {255, 0, 255}; // index 0: the colour key
    for (const Box& b : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t v : b.colours)
            for (int k = 0; k < 3; ++k) sum[k] += uint64_t(channel(v, k));
        uint8_t mean[3];
        // Adding half the count rounds to the nearest value: a sum of 5 over 2 colours gives 3.
        for (int k = 0; k < 3; ++k) mean[k] = uint8_t((sum[k] + b.colours.size() / 2) / b.colours.size());
        // An opaque colour must not be taken for the key. Green 8 still counts as 2 in the six
        // green bits of a 565 pixel.
        if (world::IsKey565(mean[0], mean[1], mean[2])) mean[1] = 8;
        img.palette.insert(img.palette.end(), mean, mean + 3);
    }
    // Transparent pixels are skipped below and so keep index 0, the key.
    img.indices.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!c.Opaque(int(i % size_t(c.Width())), int(i / size_t(c.Width())))) continue;
        // The search starts at 1 so that no opaque pixel can get the key. The largest possible
        // distance is 3 * 255 * 255 = 195075, well under the starting value.
        int best = 1, bestD = 1 << 30;
        for (size_t p = 1; p * 3 < img.palette.size(); ++p) {
            int d = 0;
            for (int k = 0; k < 3; ++k) {
                int e = int(rgb.rgb[i * 3 + size_t(k)]) - int(img.palette[p * 3 + size_t(k)]);
                d += e * e;
            }
            if (d < bestD) {
                bestD = d;
                best = int(p);
            }
        }
        img.indices[i] = uint8_t(best);
    }
    return img;
}

// Paints from back to front, each layer over the earlier ones. The random values come from one
// sequence, so adding or removing a draw changes everything drawn at random after it.
Canvas LoadingPicture(uint32_t seed) {
    const int W = 640, H = 480;
    Canvas c(W, H);
    Noise2 noise(seed);
    const Rgb top = MakeRgb(96, 186, 206), mid = MakeRgb(22, 92, 132), deep = MakeRgb(6, 30, 58);
    // Water: light under the surface, deepening toward the bed, with a soft haze.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float t = float(y) / float(H);
            // The two gradients share mid and change over at t 0.45, which is row 216.
            Rgb w = t < 0.45f ? Mix(top, mid, Smooth(0, 0.45f, t)) : Mix(mid, deep, Smooth(0.45f, 1.0f, t));
            float haze = 0.04f * noise.Fbm(float(x) / 90, float(y) / 60, 3);
            c.Set(x, y, world::Scale(w, 1 + haze));
        }
    // The surface seen from below: a bright rippled band.
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < W; ++x) {
            float ripple = 0.5f + 0.5f * noise.Fbm(float(x) / 26, float(y) / 7 + 40, 3);
            // The strength falls to almost nothing by row 45, so the band has no hard lower edge.
            float a = (1 - float(y) / 46) * (0.35f + 0.5f * ripple);
            c.Blend(x, y, MakeRgb(210, 244, 240), a * 0.8f);
        }
    // Shafts of sunlight fanning down from above the top left.
    Lcg lcg(seed ^ 0x5eedu);
    for (int k = 0; k < 9; ++k) {
        float x0 = lcg.Range(-40, 520), w0 = lcg.Range(14, 40), spread = lcg.Range(0.15f, 0.35f);
        // The foot of a shaft is shifted right by 123 to 207 pixels and is 2.6 times as wide as
        // its top.
        float x1 = x0 + 420 * spread + 60, w1 = w0 * 2.6f;
        c.Polygon({x0, 0, x0 + w0, 0, x1 + w1, 430, x1, 430}, MakeRgb(200, 240, 236), lcg.Range(0.05f, 0.11f));
    }
    // The sea bed: far ridge, near rocks, kelp.
    const Rgb farRock = MakeRgb(18, 62, 90), nearRock = MakeRgb(8, 30, 46), kelp = MakeRgb(14, 52, 42);
    // The outline starts in the bottom left corner and ends in the bottom right, so the polygon
    // fills everything below the ridge.
    std::vector<float> far{0, float(H)};
    for (int x = 0; x <= W; x += 8) far.insert(far.end(), {float(x), 360 - 40 * noise.Fbm(float(x) / 160, 3.5f, 3)});
    far.insert(far.end(), {float(W), float(H)});
    c.Polygon(far, farRock);
    for (int k = 0; k < 7; ++k) {
        float kx = lcg.Range(20, 620), kh = lcg.Range(90, 200), sway = lcg.Range(-30, 30);
        for (int seg = 0; seg < 12; ++seg) {
            float t0 = float(seg) / 12, t1 = float(seg + 1) / 12;
            // The sway grows with the square of the height, so a stalk bends mostly near its tip.
            // Each segment ends at the t where the next begins, which keeps the stalk unbroken.
            float x0 = kx + sway * t0 * t0 + 6 * std::sin(t0 * 7 + float(k)), x1 = kx + sway * t1 * t1 + 6 * std::sin(t1 * 7 + float(k));
            c.Line(x0, 430 - kh * t0, x1, 430 - kh * t1, 3.0f, kelp);
            // A leaf on every second segment, six to a stalk.
            if (seg % 2 == 1) c.Polygon({x1, 430 - kh * t1, x1 + 16, 424 - kh * t1, x1 + 3, 436 - kh * t1}, kelp, 0.9f);
        }
    }
    std::vector<float> near{0, float(H)};
    // 640 is not a multiple of 6, so the loop runs on to 642; stopping at 636 would leave a
    // slanted gap at the right edge.
    for (int x = 0; x <= W + 5; x += 6) {
        // The last term raises a mound at the right that peaks at x 560, 30 pixels higher than the
        // noise alone.
        float hgt = 412 - 26 * noise.Fbm(float(x) / 70, 9.1f, 4) - 30 * Smooth(380, 560, float(x)) * (1 - Smooth(560, 640, float(x)));
        near.insert(near.end(), {float(x), hgt});
    }
    near.insert(near.end(), {float(W), float(H)});
    c.Polygon(near, nearRock);
    // A school far off and two fish nearer.
    for (int k = 0; k < 14; ++k)
        FishSilhouette(c, 430 + lcg.Range(0, 150), 120 + lcg.Range(0, 70), lcg.Range(10, 16), false, MakeRgb(20, 70, 104), 0.7f);
    FishSilhouette(c, 520, 280, 46, false, MakeRgb(12, 46, 70), 0.9f);
    FishSilhouette(c, 120, 330, 32, true, MakeRgb(14, 54, 80), 0.8f);
    // The diver, and a trail of bubbles rising from the snorkel.
    DiverSilhouette(c, 250, 200, 1.3f, MakeRgb(6, 20, 32));
    for (int k = 0; k < 12; ++k) {
        // The trail starts at the snorkel's tip, which the diver's position and scale put near
        // (294, 171). If the diver is moved or resized, these numbers must follow.
        float by = 168 - float(k) * 13 - lcg.Range(0, 6), bx = 294 + 4 * std::sin(float(k) * 1.7f) + lcg.Range(-3, 3);
        float r = 1.5f + 0.25f * float(k) * lcg.Range(0.6f, 1.0f);
        c.Disc(bx, by, r, MakeRgb(200, 236, 240), 0.55f);
        c.Disc(bx - r * 0.3f, by - r * 0.3f, r * 0.35f, MakeRgb(250, 255, 255), 0.6f);
    }
    // The caption band: plain and dark, with a thin light edge on top.
    for (int y = kCaptionTop; y < H; ++y)
        for (int x = 0; x < W; ++x) c.Set(x, y, MakeRgb(4, 14, 26));
    // Drawn after the band, which also covers row kCaptionTop and would otherwise hide the edge.
    for (int x = 0; x < W; ++x) c.Set(x, kCaptionTop, MakeRgb(60, 130, 150));
    return c;
}

void GenerateDivePictures(Output& out, Rng& rng) {
    const std::string dir = "data\\bitmaps\\";
    WriteBitmap(out, dir + "FogColours.bmp", world::FogColourBitmap());
    WriteBitmap(out, dir + "Loading.bmp", LoadingPicture(uint32_t(rng.Derive("Loading").Next() >> 32)));

    // The default state: no effort, a full tank and no warnings.
    WriteBitmap(out, dir + "DivePanel.bmp", PaintPanel({}));
    // Nine frames side by side, one for each level 0 to 8, giving strips 774 and 378 pixels wide.
    // Frame 3 of the exertion strip starts at x 258.
    Canvas exertion(9 * kExertionWidth, kPanelHeight), oxygen(9 * kOxygenWidth, kPanelHeight);
    for (int level = 0; level < 9; ++level) {
        PanelState st;
        // One panel can show both levels because the two bars occupy separate columns, 128 to 213
        // and 214 to 255.
        st.exertion = level;
        st.oxygen = level;
        Canvas p = PaintPanel(st);
        for (int y = 0; y < kPanelHeight; ++y) {
            for (int x = 0; x < kExertionWidth; ++x) exertion.Set(level * kExertionWidth + x, y, p.At(kExertionX + x, y));
            for (int x = 0; x < kOxygenWidth; ++x) oxygen.Set(level * kOxygenWidth + x, y, p.At(kOxygenX + x, y));
        }
    }
    WriteBitmap(out, dir + "ExertionStrip.bmp", exertion);
    WriteBitmap(out, dir + "OxygenStrip.bmp", oxygen);
    PanelState warn;
    // All three warnings can be lit on one panel, since each glow stays inside its own 128-pixel
    // slot and does not reach the neighbouring cuts.
    warn.clockWarning = warn.depthWarning = warn.compassWarning = true;
    Canvas warned = PaintPanel(warn);
    WriteBitmap(out, dir + "ClockWarning.bmp", Cut(warned, kClockX, 0, kSlotWidth, kPanelHeight));
    WriteBitmap(out, dir + "DepthWarning.bmp", Cut(warned, kDepthX, 0, kSlotWidth, kPanelHeight));
    WriteBitmap(out, dir + "CompassWarning.bmp", Cut(warned, kCompassX, 0, kSlotWidth, kPanelHeight));
    WriteBitmap(out, dir + "TopBar.bmp", PaintTopBar());
    WriteBitmap(out, dir + "PierPanel.bmp", PaintPierPanel());
    WriteBitmap(out, dir + "CrosshairNone.bmp", PaintCrosshair(0));
    WriteBitmap(out, dir + "CrosshairFish.bmp", PaintCrosshair(1));
    WriteBitmap(out, dir + "CrosshairOther.bmp", PaintCrosshair(2));
    // The gun's surroundings are transparent and become palette index 0.
    WriteBitmap8(out, dir + "SpearGun.bmp", PaintGun());
}

} // namespace content::pictures
