/*
 * Makes the plants and corals of the sea bed, each with its own painted texture and looping sway
 * frames. BuildFeature picks a maker by name; the maker paints the picture, shapes the mesh
 * through a Builder, moves the mesh out and calls Sway last, since the frames are copies of the
 * vertices present at that moment. One random generator, started from the seed, serves a whole
 * feature. Where painting draws from it too, as in Weed, SeaFan and SeaWhip, an extra draw in the
 * picture also changes the shape that follows.
 */
#include "content/lib/world/Features.h"

#include "content/lib/world/Noise.h"

#include <cmath>
#include <stdexcept>

namespace content::world {

namespace {

// Collects one feature's mesh under a single texture. Vertices must be added through v(), which
// adds a texture coordinate beside each one, so that one number serves for both; the face helpers
// depend on the two lists staying in step.
struct Builder {
    Mesh m;
    int tex;
    explicit Builder(const std::string& texName) { tex = m.Texture(texName); }

    int v(const D3DVECTOR& p, float u, float w) {
        int i = m.AddVertex(p);
        m.AddUv(u, w);
        return i;
    }
    void quad2(int a, int b, int c, int d) { // a b on one edge, c d on the next; both sides
        // The points come as two parallel edges, a to b and c to d, not in order round the
        // outline. The triangles share the diagonal from b to c.
        m.AddTwoSided(a, b, c, tex, a, b, c);
        m.AddTwoSided(b, d, c, tex, b, d, c);
    }
    // A flat strip along a path of points, `width` wide across `side` (a unit vector), both
    // sides drawn; texture u from u0 to u1 across, v from v0 at the start to v1 at the end.
    void ribbon(const std::vector<D3DVECTOR>& path, const std::vector<float>& widths, const D3DVECTOR& side,
                float u0, float u1, float v0, float v1) {
        // -1 means there is no earlier pair to join to. A path of one point therefore adds two
        // vertices and no face, and an empty path adds nothing. `widths` needs an entry for every
        // point of the path.
        int prevA = -1, prevB = -1;
        for (size_t k = 0; k < path.size(); ++k) {
            // The texture advances by point number, not by distance, so unevenly spaced points
            // stretch the picture.
            float t = path.size() > 1 ? float(k) / float(path.size() - 1) : 0;
            float hw = widths[k] / 2;
            D3DVECTOR a{path[k].x - side.x * hw, path[k].y - side.y * hw, path[k].z - side.z * hw};
            D3DVECTOR b{path[k].x + side.x * hw, path[k].y + side.y * hw, path[k].z + side.z * hw};
            float vv = v0 + (v1 - v0) * t;
            int ia = v(a, u0, vv), ib = v(b, u1, vv);
            if (prevA >= 0) quad2(prevA, prevB, ia, ib);
            prevA = ia;
            prevB = ib;
        }
    }
    // A tapered tube of `sides` sides along a path (outside only), u from u0 to u1 around.
    void tube(const std::vector<D3DVECTOR>& path, const std::vector<float>& radii, int sides, float u0, float u1,
              float v0, float v1) {
        std::vector<std::vector<int>> rings;
        for (size_t k = 0; k < path.size(); ++k) {
            // The last ring has no segment ahead and takes the direction of the one behind it, so
            // a path needs at least two different points.
            D3DVECTOR dir = k + 1 < path.size() ? Sub(path[k + 1], path[k]) : Sub(path[k], path[k - 1]);
            dir = Normalized(dir);
            // The helper axis must not be close to the tube's direction, or the cross product
            // shrinks toward zero and cannot be normalised. Steep segments therefore use x in
            // place of y.
            D3DVECTOR ref = std::fabs(dir.y) < 0.9f ? D3DVECTOR{0, 1, 0} : D3DVECTOR{1, 0, 0};
            D3DVECTOR e1 = Normalized(Cross(ref, dir)), e2 = Cross(dir, e1);
            std::vector<int> r;
            float t = path.size() > 1 ? float(k) / float(path.size() - 1) : 0;
            // One vertex more than there are sides: the first position is repeated with u1, so the
            // texture closes without running backwards. A tube of 5 sides has 6 vertices a ring.
            for (int s = 0; s <= sides; ++s) {
                float a = 2 * kPi * float(s) / float(sides);
                float rr = radii[k];
                D3DVECTOR p{path[k].x + (e1.x * std::cos(a) + e2.x * std::sin(a)) * rr,
                            path[k].y + (e1.y * std::cos(a) + e2.y * std::sin(a)) * rr,
                            path[k].z + (e1.z * std::cos(a) + e2.z * std::sin(a)) * rr};
                r.push_back(v(p, u0 + (u1 - u0) * float(s) / float(sides), v0 + (v1 - v0) * t));
            }
            rings.push_back(r);
        }
        for (size_t k = 0; k + 1 < rings.size(); ++k)
            for (int s = 0; s < sides; ++s) {
                int a = rings[k][size_t(s)], b = rings[k][size_t(s + 1)], c = rings[k + 1][size_t(s)], d = rings[k + 1][size_t(s + 1)];
                // The ring's centre lies on the axis, which makes it a valid inside point for the
                // wall. The ends of the tube stay open.
                outward(a, b, c, path[k]);
                outward(b, d, c, path[k]);
            }
    }
    // A face turned so that it is seen from outside (away from the point `inside`).
    void outward(int a, int b, int c, const D3DVECTOR& inside) {
        const D3DVECTOR &pa = m.vertices[size_t(a)], &pb = m.vertices[size_t(b)], &pc = m.vertices[size_t(c)];
        D3DVECTOR n = Cross(Sub(pb, pa), Sub(pc, pa));
        D3DVECTOR mid{(pa.x + pb.x + pc.x) / 3 - inside.x, (pa.y + pb.y + pc.y) / 3 - inside.y, (pa.z + pb.z + pc.z) / 3 - inside.z};
        // If the normal points inwards, swapping b and c turns it round. With the inside point at
        // the origin, a (0,1,0), b (1,1,0) and c (0,1,1) give the normal (0,-1,0) and a negative
        // product, so the face is stored as a, c, b. Callers need not care about winding, only
        // about a good inside point.
        if (Dot(n, mid) >= 0)
            m.AddFaceSameUv(a, b, c, tex);
        else
            m.AddFaceSameUv(a, c, b, tex);
    }
    // A lumpy ellipsoid: radii (rx, ry, rz) around centre, `around` x `rings` facets.
    void blob(const D3DVECTOR& c, float rx, float ry, float rz, int around, int rings, float lump, Lcg& rng,
              float u0, float u1, bool flatBottom) {
        // Only the rows between the two poles go in here, so `rings` must be at least 2; with
        // fewer, the fans at the poles would have no row to join to.
        std::vector<std::vector<int>> grid;
        int top = v(D3DVECTOR{c.x, c.y + ry, c.z}, (u0 + u1) / 2, 0.02f);
        for (int r = 1; r < rings; ++r) {
            float phi = kPi * float(r) / float(rings);
            // Below the equator the angle is squeezed to a fifth. With 5 rings, the row at 144
            // degrees moves to 90 + 54 * 0.2 = 100.8 degrees, which leaves a shallow underside.
            if (flatBottom && phi > kPi / 2) phi = kPi / 2 + (phi - kPi / 2) * 0.2f;
            std::vector<int> row;
            for (int a = 0; a < around; ++a) {
                float th = 2 * kPi * float(a) / float(around);
                // One factor scales all three axes, so a point only slides along its ray from the
                // centre and the centre stays a usable inside point. For draws from 0 to 1, a lump
                // of 0.3 gives factors from 0.85 to 1.15.
                float k = 1 + lump * (rng.Next() - 0.5f);
                D3DVECTOR p{c.x + rx * k * std::sin(phi) * std::cos(th), c.y + ry * k * std::cos(phi),
                            c.z + rz * k * std::sin(phi) * std::sin(th)};
                row.push_back(v(p, u0 + (u1 - u0) * float(a) / float(around), float(r) / float(rings)));
            }
            grid.push_back(row);
        }
        int bottom = v(D3DVECTOR{c.x, flatBottom ? c.y - ry * 0.3f : c.y - ry, c.z}, (u0 + u1) / 2, 0.98f);
        for (int a = 0; a < around; ++a) {
            int an = (a + 1) % around;
            outward(top, grid[0][size_t(a)], grid[0][size_t(an)], c);
            outward(bottom, grid.back()[size_t(an)], grid.back()[size_t(a)], c);
        }
        for (size_t r = 0; r + 1 < grid.size(); ++r)
            for (int a = 0; a < around; ++a) {
                int an = (a + 1) % around;
                outward(grid[r][size_t(a)], grid[r + 1][size_t(a)], grid[r][size_t(an)], c);
                outward(grid[r][size_t(an)], grid[r + 1][size_t(a)], grid[r + 1][size_t(an)], c);
            }
    }
};

// Sway frames: each vertex moves by amount x (its height / top) ^ power, along x and a little
// along z, round a loop of kFeatureFrames.
void Sway(Mesh& m, float amount, float power) {
    D3DVECTOR mn, mx;
    m.Bounds(mn, mx);
    // Heights are measured from y = 0, where the feature is rooted. A mesh with nothing above that
    // gets 1 here, which keeps the division below valid.
    float top = mx.y > 0 ? mx.y : 1;
    for (int k = 0; k < kFeatureFrames; ++k) {
        // The phase stops one step short of a full turn, so the last frame leads into the first
        // without showing the same pose twice.
        float ph = 2 * kPi * float(k) / float(kFeatureFrames);
        // Each frame starts again from the rest pose, so the offsets do not add up from frame to
        // frame.
        std::vector<D3DVECTOR> fr = m.vertices;
        for (D3DVECTOR& p : fr) {
            // Points at or below the root stay still, and the clamp keeps a negative base out of
            // pow. For the kelp, amount 3 and power 1.5, a point at half height moves by at most
            // about 1.06 and the tip by 3.
            float w = amount * std::pow(std::max(0.0f, p.y) / top, power);
            p.x += w * std::sin(ph);
            p.z += 0.4f * w * std::sin(ph + 1.3f);
        }
        m.frameNames.push_back("sway" + std::to_string(k + 1));
        m.frames.push_back(std::move(fr));
    }
}

Canvas Transparent(int w, int h) { return Canvas(w, h, Rgb{}, false); }

// ---------------------------------------------------------------- the features

FeatureModel Kelp(uint32_t seed) {
    FeatureModel f{"giantkelp", {}, "giantkelp.bmp", Transparent(64, 128)};
    Lcg rng(seed);
    // Texture: a stipe strip on the left, a blade with a gas bladder on the right.
    Canvas& c = f.texture;
    // The picture is shared: the stipe owns columns 0 to 11 and the blade those from 16 on. The
    // ribbons below pick their part by u, so the columns and those u ranges must change together.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 12; ++x) c.Set(x, y, Mix(MakeRgb(86, 70, 30), MakeRgb(60, 52, 24), float(x) / 12));
    // The outline goes down the right edge and back up the left to close the polygon. Halfway, at
    // t = 0.5, the width is about 20.8, so the right edge lies near 40 + 10.4 + 1.4 = 51.8. From t
    // = 0.83 on the sine is zero and a tip 3 pixels wide remains. The two edges ripple out of
    // step, so the blade is not a mirror image.
    std::vector<float> blade;
    for (int k = 0; k <= 20; ++k) {
        float t = float(k) / 20, w = 22 * std::sin(kPi * std::min(1.0f, t * 1.2f)) * (1 - 0.3f * t) + 3;
        blade.push_back(40 + w * 0.5f + 1.5f * std::sin(t * 40));
        blade.push_back(10 + t * 116);
    }
    for (int k = 20; k >= 0; --k) {
        float t = float(k) / 20, w = 22 * std::sin(kPi * std::min(1.0f, t * 1.2f)) * (1 - 0.3f * t) + 3;
        blade.push_back(40 - w * 0.5f - 1.5f * std::sin(t * 40 + 1));
        blade.push_back(10 + t * 116);
    }
    c.Polygon(blade, MakeRgb(120, 100, 38));
    for (int y = 10; y < 126; ++y) c.Blend(40, y, MakeRgb(90, 74, 28), 0.7f);
    // The bladder sits at the top of the picture because v = 0 is the end of the blade fixed to
    // the stipe.
    c.Disc(40, 8, 6, MakeRgb(140, 118, 50), 1);
    Noise2 tone(seed, 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 16; x < 64; ++x)
            if (c.Opaque(x, y)) c.At(x, y) = Scale(c.At(x, y), 0.9f + 0.2f * tone.Fbm(float(x) / 16, float(y) / 16, 2));

    // A clump of stipes, each a flat strip with a blade at every node, the top ones longer.
    Builder b(f.textureName);
    const float H = 28;
    const int stipes = 4, n = 11;
    for (int st = 0; st < stipes; ++st) {
        float ph = rng.Range(0, 6.28f), lean = rng.Range(0.8f, 2.5f), dirA = rng.Range(0, 6.28f);
        float ox = rng.Range(-1.2f, 1.2f), oz = rng.Range(-1.2f, 1.2f), tall = rng.Range(0.7f, 1.05f);
        std::vector<D3DVECTOR> path;
        std::vector<float> widths;
        for (int k = 0; k <= n; ++k) {
            float t = float(k) / n, y = H * t * tall;
            path.push_back({ox + lean * t * std::cos(dirA) + 0.5f * std::sin(t * 5 + ph), y,
                            oz + lean * t * std::sin(dirA) + 0.5f * std::cos(t * 4 + ph)});
            widths.push_back(0.3f - 0.12f * t);
        }
        // The strip is wide at right angles to its lean. u stops at 0.18, which is 11.5 pixels,
        // just inside the stipe's 12 columns.
        b.ribbon(path, widths, D3DVECTOR{std::cos(dirA + 1.57f), 0, std::sin(dirA + 1.57f)}, 0.0f, 0.18f, 1.0f, 0.0f);
        for (int k = 1; k <= n; ++k) {
            // 2.4 radians, about 137.5 degrees, from node to node, so a blade does not hang
            // straight above the one before it. Counting from 1 leaves the root bare.
            float a = dirA + float(k) * 2.4f;
            D3DVECTOR out = Normalized(D3DVECTOR{std::cos(a), 0.55f, std::sin(a)});
            D3DVECTOR side = Normalized(Cross(out, D3DVECTOR{0, 1, 0}));
            float len = k == n ? 4.2f : 3.4f;
            const D3DVECTOR& p0 = path[size_t(k)];
            std::vector<D3DVECTOR> bp = {p0, {p0.x + out.x * len, p0.y + out.y * len - 0.4f, p0.z + out.z * len}};
            // u from 0.25 is pixel 16, past the stipe strip. The blade rises along `out`, and its
            // tip is lowered by 0.4 for a slight droop.
            b.ribbon(bp, {1.3f, 1.3f}, side, 0.25f, 1.0f, 0.0f, 1.0f);
        }
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 3.0f, 1.5f);
    return f;
}

// Feathery weed: several straps with small blades, curling outward.
FeatureModel Weed(const char* name, uint32_t seed, float height, int straps, Rgb colour, Rgb tip) {
    FeatureModel f{name, {}, std::string(name) + ".bmp", Transparent(32, 64)};
    Lcg rng(seed);
    Canvas& c = f.texture;
    for (int y = 0; y < 64; ++y) {
        float t = float(y) / 63;
        Rgb col = Mix(colour, tip, t);
        for (int x = 13; x < 19; ++x) c.Set(x, y, col);
        // Every fifth row carries side leaflets, staggered over two rows by x % 2. The last such
        // row is 62, so y + 1 still fits in the 64 rows.
        if (y % 5 == 2)
            for (int x = 2; x < 30; ++x) {
                float d = std::fabs(float(x) - 15.5f) / 14;
                // Leaflets thin out with distance from the stem: the limit is about 0.78 beside it
                // and 0.14 at the outermost column. Pixels near the stem fail the first test and
                // use up no random number.
                if (d > 0.25f && rng.Next() < 1.1f - d) c.Set(x, y + (x % 2), Scale(col, 0.9f + 0.2f * d));
            }
    }
    Builder b(f.textureName);
    for (int s = 0; s < straps; ++s) {
        // Each strap keeps to its own slice of the circle, shifted by part of a slice, so the
        // clump is uneven without bare sides.
        float a = 2 * kPi * (float(s) + rng.Next() * 0.5f) / float(straps);
        float out = rng.Range(0.2f, 0.6f), h = height * rng.Range(0.7f, 1.1f);
        std::vector<D3DVECTOR> path;
        std::vector<float> w;
        for (int k = 0; k <= 5; ++k) {
            float t = float(k) / 5;
            // The square makes a strap leave the ground upright and bend out later: with h = 4 and
            // out = 0.5 it is 0.5 out at half height and 2 out at the tip.
            float r = out * h * t * t;
            path.push_back({std::cos(a) * r, h * t, std::sin(a) * r});
            w.push_back(height * 0.22f * (1 - 0.5f * t));
        }
        D3DVECTOR side{-std::sin(a), 0, std::cos(a)};
        // v runs from 0 at the root to 1 at the tip, so row 0 of this picture is the bottom of the
        // plant, the reverse of the kelp's stipe.
        b.ribbon(path, w, side, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, height * 0.15f, 1.4f);
    return f;
}

FeatureModel SeaFan(const char* name, uint32_t seed, Rgb col, Rgb dark) {
    FeatureModel f{name, {}, std::string(name) + ".bmp", Transparent(128, 128)};
    Lcg rng(seed);
    Canvas& c = f.texture;
    // Branching lattice from the stalk at the bottom middle.
    struct Br {
        float x, y, a, w;
        int depth;
    };
    // Rows count downwards, so an angle of -kPi / 2 grows up from the stalk. Each branch splits in
    // two until depth 5, giving 1 + 2 + 4 + 8 + 16 + 32 = 63 lines. The width falls by 0.7 a step
    // but not under 1.2, so the twigs do not fade out.
    std::vector<Br> stack = {{64, 127, -kPi / 2, 4.0f, 0}};
    while (!stack.empty()) {
        Br br = stack.back();
        stack.pop_back();
        float len = 18 + 10 * rng.Next();
        float x1 = br.x + std::cos(br.a) * len, y1 = br.y + std::sin(br.a) * len;
        c.Line(br.x, br.y, x1, y1, br.w, br.depth < 2 ? dark : col);
        if (br.depth < 5) {
            float spread = 0.35f + 0.2f * rng.Next();
            stack.push_back({x1, y1, br.a - spread, std::max(1.2f, br.w * 0.7f), br.depth + 1});
            stack.push_back({x1, y1, br.a + spread, std::max(1.2f, br.w * 0.7f), br.depth + 1});
        }
    }
    // Cross links that make the mesh of a fan.
    for (int k = 0; k < 160; ++k) {
        float x = rng.Range(10, 118), y = rng.Range(8, 110);
        float dx = x - 64, dy = 127 - y;
        // Keeps links within a half ellipse round the stalk, 54 wide to each side and 118 high.
        // The point (110, 100) gives 0.78 and stays; (110, 30) gives 1.40 and is dropped.
        if (dx * dx / (54.0f * 54.0f) + dy * dy / (118.0f * 118.0f) > 1) continue;
        float a = rng.Range(0, kPi);
        c.Line(x, y, x + 5 * std::cos(a), y + 5 * std::sin(a), 1.0f, col);
    }
    Builder b(f.textureName);
    const float W = 4.2f, H = 3.6f;
    const int n = 3;
    std::vector<int> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float u = float(i) / n, v = float(j) / n;
            // Height is H * (1 - v), so the bottom row of the picture, where the stalk begins,
            // lands on the sea bed. The sine bows the sheet slightly so that it is not a flat
            // card.
            grid.push_back(b.v(D3DVECTOR{(u - 0.5f) * W, H * (1 - v), 0.15f * std::sin(u * kPi)}, u, v));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Four vertices to a row: the cell at j = 1, i = 2 uses 6 and 7 above, 10 and 11
            // below.
            int a = grid[size_t(j * (n + 1) + i)], bb = a + 1, cc = a + n + 1, d = cc + 1;
            b.quad2(a, bb, cc, d);
        }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.5f, 1.2f);
    return f;
}

FeatureModel SeaWhip(uint32_t seed) {
    FeatureModel f{"seawhip", {}, "seawhip.bmp", Transparent(16, 64)};
    Lcg rng(seed);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x) f.texture.Set(x, y, Mix(MakeRgb(200, 70, 40), MakeRgb(236, 130, 70), float(y) / 63 * (0.8f + 0.2f * rng.Next())));
    Builder b(f.textureName);
    for (int s = 0; s < 7; ++s) {
        float a = rng.Range(0, 2 * kPi), out = rng.Range(0.1f, 0.35f), h = rng.Range(3.5f, 5.5f), bend = rng.Range(-0.5f, 0.5f);
        std::vector<D3DVECTOR> path;
        std::vector<float> w;
        for (int k = 0; k <= 6; ++k) {
            float t = float(k) / 6;
            path.push_back({std::cos(a) * out * h * t + bend * t * t, h * t, std::sin(a) * out * h * t});
            w.push_back(0.12f - 0.06f * t);
        }
        // Two strips cross at right angles along the same path; a single one would disappear when
        // seen edge-on.
        b.ribbon(path, w, D3DVECTOR{-std::sin(a), 0, std::cos(a)}, 0.0f, 1.0f, 0.0f, 1.0f);
        b.ribbon(path, w, D3DVECTOR{std::cos(a), 0, std::sin(a)}, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.6f, 1.5f);
    return f;
}

FeatureModel SoftCoral(uint32_t seed) {
    FeatureModel f{"softcoral", {}, "softcoral.bmp", Canvas(64, 64)};
    Lcg rng(seed);
    Noise2 n(seed, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float t = 0.5f + 0.5f * n.Fbm(float(x) / 8, float(y) / 8, 2);
            Rgb col = Mix(MakeRgb(226, 110, 140), MakeRgb(240, 170, 100), t);
            if (HashUnit(Hash3(x, y, seed)) < 0.12f) col = MakeRgb(250, 230, 230);
            // The fade toward the base colour comes after the pale specks, so they dim along with
            // the rest lower in the picture.
            f.texture.Set(x, y, Mix(col, MakeRgb(200, 190, 180), float(y) / 64 * 0.4f));
        }
    Builder b(f.textureName);
    b.tube({{0, 0, 0}, {0, 0.8f, 0}, {0.1f, 1.4f, 0}}, {0.35f, 0.3f, 0.25f}, 5, 0, 1, 0.9f, 0.7f);
    int lobes = 5;
    for (int k = 0; k < lobes; ++k) {
        float a = 2 * kPi * float(k) / float(lobes) + rng.Next();
        float r = rng.Range(0.3f, 0.7f);
        D3DVECTOR cpos{std::cos(a) * r, rng.Range(1.2f, 2.0f), std::sin(a) * r};
        float s = rng.Range(0.45f, 0.7f);
        b.blob(cpos, s, s * 0.8f, s, 6, 4, 0.25f, rng, 0, 1, false);
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.18f, 1.0f);
    return f;
}

FeatureModel Cauliflower(uint32_t seed) {
    FeatureModel f{"cauliflower", {}, "cauliflower.bmp", Canvas(64, 64)};
    Lcg rng(seed);
    Noise2 n(seed, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float f1, f2;
            n.Cells(float(x) / 8, float(y) / 8, f1, f2);
            Rgb col = Mix(MakeRgb(176, 140, 110), MakeRgb(200, 150, 150), 0.5f + 0.5f * n.Fbm(float(x) / 16, float(y) / 16, 2));
            // Brightness is 1.1 where f1 is 0 and falls to 0.7 where f1 reaches 1 or more.
            f.texture.Set(x, y, Scale(col, 0.7f + 0.4f * Clamp01(1 - f1)));
        }
    Builder b(f.textureName);
    // A broad mound with a flattened underside comes first; the four full knobs after it sit at y
    // 0.9, partly sunk into it so that no joint has to be modelled.
    b.blob({0, 0.55f, 0}, 1.3f, 0.9f, 1.2f, 9, 5, 0.3f, rng, 0, 1, true);
    for (int k = 0; k < 4; ++k) {
        float a = 2 * kPi * float(k) / 4 + rng.Next();
        b.blob({std::cos(a) * 0.8f, 0.9f, std::sin(a) * 0.8f}, 0.5f, 0.45f, 0.5f, 5, 3, 0.3f, rng, 0, 1, false);
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.04f, 1.0f);
    return f;
}

FeatureModel Staghorn(uint32_t seed) {
    FeatureModel f{"staghorn", {}, "staghorn.bmp", Canvas(16, 64)};
    Lcg rng(seed);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x)
            f.texture.Set(x, y, Mix(MakeRgb(190, 160, 120), MakeRgb(150, 170, 220), Smooth(0.55f, 1.0f, 1 - float(y) / 63)));
    Builder b(f.textureName);
    struct Br {
        D3DVECTOR p, d;
        float r;
        int depth;
    };
    std::vector<Br> stack;
    for (int k = 0; k < 4; ++k) {
        float a = 2 * kPi * float(k) / 4 + rng.Next();
        stack.push_back({{0, 0, 0}, Normalized(D3DVECTOR{std::cos(a) * 0.6f, 1, std::sin(a) * 0.6f}), 0.16f, 0});
    }
    while (!stack.empty()) {
        Br br = stack.back();
        stack.pop_back();
        float len = 0.9f - 0.15f * float(br.depth);
        D3DVECTOR e{br.p.x + br.d.x * len, br.p.y + br.d.y * len, br.p.z + br.d.z * len};
        // Each level continues the texture where its parent ended: v runs 1 to 0.7, then 0.7 to
        // 0.4, then 0.4 to 0.1. The radius carries on in the same way, 0.16 to 0.112 and on from
        // there, so a child starts as thick as its parent's end.
        b.tube({br.p, e}, {br.r, br.r * 0.7f}, 3, 0, 1, 1.0f - 0.3f * float(br.depth), 0.7f - 0.3f * float(br.depth));
        // Depth stops at 2, so each of the four stems grows 1 + 2 + 4 = 7 tubes, 28 in all.
        // Raising it would push v below 0 and make the branch length shrink further.
        if (br.depth < 2) {
            for (int k = 0; k < 2; ++k) {
                float a = rng.Range(0, 2 * kPi);
                D3DVECTOR d = Normalized(D3DVECTOR{br.d.x + std::cos(a) * 0.5f, br.d.y + 0.2f, br.d.z + std::sin(a) * 0.5f});
                stack.push_back({e, d, br.r * 0.7f, br.depth + 1});
            }
        }
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.03f, 1.0f);
    return f;
}

FeatureModel TableCoral(uint32_t seed) {
    FeatureModel f{"tablecoral", {}, "tablecoral.bmp", Canvas(64, 64)};
    Lcg rng(seed);
    Noise2 n(seed, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // r is the distance from the middle in units of 32 pixels. The plate takes a round cut
            // of this picture, so its growth rings and pale rim follow the plate's own edge.
            float dx = float(x) - 31.5f, dy = float(y) - 31.5f, r = std::sqrt(dx * dx + dy * dy) / 32;
            float rings = 0.5f + 0.5f * std::sin(r * 40 + 2 * n.Fbm(float(x) / 8, float(y) / 8, 2));
            Rgb col = Mix(MakeRgb(130, 160, 130), MakeRgb(170, 190, 150), rings);
            f.texture.Set(x, y, Mix(col, MakeRgb(200, 210, 190), Smooth(0.85f, 1.0f, r)));
        }
    Builder b(f.textureName);
    // The stalk uses a small patch at the middle of the picture and so shows none of the pale rim.
    b.tube({{0, 0, 0}, {0, 0.7f, 0}, {0.05f, 1.1f, 0}}, {0.25f, 0.2f, 0.3f}, 5, 0.45f, 0.55f, 0.5f, 0.5f);
    const int sides = 10;
    const float R = 2.2f, y0 = 1.15f, thick = 0.18f;
    int top = b.v({0, y0 + thick, 0}, 0.5f, 0.5f), bot = b.v({0, y0, 0}, 0.5f, 0.5f);
    std::vector<int> tr, br;
    for (int k = 0; k < sides; ++k) {
        float a = 2 * kPi * float(k) / sides, r = R * (0.85f + 0.3f * rng.Next());
        float u = 0.5f + 0.5f * std::cos(a) * 0.98f, v = 0.5f + 0.5f * std::sin(a) * 0.98f;
        // The upper and lower rim points share one droop and one radius, so the edge dips and
        // wanders but stays 0.18 thick.
        float droop = 0.15f * rng.Next();
        tr.push_back(b.v({std::cos(a) * r, y0 + thick - droop, std::sin(a) * r}, u, v));
        br.push_back(b.v({std::cos(a) * r, y0 - droop, std::sin(a) * r}, u, v));
    }
    D3DVECTOR centre{0, y0 + thick / 2, 0};
    for (int k = 0; k < sides; ++k) {
        int kn = (k + 1) % sides;
        // The inside point lies a unit below the plate for its upper side and a unit above for its
        // lower side, so one faces up and the other down. The rim faces are judged from the
        // plate's own centre.
        b.outward(top, tr[size_t(k)], tr[size_t(kn)], D3DVECTOR{0, y0 - 1, 0});
        b.outward(bot, br[size_t(k)], br[size_t(kn)], D3DVECTOR{0, y0 + 1, 0});
        b.outward(tr[size_t(k)], br[size_t(k)], tr[size_t(kn)], centre);
        b.outward(tr[size_t(kn)], br[size_t(k)], br[size_t(kn)], centre);
    }
    f.mesh = std::move(b.m);
    Sway(f.mesh, 0.03f, 1.0f);
    return f;
}

} // namespace

const std::vector<const char*>& FeatureNames() {
    // Each name here needs its branch in BuildFeature, which throws for a name it does not know.
    // The list is static, so the returned reference stays valid.
    static const std::vector<const char*> names = {"giantkelp", "boaweed", "limu", "seafan", "goldfan", "seawhip",
                                                   "softcoral", "cauliflower", "staghorn", "tablecoral"};
    return names;
}

FeatureModel BuildFeature(const std::string& name, uint32_t seed) {
    if (name == "giantkelp") return Kelp(seed);
    if (name == "boaweed") return Weed("boaweed", seed, 4.0f, 6, MakeRgb(90, 76, 30), MakeRgb(130, 112, 46));
    if (name == "limu") return Weed("limu", seed, 1.6f, 8, MakeRgb(70, 100, 40), MakeRgb(150, 70, 60));
    if (name == "seafan") return SeaFan("seafan", seed, MakeRgb(150, 54, 110), MakeRgb(110, 36, 80));
    if (name == "goldfan") return SeaFan("goldfan", seed, MakeRgb(226, 150, 40), MakeRgb(170, 96, 30));
    if (name == "seawhip") return SeaWhip(seed);
    if (name == "softcoral") return SoftCoral(seed);
    if (name == "cauliflower") return Cauliflower(seed);
    if (name == "staghorn") return Staghorn(seed);
    if (name == "tablecoral") return TableCoral(seed);
    throw std::invalid_argument("no sea feature named " + name);
}

} // namespace content::world
