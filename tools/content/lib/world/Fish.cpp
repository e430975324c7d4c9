/*
 * Builds a textured, animated fish from a FishDesign. Outline turns the design's proportions into
 * body heights and widths along the length, and free helpers derive the tail, fin and finlet
 * shapes from it. FishPainter draws those shapes into the texture, while Builder makes geometry
 * from the same shapes and asks the painter where each side-view vertex falls, so paint and mesh
 * agree. BuildFish runs the two in turn, then adds the tail-beat frames and scales to world size.
 * Up to that last step lengths are fractions of the fish's length, with s running from snout or
 * bill tip to tail tip.
 */
#include "content/lib/world/Fish.h"
#include "content/lib/world/Noise.h"

#include <algorithm>
#include <cmath>

namespace content::world {

namespace {

constexpr float kSideView = 0.75f; // share of the texture height the side view takes

// The outline of a design in model units with the length 1, head at s = 0.
struct Outline {
    // A reference, so the design must outlive the outline.
    const FishDesign& d;
    float bodyLen() const { return d.bodyEnd - d.bill; }
    float billRadius() const { return d.bill > 0 ? 0.010f : 0.0f; }
    // Half the body height at s, in three parts: a thin bill, a sine rise to the deepest point,
    // and a cosine-squared fall to the tail base. With depth 0.25, bodyEnd 0.8, no bill and
    // peduncle 0.12, it peaks at 0.25 * 0.8 / 2 = 0.1 and ends at 0.012.
    float halfH(float s) const {
        // Points past the tail base keep its height, and negative s never reaches pow, which would
        // give NaN.
        s = std::clamp(s, 0.0f, d.bodyEnd);
        float rb = billRadius();
        // Not taken when bill is 0, since the clamped s is never below 0; this also avoids
        // dividing by zero.
        if (s < d.bill) return rb * std::pow(s / d.bill, 0.6f);
        float q = (s - d.bill) / bodyLen();
        float f;
        if (q <= d.peak) {
            f = std::pow(std::sin(kPi / 2 * q / d.peak), d.nose);
        } else {
            float g = (q - d.peak) / (1 - d.peak);
            float c = std::cos(kPi / 2 * g);
            f = d.peduncle + (1 - d.peduncle) * c * c;
        }
        // The rise starts from zero at the head, so the bill radius is the floor that keeps the
        // body from pinching shut where the bill joins it.
        return std::max(rb, d.depth * bodyLen() / 2 * f);
    }
    // The bill is round; the body's width is its height times the design's factor.
    float halfW(float s) const { return s < d.bill ? halfH(s) : d.width * halfH(s); }
    // The arch moves height from belly to back and keeps the total: half height 0.1 with arch 0.05
    // gives 0.105 above and -0.095 below.
    float top(float s) const { return halfH(s) * (1 + d.arch); }
    float bottom(float s) const { return -halfH(s) * (1 - d.arch); }
};

// Returns s, y pairs from the upper root round the trailing edge to the lower root. Builder::flat
// relies on the first and last points being the two ends of the root.
std::vector<float> TailPoints(const FishDesign& d, const Outline& o) {
    float E = d.bodyEnd, t = 1 - E, sp = d.tailSpan / 2;
    // The root starts slightly inside the body so that no gap shows between body and tail.
    float e0 = E - 0.012f;
    float ht = o.top(e0), hb = o.bottom(e0);
    // The notch between the lobes, measured from the tail base: bodyEnd 0.8 and fork 0.5 put it at
    // 0.9. The rounded and shark tails don't use it.
    float nf = E + d.fork * t;
    switch (d.tail) {
    case TailShape::Forked:
        return {e0, ht, E + 0.5f * t, 0.55f * sp, 1, sp, nf, 0, 1, -sp, E + 0.5f * t, -0.55f * sp, e0, hb};
    case TailShape::Lunate:
        return {e0, ht, E + 0.35f * t, 0.6f * sp, 1, sp, nf, 0, 1, -sp, E + 0.35f * t, -0.6f * sp, e0, hb};
    case TailShape::Emarginate:
        return {e0, ht, E + 0.4f * t, 0.8f * sp, 1, sp, nf, 0, 1, -sp, E + 0.4f * t, -0.8f * sp, e0, hb};
    case TailShape::Rounded:
        return {e0, ht, E + 0.4f * t, 0.9f * sp, E + 0.85f * t, 0.75f * sp, 1, 0.3f * sp,
                1, -0.3f * sp, E + 0.85f * t, -0.75f * sp, E + 0.4f * t, -0.9f * sp, e0, hb};
    // The upper lobe reaches 1.1 of the half span, the lower one only 0.55.
    case TailShape::Shark:
        return {e0, ht, E + 0.5f * t, 0.66f * sp, 1, 1.1f * sp, E + 0.8f * t, 0.35f * sp,
                E + 0.45f * t, -0.05f * sp, E + 0.55f * t, -0.55f * sp, E + 0.2f * t, -0.45f * sp, e0, hb};
    }
    return {};
}

// The fin outline: base along the body, then the outer edge back to front.
std::vector<float> FinPoints(const FinDesign& f, const Outline& o) {
    // With base 0.3 to 0.5, heights 0.1 and 0.05 and lean 0.6, the base points lie at 0.3 and 0.5
    // and the outer ones at 0.36 and 0.53.
    std::vector<float> base, outer;
    // At least two samples, so n - 1 is never zero; a single height is used at both ends.
    size_t n = std::max<size_t>(2, f.heights.size());
    for (size_t i = 0; i < n; ++i) {
        float s = f.s0 + (f.s1 - f.s0) * float(i) / float(n - 1);
        float h = f.heights.empty() ? 0 : f.heights[std::min(i, f.heights.size() - 1)];
        // The base is sunk to 0.9 of the body height, which hides the seam inside the body.
        float yb = f.top ? o.top(s) * 0.9f : o.bottom(s) * 0.9f;
        base.push_back(s);
        base.push_back(yb);
        outer.push_back(s + f.lean * h);
        outer.push_back(f.top ? yb + h : yb - h);
    }
    std::vector<float> poly = base;
    // Reversing the outer edge makes one closed outline of 2n points. finStrip undoes this order,
    // so change the two together.
    for (size_t i = n; i-- > 0;) {
        poly.push_back(outer[2 * i]);
        poly.push_back(outer[2 * i + 1]);
    }
    return poly;
}

// One small triangular fin: s is the front of its base, ds the spacing to the next, h its height
// above or below the body.
struct FinletGeo {
    float s, ds, h;
    bool top;
};

// Spreads finlets evenly from behind the rearmost fin to just before the tail base, first on the
// back, then on the belly. With the last back fin ending at 0.6, bodyEnd 0.8 and 5 finlets, they
// start at 0.615, are 0.035 apart and 0.01625 high.
std::vector<FinletGeo> Finlets(const FishDesign& d) {
    std::vector<FinletGeo> out;
    if (d.finlets <= 0) return out;
    float topEnd = 0, bottomEnd = 0;
    for (const FinDesign& f : d.fins) (f.top ? topEnd : bottomEnd) = std::max(f.top ? topEnd : bottomEnd, f.s1);
    for (int side = 0; side < 2; ++side) {
        float s0 = (side == 0 ? topEnd : bottomEnd) + 0.015f;
        float s1 = d.bodyEnd - 0.01f;
        // A fin that reaches the tail base leaves no room, so that side gets none.
        if (s1 <= s0) continue;
        // The belly has one finlet fewer than the back, but at least one.
        int n = side == 0 ? d.finlets : std::max(1, d.finlets - 1);
        float gap = (s1 - s0) / float(n);
        for (int i = 0; i < n; ++i) out.push_back({s0 + gap * float(i), gap, 0.35f * gap + 0.004f, side == 0});
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- painter

FishPainter::FishPainter(const FishDesign& d, Canvas& c, uint32_t seed) : m_d(d), m_c(c), m_state(seed | 1) {
    Outline o{d};
    float yTop = 0, yBot = 0;
    auto take = [&](const std::vector<float>& p) {
        // Heights are the odd entries of the s, y list.
        for (size_t i = 1; i < p.size(); i += 2) {
            yTop = std::max(yTop, p[i]);
            yBot = std::min(yBot, p[i]);
        }
    };
    for (int i = 0; i <= 100; ++i) {
        float s = d.bodyEnd * float(i) / 100;
        yTop = std::max(yTop, o.top(s));
        yBot = std::min(yBot, o.bottom(s));
    }
    take(TailPoints(d, o));
    for (const FinDesign& f : d.fins) take(FinPoints(f, o));
    for (const FinletGeo& f : Finlets(d)) {
        float y = f.top ? o.top(f.s) + f.h : o.bottom(f.s) - f.h;
        yTop = std::max(yTop, y);
        yBot = std::min(yBot, y);
    }
    // A margin of 3 percent above and below keeps the outline off the edges of the side view.
    float margin = (yTop - yBot) * 0.03f;
    m_yTop = yTop + margin;
    m_yBottom = yBot - margin;
}

float FishPainter::Top(float s) const { return Outline{m_d}.top(s); }
float FishPainter::Bottom(float s) const { return Outline{m_d}.bottom(s); }
float FishPainter::PixelX(float s) const { return s * float(m_c.Width()); }
// Image rows grow downward: m_yTop maps to row 0 and m_yBottom to row 96 of a 128-row texture.
float FishPainter::PixelY(float y) const {
    return (m_yTop - y) / (m_yTop - m_yBottom) * kSideView * float(m_c.Height());
}

// A linear congruential step that relies on unsigned wraparound. Dropping the low 8 bits leaves
// 24, which a float holds exactly, so the result is at least 0 and below 1. Spots and FinSpots
// share this state, so reordering calls changes the pattern for a given seed.
float FishPainter::rnd() {
    m_state = m_state * 1664525u + 1013904223u;
    return float(m_state >> 8) * (1.0f / 16777216.0f);
}

std::vector<float> FishPainter::toPixels(const std::vector<float>& sy) const {
    std::vector<float> px(sy.size());
    for (size_t i = 0; i + 1 < sy.size(); i += 2) {
        px[i] = PixelX(sy[i]);
        px[i + 1] = PixelY(sy[i + 1]);
    }
    return px;
}

// Visits pixels row by row from the top, and turns each pixel centre back into s and y, the
// inverse of PixelX and PixelY. BuildFish's grain depends on this order.
void FishPainter::ForBody(const std::function<void(float, float, Rgb&)>& f) {
    int h = int(kSideView * float(m_c.Height()));
    Outline o{m_d};
    for (int py = 0; py < h; ++py) {
        float y = m_yTop - (float(py) + 0.5f) / (kSideView * float(m_c.Height())) * (m_yTop - m_yBottom);
        for (int px = 0; px < m_c.Width(); ++px) {
            float s = (float(px) + 0.5f) / float(m_c.Width());
            if (s > m_d.bodyEnd + 0.004f) continue;
            float tp = o.top(s), bt = o.bottom(s);
            // A pixel of margin around the body so its edge never samples outside it.
            float pad = (m_yTop - m_yBottom) / (kSideView * float(m_c.Height())) * 1.5f;
            if (y > tp + pad || y < bt - pad) continue;
            // At a bare snout top and bottom meet, so t falls back to the middle instead of
            // dividing by zero.
            float t = tp > bt ? Clamp01((tp - y) / (tp - bt)) : 0.5f;
            // Unpainted pixels get the side colour first, so the callback has a real colour to
            // blend with.
            if (!m_c.Opaque(px, py)) m_c.Set(px, py, m_d.side);
            f(s, t, m_c.At(px, py));
        }
    }
}

// Multiplies a ramp for each of the four limits, so corners fade in both directions. Each ramp is
// centred on its limit and reaches soft to either side.
void FishPainter::Band(float t0, float t1, float s0, float s1, const Rgb& c, float alpha, float soft) {
    ForBody([&](float s, float t, Rgb& px) {
        float a = Smooth(t0 - soft, t0 + soft, t) * (1 - Smooth(t1 - soft, t1 + soft, t)) *
                  Smooth(s0 - soft, s0 + soft, s) * (1 - Smooth(s1 - soft, s1 + soft, s));
        if (a > 0) px = Mix(px, c, a * alpha);
    });
}

void FishPainter::Bars(int n, float s0, float s1, float t0, float t1, float width, const Rgb& c, float alpha,
                       float wave) {
    ForBody([&](float s, float t, Rgb& px) {
        if (s < s0 || s > s1 || t < t0 || t > t1) return;
        // Position counted in bar spacings. With 4 bars from 0.2 to 0.6 and no wave, s = 0.25
        // gives 0.5, the middle of the first bar, where dist is 0 and the colour strongest.
        float ph = (s - s0) / (s1 - s0) * float(n) + wave * std::sin(t * 9.0f + s * 20.0f);
        float dist = std::fabs(ph - std::floor(ph) - 0.5f); // from the bar's middle, in spacings
        float a = 1 - Smooth(width * 0.5f, width * 0.5f + 0.1f, dist);
        a *= Smooth(t0, t0 + 0.06f, t) * (1 - Smooth(t1 - 0.06f, t1, t));
        if (a > 0) px = Mix(px, c, a * alpha);
    });
}

// Uses three random numbers per spot, for s, t and size, which ranges from 0.7 to 1.3 of r.
void FishPainter::Spots(int n, float s0, float s1, float t0, float t1, float r, const Rgb& c, float alpha) {
    Outline o{m_d};
    for (int i = 0; i < n; ++i) {
        float s = s0 + (s1 - s0) * rnd();
        float t = t0 + (t1 - t0) * rnd();
        float y = o.top(s) - t * (o.top(s) - o.bottom(s));
        float rr = r * (0.7f + 0.6f * rnd());
        std::vector<float> poly;
        // The circle is built in model units and then mapped, so it stays round on the fish even
        // where pixels are stretched.
        for (int k = 0; k < 14; ++k) {
            float a = 2 * kPi * float(k) / 14;
            poly.push_back(s + rr * std::cos(a));
            poly.push_back(y + rr * std::sin(a));
        }
        m_c.Polygon(toPixels(poly), c, alpha);
    }
}

void FishPainter::Eye(const Rgb& iris) {
    Outline o{m_d};
    bool shark = m_d.tail == TailShape::Shark;
    float s = m_d.bill + (shark ? 0.085f : 0.07f) * o.bodyLen();
    float y = o.top(s) * (shark ? 0.3f : 0.25f);
    // A long bill leaves a shorter body, and the eye shrinks with it: a body of 0.6 gives a factor
    // of 0.75.
    float r = (shark ? 0.010f : 0.020f) * m_d.eye * std::min(1.0f, o.bodyLen() / 0.8f);
    auto ring = [&](float rad, const Rgb& c) {
        std::vector<float> poly;
        for (int k = 0; k < 16; ++k) {
            float a = 2 * kPi * float(k) / 16;
            poly.push_back(s + rad * std::cos(a));
            poly.push_back(y + rad * std::sin(a));
        }
        m_c.Polygon(toPixels(poly), c);
    };
    // Iris, pupil and glint are painted from largest to smallest, each over the one before.
    ring(r, iris);
    ring(r * 0.6f, MakeRgb(12, 12, 16));
    ring(r * 0.18f, MakeRgb(230, 230, 230));
}

void FishPainter::Gill(const Rgb& c, float alpha) {
    Outline o{m_d};
    float s = m_d.bill + 0.17f * o.bodyLen();
    std::vector<float> pts;
    for (int k = 0; k <= 8; ++k) {
        float t = 0.15f + 0.7f * float(k) / 8;
        // The sine bows the curve toward the tail, by the full 0.02 at mid height and about 0.009
        // at its ends.
        float ss = s + 0.02f * std::sin(t * kPi);
        pts.push_back(ss);
        pts.push_back(o.top(ss) - t * (o.top(ss) - o.bottom(ss)));
    }
    std::vector<float> px = toPixels(pts);
    for (size_t i = 0; i + 3 < px.size(); i += 2) m_c.Line(px[i], px[i + 1], px[i + 2], px[i + 3], 1.6f, c, alpha);
}

void FishPainter::GillSlits(const Rgb& c) {
    Outline o{m_d};
    for (int k = 0; k < 5; ++k) {
        // The slits lie between 0.17 and 0.258 of the body length behind the bill.
        float s = m_d.bill + (0.17f + 0.022f * float(k)) * o.bodyLen();
        float y0 = o.top(s) * 0.2f, y1 = o.bottom(s) * 0.45f;
        std::vector<float> px = toPixels({s, y0, s + 0.004f, y1});
        m_c.Line(px[0], px[1], px[2], px[3], 1.3f, c, 0.8f);
    }
}

// The index must be within the fin list; FinColour tests it before calling.
std::vector<float> FishPainter::FinOutline(int index) const {
    return FinPoints(m_d.fins[size_t(index)], Outline{m_d});
}
std::vector<float> FishPainter::TailOutline() const { return TailPoints(m_d, Outline{m_d}); }

void FishPainter::FinColour(int index, const Rgb& c, float alpha) {
    // An index outside the list is ignored, so a pattern may colour a fin the design doesn't have.
    if (index < 0 || size_t(index) >= m_d.fins.size()) return;
    m_c.Polygon(toPixels(FinOutline(index)), c, alpha);
}

void FishPainter::TailColour(const Rgb& c, float alpha) { m_c.Polygon(toPixels(TailOutline()), c, alpha); }

void FishPainter::FinSpots(int index, int n, float r, const Rgb& c) {
    std::vector<float> poly = FinOutline(index);
    float s0 = 1e9f, s1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 1 < poly.size(); i += 2) {
        s0 = std::min(s0, poly[i]);
        s1 = std::max(s1, poly[i]);
        y0 = std::min(y0, poly[i + 1]);
        y1 = std::max(y1, poly[i + 1]);
    }
    // Centres are drawn from the fin's bounding box, so a spot may fall partly or wholly outside
    // the outline and lose those pixels.
    for (int i = 0; i < n; ++i) {
        float s = s0 + (s1 - s0) * rnd(), y = y0 + (y1 - y0) * rnd();
        std::vector<float> spot;
        for (int k = 0; k < 10; ++k) {
            float a = 2 * kPi * float(k) / 10;
            spot.push_back(s + r * std::cos(a));
            spot.push_back(y + r * std::sin(a));
        }
        std::vector<float> px = toPixels(spot);
        // Keep the spot on the fin: only where the fin is painted already.
        Canvas tmp(m_c.Width(), m_c.Height(), {}, false);
        // The spot goes to a scratch canvas first, which serves as a mask for blending into the
        // real one.
        tmp.Polygon(px, c);
        for (int yy = 0; yy < m_c.Height(); ++yy)
            for (int xx = 0; xx < m_c.Width(); ++xx)
                if (tmp.Opaque(xx, yy) && m_c.Opaque(xx, yy)) m_c.At(xx, yy) = Mix(m_c.At(xx, yy), c, 0.8f);
    }
}

void FishPainter::TailEdge(const Rgb& c, float width) {
    std::vector<float> poly = TailOutline();
    float E = m_d.bodyEnd;
    // The part of the tail beyond E + (1 - width) of its length.
    int h = int(kSideView * float(m_c.Height()));
    // With bodyEnd 0.8 and width 0.25 the margin starts at s = 0.95, column 243 of 256.
    float cut = E + (1 - E) * (1 - width);
    for (int py = 0; py < h; ++py)
        for (int px = int(PixelX(cut)); px < m_c.Width(); ++px)
            if (m_c.Opaque(px, py)) m_c.At(px, py) = Mix(m_c.At(px, py), c, 0.75f);
}

// Fills the whole strip below the side view, fading from c at the left to 65 percent of it at the
// right. Builder::paired takes its texture coordinates from here.
void FishPainter::PairedFins(const Rgb& c) {
    int y0 = int(kSideView * float(m_c.Height()));
    for (int y = y0; y < m_c.Height(); ++y)
        for (int x = 0; x < m_c.Width(); ++x) {
            float u = float(x) / float(m_c.Width());
            m_c.Set(x, y, Mix(c, Scale(c, 0.65f), u));
        }
}

// ---------------------------------------------------------------- model

namespace {

// Grows the painted areas of the side view by a few pixels so that texture lookups on the
// edges of the geometry never land on the colour key.
void Dilate(Canvas& c, int steps) {
    // Each pass grows the paint by one pixel. New pixels are collected and set after the scan;
    // setting them at once would let colour run on across the row within a single pass.
    for (int k = 0; k < steps; ++k) {
        std::vector<std::pair<int, int>> add;
        std::vector<Rgb> cols;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                if (c.Opaque(x, y)) continue;
                for (int d = 0; d < 4; ++d) {
                    // The four values of d give the right, left, lower and upper neighbour; the
                    // first painted one supplies the colour.
                    int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                    if (nx < 0 || ny < 0 || nx >= c.Width() || ny >= c.Height() || !c.Opaque(nx, ny)) continue;
                    add.push_back({x, y});
                    cols.push_back(c.At(nx, ny));
                    break;
                }
            }
        for (size_t i = 0; i < add.size(); ++i) c.Set(add[i].first, add[i].second, cols[i]);
    }
}

// Collects the fish's geometry in one mesh. Vertices must be added through vert, which keeps
// positions, texture coordinates and sOf in step by index.
struct Builder {
    const FishDesign& d;
    Outline o;
    FishPainter* painter;
    Mesh m;
    int tex = 0;
    std::vector<float> sOf; // s of each vertex, for the tail beat

    int vert(float x, float y, float s, float u, float v) {
        // Centres the fish on the origin, with the snout at z = -0.5.
        int i = m.AddVertex(x, y, s - 0.5f);
        m.AddUv(u, v);
        sOf.push_back(s);
        return i;
    }
    // Gives a vertex the texture point the painter uses for the same s and y. Since x plays no
    // part, both flanks show the same picture.
    int sideVert(float x, float y, float s) {
        float W = float(painter->Pixels().Width()), H = float(painter->Pixels().Height());
        float u = std::clamp(painter->PixelX(s) / W, 0.5f / W, 1 - 0.5f / W);
        // Staying half a pixel inside the side view keeps lookups out of the paired-fin strip
        // below.
        float v = std::clamp(painter->PixelY(y) / H, 0.5f / H, kSideView - 0.5f / H);
        return vert(x, y, s, u, v);
    }
    void face(int a, int b, int c) { m.AddFaceSameUv(a, b, c, tex); }
    // Fins and tail are single sheets, so each triangle is added in both windings to be visible
    // from either side.
    void twoSided(int a, int b, int c) {
        face(a, b, c);
        face(a, c, b);
    }

    void body(int rings, int around) {
        std::vector<float> ss;
        if (d.bill > 0) {
            ss.push_back(d.bill * 0.5f);
            ss.push_back(d.bill);
        }
        for (int i = 1; i <= rings; ++i) {
            // The exponent packs rings closer at the head: the first of 15 lies at about 0.044 of
            // the body instead of 0.067. Counting starts at 1 because the tip is a vertex of its
            // own.
            float q = std::pow(float(i) / float(rings), 1.15f);
            ss.push_back(d.bill + q * o.bodyLen());
        }
        int tip = sideVert(0, 0, 0);
        std::vector<std::vector<int>> ring;
        for (float s : ss) {
            std::vector<int> r;
            float tp = o.top(s), bt = o.bottom(s), hw = o.halfW(s);
            for (int j = 0; j < around; ++j) {
                float th = 2 * kPi * float(j) / float(around);
                float c = std::cos(th);
                // The angle starts at the top of the back. Upper and lower halves are scaled apart
                // because the arch makes them differ; at the bottom c is -1 and y equals bt.
                float y = c >= 0 ? tp * c : -bt * c;
                r.push_back(sideVert(hw * std::sin(th), y, s));
            }
            ring.push_back(r);
        }
        // Tip fan, ring quads and end cap run neighbouring faces along their shared edge in
        // opposite directions, which keeps the outside consistent. Changing one winding alone
        // would turn that part inside out.
        for (int j = 0; j < around; ++j) face(tip, ring[0][size_t(j)], ring[0][size_t((j + 1) % around)]);
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            for (int j = 0; j < around; ++j) {
                int jn = (j + 1) % around;
                int A = ring[i][size_t(j)], B = ring[i][size_t(jn)], C = ring[i + 1][size_t(j)],
                    D = ring[i + 1][size_t(jn)];
                face(A, C, B);
                face(B, C, D);
            }
        float sEnd = ss.back();
        int endc = sideVert(0, (o.top(sEnd) + o.bottom(sEnd)) / 2, sEnd);
        const std::vector<int>& last = ring.back();
        for (int j = 0; j < around; ++j) face(endc, last[size_t((j + 1) % around)], last[size_t(j)]);
    }

    void flat(const std::vector<float>& poly) {
        // A fan from the middle of the first and last points (the base of a fin or tail).
        size_t n = poly.size() / 2;
        // Fewer than three points enclose no area, so an empty outline adds nothing.
        if (n < 3) return;
        std::vector<int> v;
        for (size_t i = 0; i < n; ++i) v.push_back(sideVert(0, poly[2 * i + 1], poly[2 * i]));
        float cs = (poly[0] + poly[2 * (n - 1)]) / 2, cy = (poly[1] + poly[2 * (n - 1) + 1]) / 2;
        int c = sideVert(0, cy, cs);
        for (size_t i = 0; i + 1 < n; ++i) twoSided(c, v[i], v[i + 1]);
    }

    void finStrip(const FinDesign& f) {
        std::vector<float> p = FinPoints(f, o);
        size_t n = p.size() / 4; // base points, then the outer edge reversed
        std::vector<int> base, outer;
        for (size_t i = 0; i < n; ++i) base.push_back(sideVert(0, p[2 * i + 1], p[2 * i]));
        for (size_t i = 0; i < n; ++i) {
            // Undoes the reversed outer edge of FinPoints: for n = 2, points 3 and 2 pair with
            // base points 0 and 1.
            size_t k = 2 * n - 1 - i;
            outer.push_back(sideVert(0, p[2 * k + 1], p[2 * k]));
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            twoSided(base[i], base[i + 1], outer[i]);
            twoSided(base[i + 1], outer[i + 1], outer[i]);
        }
    }

    void finlets() {
        for (const FinletGeo& f : Finlets(d)) {
            float yb = f.top ? o.top(f.s) * 0.9f : o.bottom(f.s) * 0.9f;
            float yb2 = f.top ? o.top(f.s + 0.6f * f.ds) * 0.9f : o.bottom(f.s + 0.6f * f.ds) * 0.9f;
            float yt = f.top ? o.top(f.s) + f.h : o.bottom(f.s) - f.h;
            int a = sideVert(0, yb, f.s), b = sideVert(0, yb2, f.s + 0.6f * f.ds), c = sideVert(0, yt, f.s + f.ds);
            twoSided(a, b, c);
        }
    }

    // Adds a mirrored pair of triangular fins, one on each side of the body. For a fish other than
    // a shark, a pectoral length of 0.09 puts the tip 0.0405 out, 0.0315 down and 0.072 back from
    // the front of the root.
    void paired(float s, float yRel, float len, bool pectoral) {
        bool shark = d.tail == TailShape::Shark;
        float y = pectoral ? o.bottom(s) * yRel : o.bottom(s) * 0.9f;
        float xr = o.halfW(s) * (pectoral ? 0.85f : 0.35f);
        float v0 = kSideView + 0.02f, v1 = 0.98f;
        // Pectorals use the left half of the strip, pelvics the right.
        float ua = pectoral ? 0.02f : 0.52f, ub = pectoral ? 0.48f : 0.98f;
        for (int side = -1; side <= 1; side += 2) {
            float sx = float(side);
            float tipOut, tipDown, tipBack, rootBack;
            if (pectoral) {
                tipOut = shark ? 0.8f : 0.45f;
                tipDown = shark ? 0.3f : 0.35f;
                tipBack = shark ? 0.55f : 0.8f;
                rootBack = shark ? 0.45f : 0.25f;
            } else {
                tipOut = 0.25f;
                tipDown = 0.55f;
                tipBack = 0.7f;
                rootBack = 0.3f;
            }
            int r0 = vert(sx * xr, y, s, ua, v0);
            int r1 = vert(sx * xr, y - 0.05f * len, s + rootBack * len, ua, v1);
            int t = vert(sx * (xr + tipOut * len), y - tipDown * len, s + tipBack * len, ub, (v0 + v1) / 2);
            twoSided(r0, r1, t);
        }
    }
};

} // namespace

// Painting order matters: the body covers the fin roots, the design's pattern goes over the base
// colours, and the eye goes over the pattern.
FishModel BuildFish(const FishDesign& d, uint32_t seed, int frames) {
    FishModel out{Mesh{}, Canvas(d.texWidth, d.texHeight, {}, false), std::string(d.type) + ".bmp"};
    FishPainter painter(d, out.texture, seed);

    // Texture: fins and tail, the body's shading, the species' own pattern, the eye.
    for (size_t i = 0; i < d.fins.size(); ++i) painter.FinColour(int(i), d.fin);
    painter.TailColour(d.tailColour);
    for (const FinletGeo& f : Finlets(d)) {
        Outline o{d};
        float yb = f.top ? o.top(f.s) : o.bottom(f.s);
        float yt = f.top ? yb + f.h : yb - f.h;
        std::vector<float> poly = {f.s, yb, f.s + 0.6f * f.ds, yb, f.s + f.ds, yt};
        std::vector<float> px;
        for (size_t i = 0; i < poly.size(); i += 2) {
            px.push_back(painter.PixelX(poly[i]));
            px.push_back(painter.PixelY(poly[i + 1]));
        }
        out.texture.Polygon(px, d.finletColour);
    }
    // A separate generator for the grain, so shading the body doesn't use up the painter's random
    // numbers.
    uint32_t noiseState = seed * 2654435761u + 7;
    painter.ForBody([&](float s, float t, Rgb& c) {
        // Shades from back to side down to t = 0.45, then to the belly colour at 0.78. Both
        // branches give the side colour at 0.45, so no seam shows.
        Rgb base = t < 0.45f ? Mix(d.back, d.side, Smooth(0.0f, 0.45f, t)) : Mix(d.side, d.belly, Smooth(0.45f, 0.78f, t));
        noiseState = noiseState * 1664525u + 1013904223u;
        float n = 0.96f + 0.08f * float(noiseState >> 8) / 16777216.0f;
        (void)s;
        c = Scale(base, n);
    });
    painter.PairedFins(d.fin);
    if (d.paint) d.paint(painter);
    painter.Eye(d.tail == TailShape::Shark ? MakeRgb(30, 30, 30) : MakeRgb(200, 180, 120));
    // Must follow the painting, because FinSpots and TailEdge take opaque pixels as the painted
    // shape.
    Dilate(out.texture, 3);

    // Geometry.
    Builder b{d, Outline{d}, &painter, Mesh{}, 0, {}};
    b.tex = b.m.Texture(out.textureName);
    bool small = d.length < 2.5f;
    // Without a bill this gives 220 triangles for a small fish and 360 for a larger one; a bill
    // adds two rings.
    b.body(small ? 11 : 15, small ? 10 : 12);
    b.flat(TailPoints(d, b.o));
    for (const FinDesign& f : d.fins) b.finStrip(f);
    b.finlets();
    float bodyLen = b.o.bodyLen();
    b.paired(d.bill + 0.22f * bodyLen, 0.35f, d.pectoral, true);
    if (d.pelvic > 0) b.paired(d.bill + 0.33f * bodyLen, 0.9f, d.pelvic, false);

    // Tail beat: each vertex swings sideways by its place along the body.
    Mesh& m = b.m;
    for (int k = 0; k < frames; ++k) {
        // The phase stops one step short of a full turn, so the last frame leads into the first
        // without a repeated pose.
        float ph = 2 * kPi * float(k) / float(frames);
        std::vector<D3DVECTOR> fr = m.vertices;
        for (size_t i = 0; i < fr.size(); ++i) {
            float s = b.sOf[i];
            // The swing grows toward the tail: halfway along, stiffness 2 gives 0.25 of the full
            // beat and 4 gives 0.0625.
            float env = std::pow(std::max(s, 0.0f), d.stiffness);
            // Subtracting a phase that grows with s makes the wave travel from head to tail, with
            // 0.85 of a wave along the fish.
            fr[i].x += d.beat * env * std::sin(ph - 2 * kPi * 0.85f * s);
        }
        char name[16];
        std::snprintf(name, sizeof name, "swim%02d", k + 1);
        m.frameNames.push_back(name);
        m.frames.push_back(std::move(fr));
    }
    float L = d.length;
    // Scaling comes last because the steps above, including the beat, work with a fish of length
    // 1.
    m.Transform([L](D3DVECTOR p) { return D3DVECTOR{p.x * L, p.y * L, p.z * L}; });
    out.mesh = std::move(m);
    return out;
}

Mesh ScaledFish(const Mesh& m, float length) {
    D3DVECTOR mn, mx;
    m.Bounds(mn, mx);
    // Length is the extent along z. A mesh with no extent there keeps its size.
    float k = (mx.z - mn.z) > 0 ? length / (mx.z - mn.z) : 1;
    Mesh r = m;
    r.Transform([k](D3DVECTOR p) { return D3DVECTOR{p.x * k, p.y * k, p.z * k}; });
    return r;
}

Mesh HangingFish(const Mesh& m, float pierScale) {
    Mesh r = m;
    r.frames.clear();
    r.frameNames.clear();
    // The inverse of the pier's scale, so the two cancel: a pier scale of 2 halves the fish here.
    // Zero or a negative scale leaves the size unchanged.
    float k = pierScale > 0 ? 1 / pierScale : 1;
    // (x, y, z) -> (-y, z, -x): head down, back toward -x, right side toward -z (a rotation,
    // so faces keep their sides).
    r.Transform([k](D3DVECTOR p) { return D3DVECTOR{-p.y * k, p.z * k, -p.x * k}; });
    return r;
}

} // namespace content::world
