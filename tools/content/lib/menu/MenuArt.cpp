/*
 * Paints the menu's still pictures in code and writes them as bitmaps. The large screens start
 * from one underwater scene that a seed and a set of colours vary; they are then darkened in the
 * middle, and tables, slots or lettering go on top, so the order of drawing decides what stays
 * visible. The small controls and the pointer are drawn on canvases of their own. GenerateMenuArt
 * derives the seeds from picture names or location codes and passes every finished canvas to the
 * output.
 */
#include "content/lib/menu/MenuArt.h"

#include "content/lib/pictures/Lettering.h"
#include "content/lib/world/Noise.h"
#include "platform/gfx/Bmp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace content::menu {

using pictures::Align;
using pictures::Lettering;
using world::Lcg;
using world::MakeRgb;
using world::Mix;
using world::Noise2;
using world::Scale;
using world::Smooth;

namespace {

// The size of the canvas WaterScene makes. Many coordinates further down are plain numbers that
// assume 640 x 480, so changing these two alone would not rescale the pictures.
constexpr int W = 640, H = 480;
const std::string kDir = "MenuData\\bitmaps\\";

// A 24-bit bitmap has no alpha channel, so a picture with a cut-out shape, such as the pointer,
// has to rely on a key colour.
void WriteBitmap(Output& out, const std::string& name, const Canvas& c) {
    out.Write(name, platform::bmp::Encode24(c.ToImage()));
}

// Takes the generator by value, so drawing the number does not advance the caller's copy.
uint32_t Seed32(Rng r) { return uint32_t(r.Next() >> 32); }

// (x, y) is the middle of the fish's length: the nose lies len / 2 ahead and the tail tips len / 2
// behind, and d mirrors both shapes. The tail starts at 0.28 len, just inside the body's end at
// 0.3 len, so no gap shows between them.
void Fish(Canvas& c, float x, float y, float len, bool right, const Rgb& col, float alpha) {
    const float d = right ? 1.0f : -1.0f;
    c.Polygon({x + d * len * 0.5f, y, x + d * len * 0.15f, y - len * 0.2f, x - d * len * 0.3f, y - len * 0.07f,
               x - d * len * 0.3f, y + len * 0.07f, x + d * len * 0.15f, y + len * 0.18f},
              col, alpha);
    c.Polygon({x - d * len * 0.28f, y, x - d * len * 0.5f, y - len * 0.16f, x - d * len * 0.46f, y, x - d * len * 0.5f,
               y + len * 0.16f},
              col, alpha);
}

enum class Growth { Kelp, Coral };

// The colours of one scene: top, mid and deep run down the open water, bed fills the near ground,
// and growth colours the kelp or coral that kind selects.
struct Water {
    Rgb top, mid, deep, bed, growth;
    Growth kind = Growth::Kelp;
};

// Open water seen level from mid depth: bright surface band, sun shafts, a far ridge, the
// growth of the place on the near bed, a school in the distance.
Canvas WaterScene(const Water& w, uint32_t seed) {
    // Painted from far to near, since later shapes cover earlier ones. The placements come from
    // one random sequence, so an added or removed draw changes everything placed after it.
    Canvas c(W, H);
    Noise2 noise(seed);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float t = float(y) / float(H);
            // Two blends that both give w.mid at t = 0.45 (row 216), so no seam shows where they
            // meet.
            Rgb col = t < 0.45f ? Mix(w.top, w.mid, Smooth(0, 0.45f, t)) : Mix(w.mid, w.deep, Smooth(0.45f, 1.0f, t));
            c.Set(x, y, Scale(col, 1 + 0.05f * noise.Fbm(float(x) / 90, float(y) / 60, 3)));
        }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < W; ++x) {
            // The offset of 40 reads a part of the noise that the water's own shading above, which
            // stays below 8 in y, does not reach, so the ripples do not repeat its pattern.
            float ripple = 0.5f + 0.5f * noise.Fbm(float(x) / 26, float(y) / 7 + 40, 3);
            // The opacity falls to nothing towards row 40, so the band has no lower edge. At row 0
            // with a ripple of 0.5 it is (0.3 + 0.25) * 0.7 = 0.385.
            c.Blend(x, y, MakeRgb(210, 244, 240), (1 - float(y) / 40) * (0.3f + 0.5f * ripple) * 0.7f);
        }
    Lcg lcg(seed ^ 0x5eedu);
    for (int k = 0; k < 8; ++k) {
        // A shaft widens 2.6 times on its way down and leans to the right: one 20 wide at the
        // surface is 52 wide at row 440. Some start left of the picture and enter it lower down.
        float x0 = lcg.Range(-60, 600), w0 = lcg.Range(14, 40), x1 = x0 + lcg.Range(40, 160), w1 = w0 * 2.6f;
        c.Polygon({x0, 0, x0 + w0, 0, x1 + w1, 440, x1, 440}, MakeRgb(200, 240, 236), lcg.Range(0.04f, 0.09f));
    }
    // The outline starts and ends at the bottom corners, so the polygon fills everything below the
    // ridge. The fixed second noise coordinate turns the 2D noise into a single height curve.
    std::vector<float> far{0, float(H)};
    for (int x = 0; x <= W; x += 8) far.insert(far.end(), {float(x), 370 - 45 * noise.Fbm(float(x) / 160, 3.5f, 3)});
    far.insert(far.end(), {float(W), float(H)});
    c.Polygon(far, Mix(w.mid, w.deep, 0.6f));
    for (int k = 0; k < 16; ++k)
        Fish(c, 60 + lcg.Range(0, 160), 130 + lcg.Range(0, 60), lcg.Range(9, 14), true, Mix(w.mid, w.deep, 0.5f), 0.6f);
    if (w.kind == Growth::Kelp) {
        for (int k = 0; k < 9; ++k) {
            // The stem is rooted at row 440 and its tip ends between rows 110 and 280. The sway
            // grows with the square of the height, so the foot hardly moves while the top leans
            // fully.
            float kx = lcg.Range(0, 640), kh = lcg.Range(160, 330), sway = lcg.Range(-30, 30);
            for (int seg = 0; seg < 14; ++seg) {
                float t0 = float(seg) / 14, t1 = float(seg + 1) / 14;
                float x0 = kx + sway * t0 * t0 + 6 * std::sin(t0 * 7 + float(k));
                float x1 = kx + sway * t1 * t1 + 6 * std::sin(t1 * 7 + float(k));
                c.Line(x0, 440 - kh * t0, x1, 440 - kh * t1, 3.0f, w.growth, 0.9f);
                // Odd segments carry a leaf on the right and even ones on the left, fixed at the
                // segment's upper end.
                if (seg % 2 == 1) c.Polygon({x1, 440 - kh * t1, x1 + 18, 433 - kh * t1, x1 + 3, 446 - kh * t1}, w.growth, 0.85f);
                else c.Polygon({x1, 440 - kh * t1, x1 - 16, 434 - kh * t1, x1 - 3, 446 - kh * t1}, w.growth, 0.85f);
            }
        }
    } else {
        for (int k = 0; k < 26; ++k) {
            float cx = lcg.Range(0, 640), base = 430 + lcg.Range(0, 30), r = lcg.Range(14, 40);
            Rgb col = Mix(w.growth, w.deep, lcg.Range(0, 0.4f));
            // k % 3 cycles through the three forms, so a scene gets a steady mix of them whatever
            // the seed.
            if (k % 3 == 0) { // a branching coral
                for (int b = 0; b < 7; ++b) {
                    // Rows count downward, so -1.57 radians points straight up; the branches fan
                    // out up to 0.9 radians to either side.
                    float a = -1.57f + lcg.Range(-0.9f, 0.9f), len = r * lcg.Range(1.0f, 1.8f);
                    c.Line(cx, base, cx + std::cos(a) * len, base + std::sin(a) * len, 3.5f, col);
                    c.Disc(cx + std::cos(a) * len, base + std::sin(a) * len, 2.5f, col, 1);
                }
            } else if (k % 3 == 1) { // a table coral
                c.Line(cx, base, cx, base - r * 0.8f, 5, col);
                c.Polygon({cx - r * 1.4f, base - r * 0.8f, cx + r * 1.4f, base - r * 0.85f, cx + r * 1.2f, base - r,
                           cx - r * 1.2f, base - r * 0.95f},
                          col);
            } else { // a head coral
                c.Disc(cx, base, r, col, 1);
            }
        }
    }
    std::vector<float> near{0, float(H)};
    // 640 is not a multiple of 6, so the loop runs on to x = 642. Stopping at W would end the
    // curve at 636 and cut a sliver off the bed at the right edge.
    for (int x = 0; x <= W + 5; x += 6) near.insert(near.end(), {float(x), 445 - 22 * noise.Fbm(float(x) / 70, 9.1f, 4)});
    near.insert(near.end(), {float(W), float(H)});
    c.Polygon(near, w.bed);
    return c;
}

// Darkens the middle of the picture, where the screens put their labels, so light text reads.
void Vignette(Canvas& c, float strength) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // An ellipse centred on (320, 250). At its centre the brightness is 1 - strength, and
            // max() leaves everything outside it unchanged.
            float dx = (float(x) - 320) / 330, dy = (float(y) - 250) / 290;
            float k = 1 - strength * std::max(0.0f, 1 - (dx * dx + dy * dy));
            c.At(x, y) = Scale(c.At(x, y), k);
        }
}

void Panel(Canvas& c, float x0, float y0, float x1, float y1, float alpha) {
    c.Polygon({x0, y0, x1, y0, x1, y1, x0, y1}, MakeRgb(4, 18, 32), alpha);
    c.Line(x0, y0, x1, y0, 1.2f, MakeRgb(90, 170, 180), 0.8f);
    c.Line(x0, y1, x1, y1, 1.2f, MakeRgb(90, 170, 180), 0.8f);
}

const Water kMenuWater{MakeRgb(70, 160, 186), MakeRgb(18, 78, 116), MakeRgb(4, 24, 46), MakeRgb(6, 22, 34),
                       MakeRgb(12, 46, 40), Growth::Kelp};

// A record table's picture: the table's name, the column heads over the area the game writes
// its rows into (10, 124)-(630, 420), faint bands behind the rows.
Canvas RecordTable(const char* title, uint32_t seed) {
    Canvas c = WaterScene(kMenuWater, seed);
    Vignette(c, 0.35f);
    Panel(c, 4, 92, 636, 420, 0.72f);
    // Rows are 22 pixels apart and the even ones get a band, the last from 388 to 409, inside the
    // panel that ends at 420.
    for (int k = 0; k < 13; ++k)
        if (k % 2 == 0) c.Polygon({8, float(124 + 22 * k), 632, float(124 + 22 * k), 632, float(145 + 22 * k), 8, float(145 + 22 * k)}, MakeRgb(30, 80, 100), 0.35f);
    const Rgb orange = MakeRgb(249, 164, 6), pale = MakeRgb(170, 225, 230);
    Lettering(c, title, 320, 62, 28, 4, orange, Align::Centre);
    const struct { float x; const char* text; } heads[] = {{10, "DIVER"}, {176, "PLACE"}, {283, "SPECIES"}, {420, "WEIGHT"}, {526, "POINTS"}};
    for (const auto& h : heads) Lettering(c, h.text, h.x, 114, 11, 2, pale);
    return c;
}

// The collection: six rows of locations, a name cell and three target slots each. The plain
// picture shows empty slots; the tile sheet holds every cell filled, in the same grid.
Canvas CollectionPicture(bool filled, uint32_t seed) {
    // Called with the same seed, both versions get identical water and shading; just the contents
    // of the cells differ.
    Canvas c = WaterScene(kMenuWater, seed);
    Vignette(c, 0.3f);
    const auto& locs = world::Locations();
    for (int row = 0; row < 6; ++row) {
        // The last row sits one pixel lower, at 381, so its cell ends at 457, exactly where the
        // buttons' strip begins.
        const float top = float(kCellHeight * row + (row == 5 ? 1 : 0));
        // The index is not checked, so the location list must hold at least six entries.
        const world::LocationInfo& loc = locs[size_t(row)];
        for (int col = 0; col < 4; ++col) {
            // A margin of 3 on every side leaves 6 pixels between neighbouring cells: the first
            // column spans 3 to 157 and the next starts at 163.
            const float x0 = float(col * kCellWidth) + 3, y0 = top + 3, x1 = x0 + kCellWidth - 6, y1 = y0 + kCellHeight - 6;
            if (col == 0) {
                // The game writes the location's name in black, centred: a pale plate.
                Rgb plate = filled ? MakeRgb(252, 200, 103) : Mix(loc.waterUnder, MakeRgb(255, 255, 255), 0.35f);
                c.Polygon({x0, y0, x1, y0, x1, y1, x0, y1}, plate, 0.95f);
                c.Line(x0, y1, x1, y1, 2, Scale(loc.fog, 0.6f));
                continue;
            }
            c.Polygon({x0, y0, x1, y0, x1, y1, x0, y1}, filled ? Scale(loc.fog, 0.9f) : MakeRgb(4, 18, 32), 0.8f);
            c.Line(x0, y0, x1, y0, 1, MakeRgb(90, 170, 180), 0.7f);
            c.Line(x0, y1, x1, y1, 1, MakeRgb(90, 170, 180), 0.7f);
            // The slot's fish, below the line the game writes at the top left.
            const float fx = x0 + 80, fy = y0 + 44, len = 92;
            if (filled) {
                // The body reaches about 18 pixels above fy, which leaves some 25 pixels at the
                // top of the slot for the game's text.
                Fish(c, fx, fy, len, true, MakeRgb(200, 230, 235), 0.95f);
                c.Disc(fx + len * 0.36f, fy - 3, 2.2f, MakeRgb(10, 20, 30), 1);
            } else {
                // An empty slot shows the same outline, faint and without an eye.
                Fish(c, fx, fy, len, true, MakeRgb(40, 90, 110), 0.5f);
            }
        }
    }
    // Below the grid: the buttons' strip.
    c.Polygon({0, 457, 640, 457, 640, 480, 0, 480}, MakeRgb(4, 14, 26), 1);
    return c;
}

// The edge is one pixel wide and lies inside the given size, so it takes nothing beyond w x h.
Canvas Flat(int w, int h, const Rgb& fill, const Rgb& edge) {
    Canvas c(w, h, fill);
    for (int x = 0; x < w; ++x) {
        c.Set(x, 0, edge);
        c.Set(x, h - 1, edge);
    }
    for (int y = 0; y < h; ++y) {
        c.Set(0, y, edge);
        c.Set(w - 1, y, edge);
    }
    return c;
}

Canvas ComboButton(bool down) {
    Canvas c = Flat(16, 16, down ? MakeRgb(249, 164, 6) : MakeRgb(24, 78, 104), MakeRgb(90, 170, 180));
    const Rgb arrow = down ? MakeRgb(20, 30, 40) : MakeRgb(220, 240, 240);
    c.Polygon({4, 6, 12, 6, 8, 11}, arrow);
    return c;
}

Canvas SliderThumb() {
    Canvas c(12, 20, {}, false);
    // The point at (6, 19) is in the middle of the 12 pixel width and marks the position along the
    // track.
    c.Polygon({1, 1, 11, 1, 11, 14, 6, 19, 1, 14}, MakeRgb(249, 164, 6));
    c.Line(2, 2, 10, 2, 1, MakeRgb(252, 220, 160));
    return c;
}

Canvas SliderTrack() {
    Canvas c(64, 20, MakeRgb(4, 18, 32));
    // The groove is four rows in the middle of the 20 pixel height; the darker first row makes it
    // look sunken.
    for (int x = 0; x < 64; ++x)
        for (int y = 8; y < 12; ++y) c.Set(x, y, y == 8 ? MakeRgb(10, 30, 44) : MakeRgb(70, 140, 160));
    return c;
}

Canvas Progress(int kind) { // 0 frame, 1 fill, 2 empty
    if (kind == 0) return Flat(64, 16, MakeRgb(4, 18, 32), MakeRgb(90, 170, 180));
    Canvas c(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            // The distance from the centre line, which lies between rows 7 and 8: 0.0625 at those
            // rows and 0.9375 at rows 0 and 15. All columns are alike, so the strip can be cut at
            // any width without a visible seam.
            float t = std::fabs(float(y) - 7.5f) / 8;
            c.Set(x, y, kind == 1 ? Mix(MakeRgb(252, 200, 103), MakeRgb(200, 110, 4), t) : Mix(MakeRgb(20, 56, 76), MakeRgb(8, 26, 40), t));
        }
    return c;
}

} // namespace

Canvas MenuBackground(uint32_t seed) {
    Canvas c = WaterScene(kMenuWater, seed);
    Vignette(c, 0.5f);
    return c;
}

// GenerateMenuArt saves each location's picture under this same name, so callers that need the
// path should ask here instead of building it.
std::string LocationBackgroundName(const world::LocationInfo& loc) { return kDir + "Location_" + loc.code + ".bmp"; }

Canvas LocationBackground(const world::LocationInfo& loc, uint32_t seed) {
    // One kelp feature is enough to make it a kelp scene; a location without any gets coral.
    const bool kelp = std::any_of(loc.features.begin(), loc.features.end(),
                                  [](const world::FeaturePlacement& f) { return std::string(f.model) == "giantkelp"; });
    // The place's own colours fill the scene: lightened waterUnder at the surface, waterTop at mid
    // depth, and the fog colour darkened for the deep and again by half for the bed.
    Water w{Mix(loc.waterUnder, MakeRgb(220, 245, 245), 0.2f), loc.waterTop, Scale(loc.fog, 0.3f), Scale(loc.fog, 0.15f),
            kelp ? MakeRgb(40, 70, 30) : MakeRgb(150, 90, 90), kelp ? Growth::Kelp : Growth::Coral};
    Canvas c = WaterScene(w, seed);
    Vignette(c, 0.45f);
    // The name of the place along the bottom, under the screen's buttons' row.
    std::string name = loc.name;
    // The cast matters because toupper is undefined for negative char values other than EOF.
    for (char& ch : name) ch = char(std::toupper((unsigned char)ch));
    Lettering(c, name, 630, 472, 12, 2, MakeRgb(200, 235, 235), Align::Right, 0.8f);
    return c;
}

Canvas PointerFrame(int n) {
    Canvas c(kPointerSize, kPointerSize, {}, false);
    // A full sine turn over the frames: the swing is 0 at frame 0, 3.5 at frame 6 and -3.5 at
    // frame 18. Frame 24 would equal frame 0, so the animation loops without a jump.
    const float phase = float(n) / float(kPointerFrames) * 2 * 3.14159265f;
    // Along the diagonal from the nose at (1, 1); the tail swings across it.
    const float ux = 0.7071f, uy = 0.7071f, vx = -0.7071f, vy = 0.7071f;
    // Turns a place on the fish (distance from the nose, distance sideways) into pixels: P(0, 0)
    // is (1, 1) and P(10, 0) is about (8.1, 8.1).
    auto P = [&](float along, float across) { return std::pair<float, float>{1 + ux * along + vx * across, 1 + uy * along + vy * across}; };
    const float swing = 3.5f * std::sin(phase);
    std::vector<float> body;
    // The body's end and the fin's root both move by 0.3 of the swing while the fin's tips move by
    // all of it, so the fish bends towards the tail and the fin stays attached.
    const float outline[][2] = {{0, 0}, {6, -4.5f}, {14, -4}, {21, -1.5f + swing * 0.3f}, {21, 1.5f + swing * 0.3f}, {14, 4}, {6, 4.5f}};
    for (const auto& p : outline) {
        auto [x, y] = P(p[0], p[1]);
        body.insert(body.end(), {x, y});
    }
    std::vector<float> tail;
    const float fin[][2] = {{20, swing * 0.3f}, {30, -6 + swing}, {27, swing}, {30, 6 + swing}};
    for (const auto& p : fin) {
        auto [x, y] = P(p[0], p[1]);
        tail.insert(tail.end(), {x, y});
    }
    // The tail goes first so that the body covers the joint.
    c.Polygon(tail, MakeRgb(200, 110, 4));
    c.Polygon(body, MakeRgb(249, 164, 6));
    auto [sx, sy] = P(10, -2.5f);
    auto [ex, ey] = P(10, 2.5f);
    c.Line(sx, sy, ex, ey, 1.2f, MakeRgb(255, 236, 190)); // a pale band
    auto [eyeX, eyeY] = P(4, -1.5f);
    c.Disc(eyeX, eyeY, 1.1f, MakeRgb(10, 20, 30), 1);
    // A bubble rising from the gills, once a beat.
    float rise = float(n % 12) / 12;
    // The bubble starts again every 12 frames, twice in the loop. It drifts outward, grows and
    // fades to about 0.07 opacity by its last frame, so the restart is hard to notice.
    auto [bx, by] = P(8 - 6 * rise, -6 - 4 * rise);
    c.Disc(bx, by, 1.3f + rise, MakeRgb(200, 236, 240), 0.8f * (1 - rise));
    return c;
}

void GenerateMenuArt(Output& out, Rng& rng) {
    WriteBitmap(out, kDir + "Background.bmp", MenuBackground(Seed32(rng.Derive("Background"))));
    WriteBitmap(out, kDir + "WorldRecords.bmp", RecordTable("WORLD RECORDS", Seed32(rng.Derive("WorldRecords"))));
    WriteBitmap(out, kDir + "SingleDiveRecords.bmp", RecordTable("SINGLE DIVES", Seed32(rng.Derive("SingleDiveRecords"))));
    WriteBitmap(out, kDir + "CampaignRecords.bmp", RecordTable("CAMPAIGN DIVES", Seed32(rng.Derive("CampaignRecords"))));
    // One seed serves both collection pictures. With two, the water around a filled tile would not
    // match the plain picture it belongs to.
    const uint32_t collectionSeed = Seed32(rng.Derive("Collection"));
    WriteBitmap(out, kDir + "Collection.bmp", CollectionPicture(false, collectionSeed));
    WriteBitmap(out, kDir + "CollectionTiles.bmp", CollectionPicture(true, collectionSeed));
    WriteBitmap(out, kDir + "ComboButtonUp.bmp", ComboButton(false));
    WriteBitmap(out, kDir + "ComboButtonDown.bmp", ComboButton(true));
    WriteBitmap(out, kDir + "ComboField.bmp", Flat(64, 20, MakeRgb(200, 230, 232), MakeRgb(40, 110, 130)));
    WriteBitmap(out, kDir + "ListBackground.bmp", Flat(64, 64, MakeRgb(186, 220, 226), MakeRgb(40, 110, 130)));
    WriteBitmap(out, kDir + "SliderThumb.bmp", SliderThumb());
    WriteBitmap(out, kDir + "SliderTrack.bmp", SliderTrack());
    WriteBitmap(out, kDir + "ProgressFrame.bmp", Progress(0));
    WriteBitmap(out, kDir + "ProgressFill.bmp", Progress(1));
    WriteBitmap(out, kDir + "ProgressEmpty.bmp", Progress(2));
    for (int n = 0; n < kPointerFrames; ++n) {
        char name[32];
        // Files count from 1 while frames count from 0, so frame 0 becomes Pointer01.bmp and frame
        // 23 Pointer24.bmp.
        std::snprintf(name, sizeof name, "Pointer%02d.bmp", n + 1);
        WriteBitmap(out, kDir + name, PointerFrame(n));
    }
    for (const world::LocationInfo& loc : world::Locations())
        WriteBitmap(out, LocationBackgroundName(loc), LocationBackground(loc, Seed32(rng.Derive(loc.code))));
}

} // namespace content::menu
