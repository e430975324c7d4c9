/*
 * Builds the pier as one mesh and paints the pictures it wears. DockModel lays out boxes and round
 * piles in world coordinates, and Local shifts each corner into the dock's own space before it is
 * stored. Mesh and pictures meet only through texture names: Box adds "_side" for every face but
 * the top, and DockTextures must supply both pictures, so a name changed in one place has to
 * change in the other. HangRope is a separate mesh that skips Local, because its heights are
 * already in the hanging model's units.
 */
#include "content/lib/world/Dock.h"

#include "content/lib/pictures/Lettering.h"
#include "content/lib/world/Noise.h"

#include <array>
#include <cmath>
#include <functional>

namespace content::world {

namespace {

// World to the dock's own space.
D3DVECTOR Local(float x, float y, float z) { return {x, y - kDockY, z - kDockZ}; }

// A box between two world corners. The top takes `tex`, the sides `tex` + "_side" (the same
// wood in shade: the game draws unlit); texture coordinates run `tile` units a repeat.
void Box(Mesh& m, const std::string& tex, D3DVECTOR a, D3DVECTOR b, float tile, bool bottom = false) {
    // The two corners may come in any order: each axis is sorted here, and the faces below rely on
    // lo being the smaller end.
    const D3DVECTOR lo = Local(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const D3DVECTOR hi = Local(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    const D3DVECTOR centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    // The corners must go round the rectangle, since both triangles share the p0 to p2 diagonal
    // and its midpoint is taken as the middle of the face. The line from the box's centre to that
    // midpoint is the outward direction, so the corners may run either way round.
    auto quad = [&](D3DVECTOR p0, D3DVECTOR p1, D3DVECTOR p2, D3DVECTOR p3, float w, float h, const std::string& t) {
        int ti = m.Texture(t);
        int v0 = m.AddVertex(p0), v1 = m.AddVertex(p1), v2 = m.AddVertex(p2), v3 = m.AddVertex(p3);
        // Repeats follow the real size, so wood keeps one scale on boxes of different sizes. The
        // deck, 20 by 32 with a tile of 4, repeats 5 times across and 8 times along.
        int t0 = m.AddUv(0, 0), t1 = m.AddUv(w / tile, 0), t2 = m.AddUv(w / tile, h / tile), t3 = m.AddUv(0, h / tile);
        D3DVECTOR mid{(p0.x + p2.x) / 2, (p0.y + p2.y) / 2, (p0.z + p2.z) / 2};
        D3DVECTOR out = Sub(mid, centre);
        m.AddFaceFacing(v0, v1, v2, ti, t0, t1, t2, out);
        m.AddFaceFacing(v0, v2, v3, ti, t0, t2, t3, out);
    };
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    const std::string side = tex + "_side";
    quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, dx, dz, tex); // top
    // The underside is left out unless asked for; a box that can be seen from below must pass
    // bottom.
    if (bottom) quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, dx, dz, side);
    quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, dx, dy, side); // front (-z)
    quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, dx, dy, side);
    quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, dz, dy, side);
    quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, dz, dy, side);
}

// A round pile from the sea bed up to under the deck.
void Pile(Mesh& m, float x, float z, float r, float y0, float y1) {
    int t = m.Texture("dock_pile");
    const int n = 8;
    // The mesh already holds other parts, so every index below is counted from where this pile
    // starts.
    int first = int(m.vertices.size()), uv = int(m.uvs.size());
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < n; ++k) {
            float a = 6.2831853f * float(k) / n;
            m.AddVertex(Local(x + r * std::cos(a), ring ? y1 : y0, z + r * std::sin(a)));
        }
    // A ring has 8 vertices but 9 texture coordinates: the last repeats the first position with u
    // = 1, so the picture does not run backwards across the closing side.
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k <= n; ++k) m.AddUv(float(k) / n, ring ? 0.0f : 1.0f);
    for (int k = 0; k < n; ++k) {
        // On the last side, k = 7, the vertices wrap from 7 to 0 while u goes on from 0.875 to 1.
        // That is why vertices step by n from ring to ring and coordinates by n + 1.
        int k1 = (k + 1) % n;
        int a = first + k, b = first + k1, c = first + n + k, d = first + n + k1;
        int ta = uv + k, tb = uv + k + 1, tc = uv + n + 1 + k, td = uv + n + 2 + k;
        D3DVECTOR out{std::cos(6.2831853f * (float(k) + 0.5f) / n), 0, std::sin(6.2831853f * (float(k) + 0.5f) / n)};
        m.AddFaceFacing(a, b, c, t, ta, tb, tc, out);
        m.AddFaceFacing(b, d, c, t, tb, td, tc, out);
    }
}

// Paints boards whose grain runs along x when `across` is set and along y otherwise. `shade`
// multiplies the finished colour, gaps included, so a call with the same seed and a lower shade
// gives the same boards, darker.
Canvas Wood(int w, int h, uint32_t seed, Rgb light, Rgb dark, int planks, bool across, float shade) {
    Canvas c(w, h);
    Noise2 n(seed, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float along = across ? float(x) / float(w) : float(y) / float(h);
            float acrossT = across ? float(y) / float(h) : float(x) / float(w);
            int plank = int(acrossT * float(planks));
            float inPlank = acrossT * float(planks) - float(plank);
            // The board's number shifts the noise, so the grain breaks at each joint instead of
            // running on into the next board.
            float grain = n.Fbm(along * 4 + float(plank) * 1.7f, inPlank * 0.6f + float(plank), 3);
            Rgb col = Mix(dark, light, Clamp01(0.55f + 0.7f * grain));
            // The dark gap between boards. With 64 pixels and 4 boards a board is 16 wide, so only
            // its first pixel (0) falls under 0.06; its last, 15/16 = 0.9375, stays just below
            // 0.94.
            if (inPlank < 0.06f || inPlank > 0.94f) col = Scale(dark, 0.5f);
            c.Set(x, y, Scale(col, shade));
        }
    return c;
}

} // namespace

Mesh DockModel() {
    Mesh m;
    // The deck, its stringers and the piles under it.
    Box(m, "dock_planks", {-10, kDeckTop - 0.4f, 6}, {10, kDeckTop, 38}, 4, true);
    // The stringers run from 0.3 to 0.9 in world height, touching the underside of the deck, which
    // is also where the piles end.
    for (float x : {-10.0f, 9.6f}) Box(m, "dock_beam", {x, kDeckTop - 1.0f, 6}, {x + 0.4f, kDeckTop - 0.4f, 38}, 2);
    for (float z : {6.5f, 14.5f, 22.5f, 30.5f, 37.5f})
        for (float x : {-9.6f, 9.6f}) Pile(m, x, z, 0.45f, -8, kDeckTop - 0.4f);
    // The gantry the catch hangs from: two posts off to the left of the view, an arm out from
    // each, and the beam along the pier on the arms' ends.
    for (float z : {8.0f, 34.0f}) {
        Box(m, "dock_beam", {-7.0f, kDeckTop, z - 0.3f}, {-6.4f, kHangBeam + 1.2f, z + 0.3f}, 2);
        // The arm's underside is at kHangBeam + 0.6, exactly the top of the long beam below, so
        // the two meet without a gap. Move one and the other must follow.
        Box(m, "dock_beam", {-7.0f, kHangBeam + 0.6f, z - 0.25f}, {-1.4f, kHangBeam + 1.1f, z + 0.25f}, 2, true);
        // A brace under each arm.
        Box(m, "dock_beam", {-6.4f, kHangBeam - 2.2f, z - 0.15f}, {-5.6f, kHangBeam + 0.6f, z + 0.15f}, 2);
    }
    // The beam's underside, not its middle, lies at kHangBeam, the height given for the hanging
    // fish.
    Box(m, "dock_beam", {-4.9f, kHangBeam, 7.6f}, {-1.7f, kHangBeam + 0.6f, 34.4f}, 2, true);
    // A railing along the far end and the right side.
    for (float x = -9.5f; x <= 9.6f; x += 2.5f) Box(m, "dock_beam", {x - 0.15f, kDeckTop, 37.6f}, {x + 0.15f, kDeckTop + 2.6f, 37.9f}, 2);
    Box(m, "dock_beam", {-9.7f, kDeckTop + 2.4f, 37.5f}, {9.7f, kDeckTop + 2.7f, 38.0f}, 2);
    // The weighing shed at the back on the right, with its sign.
    Box(m, "dock_shed", {4.5f, kDeckTop, 31}, {9.8f, kDeckTop + 6.5f, 37}, 4);
    Box(m, "dock_roof", {4.0f, kDeckTop + 6.5f, 30.5f}, {10.3f, kDeckTop + 7.0f, 37.5f}, 3, true);
    {
        int t = m.Texture("dock_sign");
        // The sign stands 0.1 in front of the shed wall at z = 31, so the two surfaces do not
        // fight for the same depth, and it stays under the roof's overhang, which reaches to 30.5.
        D3DVECTOR p[4] = {Local(5.0f, kDeckTop + 4.4f, 30.9f), Local(9.3f, kDeckTop + 4.4f, 30.9f), Local(9.3f, kDeckTop + 5.9f, 30.9f),
                          Local(5.0f, kDeckTop + 5.9f, 30.9f)};
        int v0 = m.AddVertex(p[0]), v1 = m.AddVertex(p[1]), v2 = m.AddVertex(p[2]), v3 = m.AddVertex(p[3]);
        // Seen from the camera (-z): the text reads left to right with u running toward +x.
        int t0 = m.AddUv(0, 1), t1 = m.AddUv(1, 1), t2 = m.AddUv(1, 0), t3 = m.AddUv(0, 0);
        m.AddFaceFacing(v0, v1, v2, t, t0, t1, t2, {0, 0, -1});
        m.AddFaceFacing(v0, v2, v3, t, t0, t2, t3, {0, 0, -1});
    }
    // Crates and a buoy by the shed.
    Box(m, "dock_crate", {1.2f, kDeckTop, 33.5f}, {2.8f, kDeckTop + 1.4f, 35.1f}, 1.6f);
    // For both crates the tile equals the width, so the painted frame of "dock_crate" falls on the
    // edges of the lid exactly once.
    Box(m, "dock_crate", {1.6f, kDeckTop + 1.4f, 33.8f}, {2.6f, kDeckTop + 2.3f, 34.8f}, 1.0f);
    // The pier puts the centre of the dock's box at the frame's position.
    m.CentreBoxOn({0, 0, 0});
    return m;
}

// A four-sided tube, open at both ends. It starts 4 radii below fromY so that it overlaps the
// tail: with fromY 2 and radius 0.1 the rope begins at 1.6.
Mesh HangRope(float fromY, float toY, float radius) {
    Mesh m;
    int t = m.Texture("hang_rope");
    int first = int(m.vertices.size());
    for (float y : {fromY - 4 * radius, toY})
        for (int k = 0; k < 4; ++k) {
            float a = 1.5707963f * float(k);
            m.AddVertex(radius * std::cos(a), y, radius * std::sin(a));
            m.AddUv(float(k) / 4, y == toY ? 0.0f : 1.0f);
        }
    for (int k = 0; k < 4; ++k) {
        int k1 = (k + 1) % 4;
        D3DVECTOR out{std::cos(1.5707963f * (float(k) + 0.5f)), 0, std::sin(1.5707963f * (float(k) + 0.5f))};
        int a = first + k, b = first + k1, c = first + 4 + k, d = first + 4 + k1;
        // Vertex numbers serve as texture coordinate numbers too. This holds because the mesh
        // starts empty and the loop above adds one of each at every step.
        m.AddFaceFacing(a, b, c, t, a, b, c, out);
        m.AddFaceFacing(b, d, c, t, b, d, c, out);
    }
    return m;
}

Canvas HangRopeTexture() {
    Canvas rope(8, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) rope.Set(x, y, ((x + y) / 2) % 2 ? MakeRgb(200, 180, 130) : MakeRgb(150, 130, 90));
    return rope;
}

std::vector<std::pair<std::string, Canvas>> DockTextures(uint32_t seed) {
    std::vector<std::pair<std::string, Canvas>> t;
    // Paints the same picture twice, at full brightness for the top and at 0.62 for the "_side"
    // name that Box asks for. The painter must apply its argument to everything it draws, or the
    // sides lose their shade.
    auto both = [&](const std::string& name, const std::function<Canvas(float)>& paint) {
        t.push_back({name, paint(1.0f)});
        t.push_back({name + "_side", paint(0.62f)});
    };
    both("dock_planks", [&](float s) { return Wood(64, 64, seed, MakeRgb(176, 140, 96), MakeRgb(110, 80, 52), 4, false, s); });
    both("dock_beam", [&](float s) { return Wood(32, 32, seed + 1, MakeRgb(120, 86, 56), MakeRgb(70, 48, 30), 1, true, s); });
    both("dock_shed", [&](float s) { return Wood(64, 64, seed + 2, MakeRgb(70, 140, 150), MakeRgb(40, 90, 104), 5, false, s); });
    both("dock_roof", [&](float s) {
        Canvas c(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) c.Set(x, y, Scale(MakeRgb(150, 156, 160), s * (0.8f + 0.2f * std::cos(float(x) * 0.785f))));
        return c;
    });
    both("dock_crate", [&](float s) {
        Canvas c = Wood(32, 32, seed + 3, MakeRgb(190, 150, 90), MakeRgb(130, 96, 56), 3, true, s);
        for (int k = 0; k < 32; ++k) {
            // Wood has already shaded its own pixels, so the frame drawn over them has to be
            // scaled by s here as well.
            c.Set(k, 0, Scale(MakeRgb(60, 40, 24), s));
            c.Set(k, 31, Scale(MakeRgb(60, 40, 24), s));
            c.Set(0, k, Scale(MakeRgb(60, 40, 24), s));
            c.Set(31, k, Scale(MakeRgb(60, 40, 24), s));
        }
        return c;
    });
    {
        Canvas pile(16, 64);
        Noise2 n(seed + 4, 2);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 16; ++x) {
                // Weathered above, dark and weedy toward the sea bed (v = 1 at the bottom).
                float v = float(y) / 63;
                // A pile covers world heights 0.9 down to -8, so v from 0.2 to 0.35 puts the
                // change to weed between about -0.9 and -2.2.
                Rgb wood = Mix(MakeRgb(120, 96, 70), MakeRgb(40, 52, 40), Smooth(0.2f, 0.35f, v));
                pile.Set(x, y, Scale(wood, 0.8f + 0.25f * n.Fbm(float(x) / 4, float(y) / 8, 2)));
            }
        t.push_back({"dock_pile", pile});
    }
    {
        Canvas sign(128, 32, MakeRgb(236, 226, 196));
        for (int x = 0; x < 128; ++x)
            for (int y : {0, 1, 30, 31}) sign.Set(x, y, MakeRgb(60, 40, 24));
        for (int y = 0; y < 32; ++y)
            for (int x : {0, 1, 126, 127}) sign.Set(x, y, MakeRgb(60, 40, 24));
        pictures::Lettering(sign, "WEIGH STATION", 64, 21, 10, 1.8f, MakeRgb(30, 60, 90), pictures::Align::Centre);
        t.push_back({"dock_sign", sign});
    }
    return t;
}

} // namespace content::world
