#include "content/lib/pictures/Panel.h"

#include "content/lib/pictures/Lettering.h"
#include "content/lib/world/Noise.h"

#include <algorithm>
#include <cmath>

namespace content::pictures {

using world::Canvas;
using world::Clamp01;
using world::kPi;
using world::MakeRgb;
using world::Mix;
using world::Rgb;

namespace {

// One look for the dive's instruments: dark sea-blue metal, pale aqua read-outs, orange accents.
const Rgb kMetalTop = MakeRgb(34, 58, 74), kMetalBottom = MakeRgb(14, 26, 38);
const Rgb kBezel = MakeRgb(8, 16, 24), kBezelLight = MakeRgb(70, 104, 120);
const Rgb kReadout = MakeRgb(186, 218, 206), kReadoutShade = MakeRgb(146, 184, 174);
const Rgb kWarnReadout = MakeRgb(246, 150, 72), kWarnShade = MakeRgb(214, 96, 40), kWarnGlow = MakeRgb(255, 80, 30);
const Rgb kLabel = MakeRgb(150, 192, 204), kAccent = MakeRgb(249, 164, 6);

void Metal(Canvas& c, uint32_t seed) {
    world::Noise2 grain(seed);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            float t = float(y) / float(std::max(1, c.Height() - 1));
            Rgb m = Mix(kMetalTop, kMetalBottom, t);
            // Brushed: fine streaks along x.
            float g = 0.05f * grain.Fbm(float(x) / 40, float(y) * 0.9f, 2);
            c.Set(x, y, world::Scale(m, 1 + g));
        }
    for (int x = 0; x < c.Width(); ++x) {
        c.Blend(x, 0, kBezelLight, 0.9f);
        c.Blend(x, 1, kBezelLight, 0.4f);
        c.Blend(x, c.Height() - 1, kBezel, 0.8f);
    }
}

void Rivet(Canvas& c, float x, float y) {
    c.Disc(x, y, 2.4f, kBezel, 1);
    c.Disc(x - 0.4f, y - 0.4f, 1.6f, kBezelLight, 1);
    c.Disc(x - 0.8f, y - 0.8f, 0.6f, MakeRgb(170, 200, 210), 1);
}

// A read-out window: a dark bezel and a pale face with a soft shadow along its top.
void Readout(Canvas& c, float x0, float y0, float x1, float y1, bool warning) {
    if (warning) RoundedRect(c, x0 - 8, y0 - 8, x1 + 8, y1 + 8, 12, kWarnGlow, 0.35f);
    RoundedRect(c, x0 - 5, y0 - 5, x1 + 5, y1 + 5, 9, kBezel);
    RoundedRect(c, x0 - 4, y0 - 4, x1 + 4, y1 + 4, 8, warning ? kWarnGlow : kBezelLight, 0.5f);
    RoundedRect(c, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 7, kBezel);
    const Rgb face = warning ? kWarnReadout : kReadout, shade = warning ? kWarnShade : kReadoutShade;
    RoundedRect(c, x0, y0, x1, y1, 5, face);
    for (int y = int(y0); y < int(y0) + 6; ++y)
        for (int x = int(x0) + 2; x < int(x1) - 2; ++x) c.Blend(x, y, shade, 0.5f * (1 - float(y - int(y0)) / 6));
}

void ClockSlot(Canvas& c, bool warning) {
    Lettering(c, "DIVE TIME", kClockX + 64, 14, 7, 1.4f, warning ? kAccent : kLabel, Align::Centre);
    Readout(c, float(kClockText.left - 4), float(kClockText.top - 4), float(kClockText.right + 4), float(kClockText.bottom + 4),
            warning);
    Rivet(c, kClockX + 8, 90);
    Rivet(c, kClockX + 118, 90);
}

void DepthSlot(Canvas& c, bool warning) {
    Lettering(c, "DEPTH", kDepthX + 64, 14, 7, 1.4f, warning ? kAccent : kLabel, Align::Centre);
    Readout(c, float(kDepthText.left - 4), float(kDepthText.top - 2), float(kDepthText.right + 4), float(kDepthText.bottom + 2),
            warning);
    // A scale down the side: deeper marks redder.
    for (int k = 0; k < 7; ++k) {
        float y = 26 + float(k) * 9;
        Rgb m = Mix(kLabel, MakeRgb(240, 90, 50), float(k) / 6);
        c.Line(kDepthX + 112, y, kDepthX + 120, y, 1.6f, m);
    }
    Rivet(c, kDepthX + 10, 90);
}

void CompassSlot(Canvas& c, bool warning) {
    const float cx = 447, cy = 50;
    if (warning) c.Disc(cx, cy, 48, kWarnGlow, 0.35f);
    c.Disc(cx, cy, 45, kBezel, 1);
    c.Disc(cx, cy, 44, warning ? kWarnGlow : kBezelLight, 0.5f);
    c.Disc(cx, cy, 42.5f, kBezel, 1);
    c.Disc(cx, cy, 38, warning ? kWarnReadout : kReadout, 1);
    c.Disc(cx, cy + 3, 30, warning ? kWarnShade : kReadoutShade, 0.18f);
    // Ticks on the ring, the north one in orange.
    for (int k = 0; k < 16; ++k) {
        float a = float(k) * kPi / 8, s = std::sin(a), co = -std::cos(a);
        float r0 = k % 2 ? 39.5f : 38.5f, r1 = 42.5f;
        c.Line(cx + s * r0, cy + co * r0, cx + s * r1, cy + co * r1, k % 2 ? 1.0f : 2.0f, k == 0 ? kAccent : kLabel);
    }
    c.Polygon({cx - 4, cy - 44, cx + 4, cy - 44, cx, cy - 37}, kAccent);
}

void ExertionBar(Canvas& c, int level) {
    Lettering(c, "EFFORT", kExertionX + 43, 14, 6, 1.2f, kLabel, Align::Centre);
    const float x0 = kExertionX + 22, x1 = kExertionX + 64;
    RoundedRect(c, x0 - 4, 18, x1 + 4, 92, 5, kBezel);
    for (int k = 0; k < 8; ++k) {
        float y1 = 88 - float(k) * 8.75f, y0 = y1 - 6.5f;
        Rgb lit = k < 4 ? Mix(MakeRgb(80, 220, 140), MakeRgb(240, 220, 70), float(k) / 4)
                        : Mix(MakeRgb(250, 190, 40), MakeRgb(250, 70, 40), float(k - 4) / 3);
        bool on = k < level;
        // Wider toward the top: effort builds up.
        float inset = 8 - float(k);
        RoundedRect(c, x0 + inset, y0, x1 - inset * 0.2f, y1, 1.5f, on ? lit : Mix(kBezel, lit, 0.18f));
        if (on) RoundedRect(c, x0 + inset + 1, y0 + 1, x1 - inset * 0.2f - 1, y0 + 2.5f, 1, MakeRgb(255, 255, 230), 0.35f);
    }
}

void OxygenBar(Canvas& c, int level) {
    Lettering(c, "O2", kOxygenX + 21, 14, 6, 1.2f, kLabel, Align::Centre);
    const float x0 = kOxygenX + 9, x1 = kOxygenX + 33, top = 24, bottom = 90;
    // The tank: valve, body, and the air left in it.
    RoundedRect(c, x0 + 8, 18, x1 - 8, 25, 1.5f, kBezelLight);
    RoundedRect(c, x0 - 2, top - 2, x1 + 2, bottom + 2, 8, kBezel);
    float full = float(8 - level) / 8;
    float level_y = bottom - (bottom - top) * full;
    Rgb air = full > 0.35f ? MakeRgb(90, 200, 230) : full > 0.15f ? MakeRgb(240, 200, 60) : MakeRgb(245, 80, 40);
    RoundedRect(c, x0, top, x1, bottom, 6, Mix(kBezel, MakeRgb(90, 200, 230), 0.15f));
    if (full > 0) {
        for (int y = int(std::ceil(level_y)); y < int(bottom); ++y)
            for (int x = int(x0); x < int(x1); ++x) {
                // Inside the tank's rounded outline only.
                float dx = std::max(0.0f, std::max(x0 + 6 - (float(x) + 0.5f), (float(x) + 0.5f) - (x1 - 6)));
                float dy = std::max({0.0f, (float(y) + 0.5f) - (bottom - 6), top + 6 - (float(y) + 0.5f)});
                if (dx * dx + dy * dy > 36) continue;
                float shine = 1 - 0.5f * std::fabs((float(x) - (x0 + 8)) / (x1 - x0));
                c.Set(x, y, world::Scale(air, 0.7f + 0.35f * shine));
            }
        c.Line(x0 + 2, level_y, x1 - 2, level_y, 1, MakeRgb(230, 250, 255), 0.8f);
    }
    for (int k = 1; k < 4; ++k) c.Line(x1 - 5, top + float(k) * 16.5f, x1, top + float(k) * 16.5f, 1, kLabel, 0.7f);
}

// The maker's plate at the right: a fish and the game's name.
void Plate(Canvas& c) {
    const float x0 = 518, x1 = 632;
    RoundedRect(c, x0, 14, x1, 86, 8, kBezel);
    RoundedRect(c, x0 + 2, 16, x1 - 2, 84, 6, MakeRgb(22, 40, 54));
    const float fx = 575, fy = 42;
    c.Polygon({fx + 30, fy, fx + 8, fy - 13, fx - 14, fy - 9, fx - 24, fy - 18, fx - 22, fy, fx - 24, fy + 18, fx - 14, fy + 9, fx + 8, fy + 12},
              kAccent);
    c.Disc(fx + 18, fy - 3, 2, MakeRgb(22, 40, 54), 1);
    c.Line(fx + 2, fy - 10, fx + 2, fy + 9, 1.2f, MakeRgb(22, 40, 54));
    Lettering(c, "MARROWFIN", 575, 74, 8, 1.5f, kLabel, Align::Centre);
    Rivet(c, x0 + 7, 21);
    Rivet(c, x1 - 7, 21);
    Rivet(c, x0 + 7, 79);
    Rivet(c, x1 - 7, 79);
}

} // namespace

void RoundedRect(Canvas& c, float x0, float y0, float x1, float y1, float r, const Rgb& col, float alpha) {
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    std::vector<float> pts;
    const float cx[4] = {x1 - r, x1 - r, x0 + r, x0 + r}, cy[4] = {y0 + r, y1 - r, y1 - r, y0 + r};
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= 6; ++s) {
            float a = (float(k) - 1 + float(s) / 6) * kPi / 2;
            pts.push_back(cx[k] + r * std::cos(a));
            pts.push_back(cy[k] + r * std::sin(a));
        }
    c.Polygon(pts, col, alpha);
}

Canvas Cut(const Canvas& c, int x, int y, int width, int height) {
    Canvas out(width, height, {}, false);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (c.Opaque(x + i, y + j)) out.Set(i, j, c.At(x + i, y + j));
    return out;
}

Canvas PaintPanel(const PanelState& s) {
    Canvas c(kPanelWidth, kPanelHeight);
    Metal(c, 0x9a11e1u);
    // Grooves between the instruments (away from the columns where the pieces meet).
    for (float x : {float(kDepthX) - 2, float(kCompassX) + 1, 513.0f}) {
        c.Line(x, 6, x, 92, 1.2f, kBezel, 0.8f);
        c.Line(x + 1.2f, 6, x + 1.2f, 92, 0.8f, kBezelLight, 0.4f);
    }
    ClockSlot(c, s.clockWarning);
    ExertionBar(c, std::clamp(s.exertion, 0, 8));
    OxygenBar(c, std::clamp(s.oxygen, 0, 8));
    DepthSlot(c, s.depthWarning);
    CompassSlot(c, s.compassWarning);
    Plate(c);
    return c;
}

Canvas PaintTopBar() {
    Canvas c(640, 25);
    Metal(c, 0x70b4a2u);
    const TextArea& m = kMessageText;
    RoundedRect(c, float(m.left - 7), 2, float(m.right + 7), 23, 4, kBezel);
    RoundedRect(c, float(m.left - 5), 3.5f, float(m.right + 5), 21.5f, 3, kReadout);
    for (int x = m.left - 3; x < m.right + 3; ++x) c.Blend(x, 4, kReadoutShade, 0.6f);
    // Orange bands toward the ends, and the name at the left.
    c.Line(120, 12.5f, 196, 12.5f, 2, kAccent);
    c.Line(551, 12.5f, 625, 12.5f, 2, kAccent);
    Lettering(c, "MARROWFIN", 14, 17, 9, 1.6f, kLabel);
    Rivet(c, 6, 12.5f);
    Rivet(c, 634, 12.5f);
    return c;
}

Canvas PaintPierPanel() {
    Canvas c(640, 98);
    // Weathered planks of the pier, running across.
    world::Noise2 wood(0x91e7u);
    const Rgb plankA = MakeRgb(120, 84, 52), plankB = MakeRgb(84, 56, 34);
    for (int y = 0; y < 98; ++y)
        for (int x = 0; x < 640; ++x) {
            int plank = y / 25;
            float grain = wood.Fbm(float(x) / 70 + float(plank) * 13, float(y) / 3, 3);
            Rgb w = Mix(plankB, plankA, Clamp01(0.55f + 0.6f * grain));
            if (y % 25 == 0 || y % 25 == 24) w = world::Scale(w, 0.45f);
            c.Set(x, y, w);
        }
    for (int plank = 0; plank < 4; ++plank)
        for (float x : {18.0f, 622.0f}) c.Disc(x, float(plank) * 25 + 12, 2.2f, MakeRgb(40, 36, 34), 1);
    // The board the catch is written on: pale, with a dark frame.
    const TextArea& t = kPierText;
    RoundedRect(c, float(t.left - 12), float(t.top - 10), float(t.right + 12), float(t.bottom + 10), 6, MakeRgb(46, 30, 18));
    RoundedRect(c, float(t.left - 8), float(t.top - 6), float(t.right + 8), float(t.bottom + 6), 4, MakeRgb(236, 226, 196));
    for (int y = t.top - 6; y < t.bottom + 6; ++y)
        for (int x = t.left - 8; x < t.right + 8; ++x)
            c.Blend(x, y, MakeRgb(200, 186, 150), 0.25f * Clamp01(0.5f + wood.Fbm(float(x) / 30, float(y) / 12 + 50, 2)));
    for (float x : {float(t.left - 3), float(t.right + 3)}) {
        c.Disc(x, float(t.top - 1), 1.8f, MakeRgb(90, 80, 70), 1);
        c.Disc(x, float(t.bottom + 1), 1.8f, MakeRgb(90, 80, 70), 1);
    }
    Lettering(c, "WEIGH-IN", 340, 84, 8, 1.8f, MakeRgb(236, 226, 196), Align::Centre);
    // A hanging scale at the left, a coil of rope at the right.
    const float sx = 76, sy = 50;
    c.Line(sx, 4, sx, 18, 2, MakeRgb(60, 60, 60));
    c.Disc(sx, sy, 26, MakeRgb(40, 40, 44), 1);
    c.Disc(sx, sy, 22, MakeRgb(236, 226, 196), 1);
    for (int k = 0; k < 12; ++k) {
        float a = float(k) * kPi / 6;
        c.Line(sx + 18 * std::sin(a), sy - 18 * std::cos(a), sx + 21 * std::sin(a), sy - 21 * std::cos(a), 1.2f, MakeRgb(40, 40, 44));
    }
    c.Line(sx, sy, sx + 12, sy - 11, 2, MakeRgb(200, 40, 30));
    c.Disc(sx, sy, 2.5f, MakeRgb(40, 40, 44), 1);
    const float rx = 575, ry = 49;
    for (int k = 0; k < 5; ++k) c.Disc(rx, ry, 27 - float(k) * 5, k % 2 ? MakeRgb(150, 120, 70) : MakeRgb(196, 164, 104), 1);
    c.Disc(rx, ry, 4, MakeRgb(84, 56, 34), 1);
    return c;
}

Canvas PaintCrosshair(int kind) {
    Canvas c(16, 16, {}, false);
    const float m = 7.5f;
    if (kind == 1) {
        // On a game fish: a bold orange ring with a dot.
        const Rgb o = MakeRgb(255, 150, 20);
        for (int k = 0; k < 4; ++k) {
            float a = float(k) * kPi / 2;
            c.Line(m + 7.5f * std::cos(a), m + 7.5f * std::sin(a), m + 3.5f * std::cos(a), m + 3.5f * std::sin(a), 2, o);
        }
        for (int k = 0; k < 24; ++k) {
            float a0 = float(k) * kPi / 12, a1 = float(k + 1) * kPi / 12;
            c.Line(m + 5 * std::cos(a0), m + 5 * std::sin(a0), m + 5 * std::cos(a1), m + 5 * std::sin(a1), 1.5f, o);
        }
        c.Disc(m, m, 1.2f, MakeRgb(255, 60, 30), 1);
    } else if (kind == 2) {
        // On another creature: a pale yellow cross.
        const Rgb y = MakeRgb(240, 230, 140);
        c.Line(m, 1, m, 5.5f, 1.5f, y);
        c.Line(m, 9.5f, m, 14, 1.5f, y);
        c.Line(1, m, 5.5f, m, 1.5f, y);
        c.Line(9.5f, m, 14, m, 1.5f, y);
        c.Disc(m, m, 1, y, 1);
    } else {
        // Nothing: four thin white ticks.
        const Rgb w = MakeRgb(230, 244, 244);
        c.Line(m, 2, m, 5.5f, 1, w);
        c.Line(m, 9.5f, m, 13, 1, w);
        c.Line(2, m, 5.5f, m, 1, w);
        c.Line(9.5f, m, 13, m, 1, w);
    }
    return c;
}

Canvas PaintGun() {
    Canvas c(248, 199, {}, false);
    // The gun runs from the hand at the bottom right toward the crosshair, up and to the left;
    // d is the unit direction from the butt to the muzzle, n across it.
    const float bx = 236, by = 196, mx = 22, my = 16;
    const float len = std::hypot(mx - bx, my - by), dx = (mx - bx) / len, dy = (my - by) / len, nx = -dy, ny = dx;
    auto at = [&](float t, float across, float& x, float& y) {
        x = bx + dx * t * len + nx * across;
        y = by + dy * t * len + ny * across;
    };
    // Width across the gun shrinks toward the muzzle (perspective).
    auto width = [&](float t) { return 24 * (1 - t) + 8 * t; };
    auto point = [&](float t, float across, float& x, float& y) { at(t, across * width(t), x, y); };
    auto quad = [&](float t0, float t1, float a0, float a1, const Rgb& col, float alpha = 1) {
        float p[8];
        point(t0, a0, p[0], p[1]);
        point(t1, a0, p[2], p[3]);
        point(t1, a1, p[4], p[5]);
        point(t0, a1, p[6], p[7]);
        c.Polygon({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}, col, alpha);
    };
    // The wooden stock seen from above and behind: its top (across < -0.15) catches the light,
    // its right side is in shade.
    const Rgb teak = MakeRgb(140, 86, 46), teakDark = MakeRgb(70, 40, 20), teakLight = MakeRgb(194, 136, 80);
    quad(0.0f, 1.0f, -1, 1, teakDark);
    quad(0.0f, 1.0f, -0.92f, 0.85f, teak);
    quad(0.0f, 1.0f, -0.92f, -0.15f, teakLight);
    for (int k = 0; k < 9; ++k) {
        float off = -0.85f + float(k) * 0.2f;
        quad(0.02f, 0.98f, off, off + 0.04f, teakDark, 0.22f);
    }
    // The grip and trigger guard under the stock (behind the panel, mostly).
    {
        float p[8];
        point(0.08f, 0.9f, p[0], p[1]);
        point(0.22f, 0.9f, p[2], p[3]);
        point(0.15f, 3.2f, p[4], p[5]);
        point(0.03f, 3.0f, p[6], p[7]);
        c.Polygon({p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}, MakeRgb(34, 36, 40));
    }
    // The muzzle: a dark block wider than the stock, holding the bands.
    quad(0.93f, 1.0f, -1.9f, 1.3f, MakeRgb(28, 28, 30));
    quad(0.93f, 0.95f, -1.9f, 1.3f, MakeRgb(70, 70, 74));
    // The spear along the top of the stock, its tip well beyond the muzzle.
    float sx0, sy0, sx1, sy1, tx, ty;
    point(0.2f, -0.55f, sx0, sy0);
    point(1.06f, -0.55f, sx1, sy1);
    point(1.1f, -0.55f, tx, ty);
    c.Line(sx0, sy0, sx1, sy1, 2.6f, MakeRgb(60, 66, 72));
    c.Line(sx0 - 0.5f, sy0 - 0.5f, sx1 - 0.3f, sy1 - 0.3f, 1.0f, MakeRgb(214, 222, 230));
    c.Line(sx1, sy1, tx, ty, 1.6f, MakeRgb(230, 236, 240));
    // The stretched bands: orange tubing from each side of the muzzle back to the wishbone in
    // the spear's notch, raised above the stock.
    float nx0, ny0;
    point(0.4f, -0.55f, nx0, ny0);
    const Rgb band = MakeRgb(246, 156, 22), bandDark = MakeRgb(160, 84, 10);
    for (float side : {-1.75f, 1.15f}) {
        float ex, ey;
        point(0.965f, side, ex, ey);
        c.Line(ex, ey, nx0, ny0, 4.0f, bandDark);
        c.Line(ex, ey, nx0, ny0, 2.4f, band);
        c.Line(ex, ey, nx0, ny0, 0.8f, MakeRgb(255, 214, 120), 0.8f);
    }
    c.Disc(nx0, ny0, 3.4f, MakeRgb(60, 60, 60), 1);
    c.Disc(nx0 - 0.6f, ny0 - 0.6f, 2.2f, MakeRgb(210, 210, 200), 1); // the wishbone
    // The gloved hand round the grip.
    float hx, hy;
    point(0.1f, 1.9f, hx, hy);
    c.Disc(hx, hy, 21, MakeRgb(20, 26, 32), 1);
    c.Disc(hx - 5, hy - 7, 12, MakeRgb(36, 46, 56), 1);
    return c;
}

} // namespace content::pictures
