/*
 * Paints soft-edged shapes into a float picture with an on/off transparency mask and converts the
 * result to bytes. The drawing calls work out how much of each pixel a shape covers, multiply that
 * by alpha and hand it to Blend, which does the bounds check and the mixing. Line is built from
 * Polygon, or from Disc when it has no length. ToImage comes last and keeps opaque colours apart
 * from the colour key.
 */
#include "content/lib/world/Canvas.h"

#include <algorithm>
#include <cmath>

namespace content::world {

Canvas::Canvas(int width, int height, Rgb fill, bool opaque)
    : m_w(width), m_h(height), m_px(size_t(width) * size_t(height), fill),
      m_opaque(size_t(width) * size_t(height), opaque ? 1 : 0) {}

void Canvas::Blend(int x, int y, const Rgb& c, float a) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h || a <= 0) return;
    if (a > 1) a = 1;
    Rgb& p = At(x, y);
    // A transparent pixel has no colour to mix with, so it takes c in full whatever the weight;
    // the soft edge of a shape shows only over opaque pixels.
    if (!Opaque(x, y)) {
        p = c;
        SetOpaque(x, y, true);
        return;
    }
    p = Mix(p, c, a);
}

void Canvas::BlendWrapped(int x, int y, const Rgb& c, float a) {
    x %= m_w;
    y %= m_h;
    // The remainder keeps the sign in C++: in a picture 64 wide, x = -1 stays -1 and becomes 63
    // here.
    if (x < 0) x += m_w;
    if (y < 0) y += m_h;
    Blend(x, y, c, a);
}

void Canvas::Disc(float cx, float cy, float radius, const Rgb& c, float alpha, bool wrap) {
    int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over one pixel around the rim: for radius 5, a pixel
            // centre at distance 4.5 counts fully, at 5 by half and at 5.5 not at all.
            float a = std::clamp(radius + 0.5f - d, 0.0f, 1.0f) * alpha;
            if (a <= 0) continue;
            if (wrap)
                BlendWrapped(x, y, c, a);
            else
                Blend(x, y, c, a);
        }
}

// The points are x, y pairs and the last joins the first. Filling is even-odd, so concave outlines
// work and doubly covered areas become holes.
void Canvas::Polygon(const std::vector<float>& xy, const Rgb& c, float alpha) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minx = std::min(minx, xy[2 * i]);
        maxx = std::max(maxx, xy[2 * i]);
        miny = std::min(miny, xy[2 * i + 1]);
        maxy = std::max(maxy, xy[2 * i + 1]);
    }
    int x0 = std::max(0, int(std::floor(minx))), x1 = std::min(m_w - 1, int(std::ceil(maxx)));
    int y0 = std::max(0, int(std::floor(miny))), y1 = std::min(m_h - 1, int(std::ceil(maxy)));
    auto inside = [&](float px, float py) {
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test is true only when the edge's ends lie on different sides of py, so yj
            // - yi cannot be zero in the division.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4)) ++hits;
            // Eight of the sixteen samples inside gives half of alpha.
            if (hits) Blend(x, y, c, alpha * float(hits) / 16.0f);
        }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float alpha) {
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6f) {
        Disc(x0, y0, width / 2, c, alpha);
        return;
    }
    // Half the width to each side of the line: (0, 0) to (10, 0) with width 2 gives the offset (0,
    // 1) and corners at y = 1 and y = -1, with square ends.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c, alpha);
}

void OpaqueBytes(const Rgb& c, uint8_t out[3]) {
    auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    out[0] = q(c.r);
    out[1] = q(c.g);
    out[2] = q(c.b);
    // Green 8 survives the 5-6-5 mask, so (250, 2, 255) becomes (250, 8, 255) and is no longer
    // read as transparent.
    if (IsKey565(out[0], out[1], out[2])) out[1] = 8; // nudge off the key
}

platform::RgbImage Canvas::ToImage() const {
    platform::RgbImage img;
    img.width = m_w;
    img.height = m_h;
    img.rgb.resize(size_t(m_w) * size_t(m_h) * 3);
    for (size_t i = 0; i < m_px.size(); ++i) {
        uint8_t* o = &img.rgb[i * 3];
        if (!m_opaque[i]) {
            o[0] = 255;
            o[1] = 0;
            o[2] = 255;
        } else {
            OpaqueBytes(m_px[i], o);
        }
    }
    return img;
}

} // namespace content::world
