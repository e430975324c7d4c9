/*
 * Builds a location's sky dome and its two water surface textures from noise seeded by the caller.
 * BuildSky paints a gradient, then clouds, then the land that LandOf gives for the location index,
 * and lays the picture on a flattened dome. Texture and mesh agree through u, the turn from +z
 * toward +x, and v, 0 at the zenith and 1 at the rim, so a change to one mapping must be made in
 * the other. The two water functions each fill a canvas of their own and need no call to BuildSky.
 */
#include "content/lib/world/Sky.h"

#include "content/lib/world/Noise.h"

#include <cmath>

namespace content::world {

namespace {

// Land on the horizon: centre direction (degrees from +z toward +x), half width (degrees),
// height (share of the texture from the horizon up), colour.
struct Land {
    float centre, halfWidth, height;
    Rgb colour;
};

std::vector<Land> LandOf(const LocationInfo& loc) {
    // Indices 0 to 4 have their own land; any other index gets the low pale strip of the default.
    switch (loc.index) {
    case 0: return {{0, 60, 0.16f, MakeRgb(112, 116, 84)}, {75, 12, 0.05f, MakeRgb(130, 130, 110)}};
    case 1: return {{133, 10, 0.08f, MakeRgb(60, 84, 52)}, {230, 70, 0.12f, MakeRgb(52, 96, 56)}};
    case 2: return {{270, 80, 0.06f, MakeRgb(90, 110, 80)}};
    case 3: return {{46, 16, 0.14f, MakeRgb(104, 90, 76)}, {300, 40, 0.09f, MakeRgb(130, 116, 90)}};
    case 4: return {{270, 75, 0.28f, MakeRgb(92, 80, 72)}};
    default: return {{80, 4, 0.015f, MakeRgb(236, 226, 196)}};
    }
}

} // namespace

SkyModel BuildSky(const LocationInfo& loc, uint32_t seed) {
    SkyModel s{{}, std::string(loc.code) + "_sky.bmp", Canvas(256, 64)};
    // Texture: u round the horizon (from +z toward +x), v from the zenith (0) to the rim (1).
    Canvas& c = s.texture;
    Noise2 clouds(seed, 8), edge(seed + 1, 32);
    Rgb zenith = MakeRgb(60, 120, 200), horizon = MakeRgb(186, 212, 232);
    std::vector<Land> land = LandOf(loc);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            // u stops one step short of 1 because the texture joins itself there, while v reaches
            // exactly 1 on the last row, the rim.
            float u = float(x) / 256, v = float(y) / 63;
            Rgb col = Mix(zenith, horizon, std::pow(v, 1.6f));
            float cl = Smooth(0.1f, 0.5f, clouds.Fbm(u * 8, v * 2, 4)) * Smooth(0.1f, 0.5f, v) * (1 - Smooth(0.85f, 0.95f, v));
            col = Mix(col, MakeRgb(245, 245, 248), cl * 0.8f);
            float deg = u * 360;
            for (const Land& l : land) {
                // Shortest way round the circle: for deg 350 and centre 0, 890 mod 360 is 170,
                // less 180 is -10, so d is 10. Without the wrap, land centred on 0 would be cut at
                // the seam.
                float d = std::fabs(std::fmod(deg - l.centre + 540.0f, 360.0f) - 180.0f);
                if (d > l.halfWidth) continue;
                float t = d / l.halfWidth;
                // A parabola, full height at the centre and nothing at the half width, roughened
                // by noise.
                float top = l.height * (1 - t * t) * (0.8f + 0.25f * edge.Fbm(u * 32, 0.5f, 3));
                if (1 - v < top) col = Mix(Scale(l.colour, 0.85f + 0.3f * (1 - v) / std::max(top, 1e-3f)), horizon, 0.25f);
            }
            c.Set(x, y, col);
        }

    // Geometry: rings from the rim (elevation 0) up to the zenith, seen from inside.
    Mesh& m = s.mesh;
    int tex = m.Texture(s.textureName);
    const int seg = 16, rings = 6;
    std::vector<std::vector<int>> grid;
    for (int r = 0; r < rings; ++r) {
        float el = (kPi / 2) * float(r) / float(rings);
        std::vector<int> row;
        // One column more than there are segments: the last repeats the first position but has u =
        // 1, so the closing segment does not run the texture backwards.
        for (int k = 0; k <= seg; ++k) {
            float th = 2 * kPi * float(k) / float(seg);
            row.push_back(m.AddVertex(kSkyRadius * std::cos(el) * std::sin(th), kSkyRadius * 0.6f * std::sin(el),
                                      kSkyRadius * std::cos(el) * std::cos(th)));
            m.AddUv(float(k) / float(seg), 1 - float(r) / float(rings));
        }
        grid.push_back(row);
    }
    // Faces turned toward the middle.
    auto inward = [&](int a, int b, int c) {
        // A normal pointing along the vertex position faces outward, so b and c are swapped to
        // turn the face to the camera inside.
        D3DVECTOR n = Cross(Sub(m.vertices[size_t(b)], m.vertices[size_t(a)]), Sub(m.vertices[size_t(c)], m.vertices[size_t(a)]));
        const D3DVECTOR& p = m.vertices[size_t(a)];
        if (Dot(n, p) <= 0)
            m.AddFaceSameUv(a, b, c, tex);
        else
            m.AddFaceSameUv(a, c, b, tex);
    };
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < seg; ++k) {
            int a = grid[size_t(r)][size_t(k)], b = grid[size_t(r)][size_t(k + 1)];
            int c2 = grid[size_t(r + 1)][size_t(k)], d = grid[size_t(r + 1)][size_t(k + 1)];
            inward(a, b, c2);
            inward(b, d, c2);
        }
    // The rings stop at 75 degrees and this fan closes the top. Each segment gets its own zenith
    // vertex, with u at the segment's middle, 0.5 / 16 for the first.
    for (int k = 0; k < seg; ++k) {
        int top = m.AddVertex(0, kSkyRadius * 0.6f, 0);
        m.AddUv((float(k) + 0.5f) / float(seg), 0.0f);
        inward(grid.back()[size_t(k)], grid.back()[size_t(k + 1)], top);
    }
    return s;
}

Canvas WaterTopTextureOf(const LocationInfo& loc, uint32_t seed) {
    Canvas c(64, 64);
    Noise2 n(seed, 4), w(seed + 1, 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float u = float(x) / 64, v = float(y) / 64;
            float t = 0.5f + 0.5f * n.Fbm(u * 4, v * 4, 3);
            // Two crests across v, bent by noise. The whole number of waves lets the sine meet
            // itself at the tile edge.
            float crest = Smooth(0.55f, 0.9f, 0.5f + 0.5f * std::sin(2 * kPi * (v * 2 + 0.35f * w.Fbm(u * 2, v * 2, 2))));
            Rgb col = Mix(Scale(loc.waterTop, 0.8f), Scale(loc.waterTop, 1.25f), t);
            c.Set(x, y, Mix(col, MakeRgb(220, 235, 240), crest * 0.45f));
        }
    return c;
}

Canvas WaterUnderTextureOf(const LocationInfo& loc, uint32_t seed) {
    Canvas c(64, 64);
    Noise2 cells(seed, 4), n(seed + 1, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float u = float(x) / 64, v = float(y) / 64;
            float f1, f2;
            cells.Cells(u * 4, v * 4, f1, f2);
            // Brightest where f1 and f2 are equal, gone once they differ by 0.12.
            float net = 1 - Smooth(0.0f, 0.12f, f2 - f1); // the bright net of light under waves
            float t = 0.5f + 0.5f * n.Fbm(u * 4, v * 4, 2);
            Rgb col = Mix(Scale(loc.waterUnder, 0.85f), loc.waterUnder, t);
            c.Set(x, y, Mix(col, MakeRgb(245, 250, 250), net * 0.6f));
        }
    return c;
}

} // namespace content::world
