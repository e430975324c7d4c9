/*
 * Turns a location and a seed into a sea bed: heights and cover on a square grid, then a textured
 * triangle mesh and the ground pictures it names. Shape picks one of six shaping functions, which
 * write a height and cover values for each grid corner, and then treats the outer edge and the
 * surface. BuildTerrain classifies each triangle from its averaged cover and slope, thins the
 * feature beds and emits faces. Cover channels a, b and c have no fixed meaning; each location's
 * rules must be read together with its shaping function.
 */
#include "content/lib/world/Terrain.h"

#include "content/lib/world/Noise.h"

#include <algorithm>
#include <cmath>

namespace content::world {

namespace {

// One seed feeds four noise fields and a generator; the different multipliers and offsets keep the
// fields apart, so seed 1 gives 4, 7, 10 and 15. The generator is sequential: adding or reordering
// a draw in a shaping function moves everything placed after it.
struct Shaper {
    Noise2 n1, n2, n3, n4;
    Lcg rng;
    explicit Shaper(uint32_t seed) : n1(seed * 3 + 1), n2(seed * 5 + 2), n3(seed * 7 + 3), n4(seed * 11 + 4), rng(seed) {}
};

float Dist(float x, float z, float cx, float cz) { return std::sqrt((x - cx) * (x - cx) + (z - cz) * (z - cz)); }

// Rounded boulders from cellular noise: 0 between them, up to 1 on their tops.
float Boulders(const Noise2& n, float x, float z, float size) {
    // f1 grows away from a cell's point, and the height reaches 0 at about f1 = 0.59. The root
    // rounds the top and steepens the foot: f1 = 0.2 leaves 0.66, which becomes 0.81.
    float f1, f2;
    n.Cells(x / size, z / size, f1, f2);
    float b = std::max(0.0f, 1 - f1 * 1.7f);
    return std::sqrt(b);
}

// ---------------------------------------------------------------- the six sea beds

void ShapeCali(Heightfield& f, uint32_t seed) {
    // The bed climbs along z: t runs from about 0 to 1 across the map, with a small wobble that
    // bends the shoreline. The base goes from -56 to -34, and the last fifth adds 80, giving about
    // 46 at the shore, which Shape later cuts to the surface.
    Shaper s(seed);
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            float t = (z + 320) / 640 + 0.05f * s.n1.Fbm(x / 120, 7.3f, 3);
            float h = -56 + 22 * t + 80 * Smooth(0.8f, 1.0f, t);
            // The dive starts over the reef, in the middle of the kelp forest.
            float centre = Smooth(140, 50, Dist(x, z, 0, 0));
            // The bonus of 0.4 at the centre lets noise as low as -0.25 still reach full rock
            // there, so the dive does not begin on bare sand. The next line forces rock on the
            // slope before the land rise starts at t = 0.8.
            float rock = Smooth(-0.2f, 0.15f, s.n2.Fbm(x / 150, z / 150, 3) + 0.4f * centre);
            rock = std::max(rock, Smooth(0.62f, 0.8f, t));
            h += rock * (4 + 9 * s.n3.Ridged(x / 60, z / 60, 3));
            h += rock * 3.5f * Boulders(s.n4, x, z, 11);
            h += 1.2f * s.n1.Fbm(x / 25, z / 25, 2);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            // Kelp (a) needs rock and a depth window: it fades in from -54 to -46 and out again
            // from -22 to -16. Weed (b) has just the lower limit. Both use the finished h, so they
            // must come after the last height term.
            c.rock = rock;
            c.a = rock * Smooth(-0.05f, 0.3f, s.n2.Fbm(x / 110 + 17, z / 110, 3) + 0.5f * centre) * Smooth(-54, -46, h) *
                  (1 - Smooth(-22, -16, h));
            c.b = rock * Smooth(0.15f, 0.45f, s.n3.Fbm(x / 40 + 5, z / 40, 2)) * Smooth(-50, -40, h);
        }
}

// Sand with ridged outcrops, one islet and 110 coral heads. The heads are drawn once before the
// grid loop, because each grid corner has to test the same list.
void ShapePan(Heightfield& f, uint32_t seed) {
    Shaper s(seed);
    struct Head {
        float x, z, r, h;
    };
    // Values in a braced list are evaluated left to right, so x, z, r and h take their draws in
    // that fixed order.
    std::vector<Head> heads;
    // Coral heads: scattered everywhere, thickest round the dive start.
    for (int k = 0; k < 50; ++k) heads.push_back({s.rng.Range(-280, 280), s.rng.Range(-280, 280), s.rng.Range(5, 11), s.rng.Range(3, 8)});
    for (int k = 0; k < 60; ++k) {
        // Drawing the distance evenly, not the area, crowds heads toward the inner side of the
        // ring, which spans 25 to 155 from the start.
        float a = s.rng.Range(0, 6.2831853f), r = 25 + 130 * s.rng.Next();
        heads.push_back({r * std::cos(a), r * std::sin(a), s.rng.Range(6, 14), s.rng.Range(4, 10)});
    }
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            float h = -44 + 5 * s.n1.Fbm(x / 220, z / 220, 3) - 13 * Smooth(-120, -300, x);
            float out = std::pow(s.n2.Ridged(x / 100, z / 100, 4), 2.5f) * 26 * Smooth(-0.25f, 0.1f, s.n3.Fbm(x / 170 + 5, z / 170, 2));
            // The islet adds up to 78 within 80 units of its centre. The max keeps the base of pow
            // from going negative outside that circle, where a fractional power would give NaN.
            float islet = 78 * std::pow(std::max(0.0f, 1 - Dist(x, z, 215, -205) / 80), 0.8f);
            float rock = Smooth(1.5f, 4.0f, out + islet);
            h += out + islet + 2.5f * rock * Boulders(s.n4, x, z, 9);
            float coral = 0;
            for (const Head& hd : heads) {
                float d = Dist(x, z, hd.x, hd.z) / hd.r;
                // Besides saving work, this keeps 1 - d * d positive for the pow below. A head 8
                // high gives about 6.5 at d = 0.5.
                if (d >= 1) continue;
                float bump = hd.h * std::pow(1 - d * d, 0.7f) * (1 - rock);
                // Overlapping heads add their heights, while coral takes the strongest one so that
                // it stays within 0 to 1. The factor 1 - rock removes heads from outcrops and the
                // islet.
                h += bump;
                coral = std::max(coral, Smooth(1.0f, 0.5f, d) * (1 - rock));
            }
            h += 1.0f * s.n1.Fbm(x / 20, z / 20, 2);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            c.rock = rock;
            c.coral = coral;
            c.a = rock * Smooth(-0.05f, 0.3f, s.n3.Fbm(x / 60, z / 60 + 3, 2)) * Smooth(-55, -45, h) * (1 - Smooth(-15, -8, h));
            // This location's rules find coral through b, at two thresholds: one for the thinned
            // bed and a lower one for the plain coral heads.
            c.b = coral;
        }
}

void ShapeSaf(Heightfield& f, uint32_t seed) {
    // Works in axes turned by 0.35 radians: u runs along the reef and v across it. The reef's
    // midline winds with u, and d is the offset from it along v; the reef is full within 38 and
    // gone beyond 72.
    Shaper s(seed);
    const float a = 0.35f, ca = std::cos(a), sa = std::sin(a);
    auto centre = [&](float u) { return 65 + 25 * std::sin(u / 140) + 10 * s.n1.Fbm(u / 80, 3.1f, 2); };
    float pu = -170, pv = centre(pu);
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            float u = x * ca + z * sa, v = -x * sa + z * ca;
            float d = std::fabs(v - centre(u));
            float reef = Smooth(72, 38, d);
            float base = -37 - 19 * Smooth(-40, -300, v) + 2 * s.n2.Fbm(x / 90, z / 90, 2);
            float top = -17 + 4 * s.n2.Fbm(u / 50, v / 50, 3) + 3 * s.n3.Ridged(x / 18, z / 18, 2);
            float h0 = Lerp(base, top, reef) + 1.6f * s.n3.Fbm(u / 30, v / 30, 2);
            // Ledges: flat steps with steep risers.
            const float step = 3.5f;
            // floor, not truncation, because heights are negative. With h0 = -20, k is about -5.71
            // and fl is -6, so the result is the flat step at -21. The lower 72 percent of each
            // step stays flat and the rest climbs to the next one.
            float k = h0 / step, fl = std::floor(k);
            float terraced = step * (fl + Smooth(0.72f, 1.0f, k - fl));
            float h = Lerp(h0, terraced, reef);
            // Gullies lie where the sine passes through zero, about every 66 units along u before
            // the noise bends them. They are cut after the terracing, so they slice through the
            // ledges instead of being stepped themselves.
            float g = std::fabs(std::sin(u / 21 + 1.8f * s.n4.Fbm(x / 90, z / 90, 2)));
            float gully = (1 - Smooth(0.05f, 0.22f, g)) * reef;
            h -= 8 * gully;
            float pin = Dist(u, v, pu, pv);
            // A pinnacle on the midline: within 12 units the target is 2, just above the surface,
            // and Shape trims it to 0. From 12 to 22 it falls toward the surrounding bed, and the
            // max keeps it from lowering anything.
            if (pin < 22) h = std::max(h, Lerp(0.0f, h, Smooth(12, 22, pin)) + 2);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            c.rock = std::max(reef, Smooth(22, 12, pin));
            c.a = reef * (1 - gully) * Smooth(0.0f, 0.3f, s.n1.Fbm(x / 45 + 11, z / 45, 2));
            c.b = reef * Smooth(0.15f, 0.45f, s.n3.Fbm(x / 35 + 9, z / 35, 2));
        }
}

void ShapeHaw(Heightfield& f, uint32_t seed) {
    Shaper s(seed);
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            // p and q are the map's diagonals. The bed rises along p toward the island corner, and
            // the lava stripes vary with q, so they run along p, toward the island.
            float p = (x + z) * 0.70710678f, q = (x - z) * 0.70710678f;
            float h = -52 + 20 * Smooth(-380, 330, p);
            float island = 85 * std::pow(std::max(0.0f, 1 - Dist(x, z, 300, 285) / 120), 0.7f);
            // Lava fingers running out from the island, of changing width, broken here and there.
            float fw = 0.5f + 0.5f * std::sin(q / 17 + 2.8f * s.n1.Fbm(x / 160, z / 160, 3));
            // A threshold wandering around 0.5 changes the width of the fingers, and the second
            // factor on the next line breaks them. Forcing lava where the island is more than a
            // few units high keeps sand off its slopes.
            float thr = 0.5f + 0.15f * s.n2.Fbm(x / 80, z / 80, 2);
            float lava = Smooth(thr, thr + 0.22f, fw) * Smooth(-0.4f, -0.1f, s.n4.Fbm(x / 110, z / 110, 2));
            lava = std::max(lava, Smooth(2, 10, island));
            h += island + std::pow(lava, 0.6f) * (5 + 4 * s.n2.Fbm(x / 40, z / 40, 2));
            h += lava * (1.6f * s.n3.Ridged(x / 9, z / 9, 2) + 2.5f * Boulders(s.n4, x, z, 7));
            h += (1 - lava) * 0.5f * s.n4.Fbm(x / 15, z / 15, 2);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            c.rock = lava;
            c.a = lava * Smooth(0.0f, 0.3f, s.n4.Fbm(x / 50, z / 50 + 6, 2)) * Smooth(-56, -46, h);
            c.b = lava * Smooth(0.2f, 0.45f, s.n2.Fbm(x / 30 + 3, z / 30, 2)) * Smooth(-56, -46, h);
        }
}

void ShapeMex(Heightfield& f, uint32_t seed) {
    Shaper s(seed);
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            // w is the x of the drop-off, wandering with z, and dx is the distance past it:
            // negative on the shelf, positive over deep water. The fall from about -14 to -57
            // happens between dx = -38 and 6, and beyond -150 on the shelf side the island rises.
            float w = -25 + 30 * s.n1.Fbm(z / 180, 1.7f, 2) + 8 * s.n1.Fbm(z / 40, 5.3f, 2);
            float dx = x - w;
            float shelf = -14 + 4 * s.n2.Fbm(x / 60, z / 60, 2);
            float deep = -57 + 3 * s.n3.Fbm(x / 120, z / 120, 2);
            float h = Lerp(shelf, deep, Smooth(-38, 6, dx));
            h += 95 * Smooth(-150, -240, dx);
            float wall = Smooth(-45, -30, dx) * (1 - Smooth(0, 10, dx));
            h += wall * 5 * s.n4.Ridged(z / 12, x / 12, 2);
            // Boulder strength by zone: 1 at the foot of the wall fading to 0 at dx = 75, none
            // extra on the wall, and 0.5 on the shelf. The boulders reach 8.5, 1.5 and 5 there,
            // and b reuses talus so weed follows the larger ones.
            float talus = dx > 0 ? std::max(0.0f, 1 - dx / 75) : (dx > -40 ? 0.0f : 0.5f);
            h += (talus * 7 + 1.5f) * Boulders(s.n4, x, z, 8);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            c.rock = std::max(Smooth(60, 20, dx), 0.0f);
            c.a = Smooth(-40, -55, dx) * Smooth(-160, -130, dx) * Smooth(-0.15f, 0.2f, s.n2.Fbm(x / 70 + 2, z / 70, 2));
            c.b = Smooth(0.0f, 0.3f, talus) * Smooth(0.1f, 0.4f, s.n3.Fbm(x / 30, z / 30 + 8, 2));
        }
}

void ShapeAus(Heightfield& f, uint32_t seed) {
    Shaper s(seed);
    // The bare floor without bommies. It is kept apart because lobe tops are absolute heights, so
    // each lobe must be blended up from this floor and not from what an earlier lobe has already
    // raised.
    auto base = [&](float x, float z) {
        float h = -37 + 2 * s.n1.Fbm(x / 150, z / 150, 2) - 14 * Smooth(-60, -320, z);
        float e = x + 20 * s.n2.Fbm(z / 100, 4.4f, 2);
        return h + 70 * Smooth(170, 300, e);
    };
    // Bommies: each a few overlapping lobes with flattish, lumpy tops and steep sides.
    struct Lobe {
        float x, z, r, top;
    };
    struct Bommie {
        float x, z, r;
        std::vector<Lobe> lobes;
    };
    std::vector<Bommie> bs;
    // A big one close to the dive start, then the others anywhere on the sand.
    bool first = true;
    // Rejection sampling: a refused spot has used up its draws and the loop tries again until 36
    // fit. Raising the count or the radii can leave no room, and the loop would then not end.
    while (bs.size() < 36) {
        float x = s.rng.Range(-280, 230), z = s.rng.Range(-270, 270), r = s.rng.Range(9, 24);
        if (first) {
            float a = s.rng.Range(0, 6.2831853f);
            x = 38 * std::cos(a);
            z = 38 * std::sin(a);
            r = 20;
        }
        // Leaves 14 units free between the start and any bommie's rim. The first one passes by
        // construction, as 38 is more than 14 + 20, and there is nothing yet for it to clash with.
        if (Dist(x, z, 0, 0) < 14 + r) continue;
        bool clash = false;
        // The factor 0.9 allows a slight overlap: two bommies of radius 20 may stand 36 apart.
        for (const Bommie& b : bs) clash = clash || Dist(x, z, b.x, b.z) < (r + b.r) * 0.9f;
        if (clash) continue;
        Bommie b{x, z, r, {}};
        float top = first ? -7 : s.rng.Range(-18, -6);
        first = false;
        b.lobes.push_back({x, z, r * 0.75f, top});
        // A draw of 0.7 gives 1 + int(2.1) = 3 further lobes. They sit off centre, smaller than
        // the main lobe and 1 to 8 lower, which breaks up the outline.
        int more = 1 + int(s.rng.Next() * 3);
        for (int k = 0; k < more; ++k) {
            float a = s.rng.Range(0, 6.2831853f), d = r * s.rng.Range(0.3f, 0.5f);
            b.lobes.push_back({x + std::cos(a) * d, z + std::sin(a) * d, r * s.rng.Range(0.4f, 0.6f), top - s.rng.Range(1, 8)});
        }
        bs.push_back(b);
    }
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            float b0 = base(x, z);
            float h = b0, coral = 0, upper = 0, side = 0;
            for (const Bommie& b : bs) {
                // A quick skip that loses nothing: an outer lobe reaches at most 0.5 r + 1.1 * 0.6
                // r = 1.16 r from the bommie's centre. Widening the lobes means checking this
                // bound again.
                if (Dist(x, z, b.x, b.z) > b.r * 1.6f) continue;
                for (const Lobe& l : b.lobes) {
                    float d = Dist(x, z, l.x, l.z) / l.r;
                    if (d >= 1.1f) continue;
                    // Flat on top and steep at the rim: d = 0.5 still gives 0.95, while d = 0.9
                    // gives 0.59. Lobes are followed out to d = 1.1 because coral cover fades
                    // beyond the raised part, so d is capped at 1 to keep the pow base from going
                    // negative.
                    float prof = std::pow(std::max(0.0f, 1 - std::pow(std::min(d, 1.0f), 3.0f)), 0.4f);
                    float lumpy = prof > 0 ? 2.0f * s.n3.Fbm(x / 5, z / 5, 2) * prof : 0;
                    float hb = b0 + (l.top - b0) * prof + lumpy;
                    // The highest lobe sets both the height and upper, so upper describes the
                    // surface actually seen. It stays 0 where the floor already stands above the
                    // lobe. Coral and side instead take the strongest value of any lobe.
                    if (hb > h) {
                        h = hb;
                        upper = prof;
                    }
                    coral = std::max(coral, Smooth(1.1f, 0.85f, d));
                    side = std::max(side, Smooth(1.05f, 0.8f, d) * (1 - Smooth(0.6f, 0.85f, prof)));
                }
            }
            float flat = Smooth(-12, -3, b0);
            f.At(i, j) = h;
            Cover& c = f.CoverAt(i, j);
            c.rock = flat;
            // Shallow floor near the land counts as coral too: a full flat gives 0.6, which passes
            // the 0.5 the rules ask for.
            c.coral = std::max(coral, flat * 0.6f);
            // On the bommies' tops patches of staghorn and of table coral, sea fans round their rims.
            float patch = s.n4.Fbm(x / 25, z / 25, 2);
            // The two patch ranges run in opposite directions, so patch = 0.2 leaves only staghorn
            // and -0.2 only table coral. Between them both are weakened.
            c.a = coral * Smooth(0.7f, 0.88f, upper) * Smooth(-0.1f, 0.15f, patch);
            c.b = coral * Smooth(0.7f, 0.88f, upper) * (1 - Smooth(-0.15f, 0.1f, patch));
            c.c = std::max(side, coral * Smooth(0.35f, 0.55f, upper) * (1 - Smooth(0.8f, 0.92f, upper)));
        }
}

// ---------------------------------------------------------------- materials and rules

struct FaceInfo {
    // Slope is 0 for level ground and 1 for a vertical face; the limit 0.3 means a tilt of about
    // 46 degrees.
    float x, z, h, slope; // centroid, height, 1 - normal.y
    Cover cover;
};

// The numbers returned by classify, and the fallback of each bed, are positions in materials, so
// reordering that list means changing them too. classify is a plain function pointer, so its
// lambdas cannot capture anything.
struct Rules {
    std::vector<Material> materials;
    // The material of a face (index into materials).
    int (*classify)(const FaceInfo&);
};

// An ordinary material: shaded, so it gets one texture for each light level, and left out of the
// thinning in BuildTerrain.
Material M(const char* code, const char* name, Ground g, Rgb a, Rgb b, Rgb c) {
    return Material{std::string(code) + "_" + name, g, a, b, c, 16, true, 0, 0};
}
// A feature bed: about `target` faces, the rest fall back to material `fallback`.
Material Bed(const char* code, const char* name, Ground g, Rgb a, Rgb b, Rgb c, int target, int fallback) {
    // A bed has a single texture whatever its light level. Its fallback should be a shaded
    // material: surplus faces handed to a bed that was already thinned would push that one over
    // its target.
    return Material{std::string(code) + "_" + name, g, a, b, c, 16, false, target, fallback};
}

// In each classify the order of tests is the priority: beds come first, then the broader cover,
// and index 0 catches the rest. The slope limits keep beds off faces too steep for them.
Rules RulesFor(const LocationInfo& l) {
    const char* k = l.code;
    Rules r;
    switch (l.index) {
    case 0: // Catalina: kelp on rocky reef, sand channels
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(150, 140, 112), MakeRgb(128, 120, 98), MakeRgb(180, 172, 150)),
                       M(k, "rock", Ground::Rock, MakeRgb(112, 100, 86), MakeRgb(88, 80, 72), MakeRgb(176, 104, 112)),
                       M(k, "cobble", Ground::Cobble, MakeRgb(132, 122, 104), MakeRgb(104, 98, 88), MakeRgb(150, 136, 112)),
                       Bed(k, "kelpbed", Ground::KelpBed, MakeRgb(108, 98, 84), MakeRgb(86, 78, 70), MakeRgb(96, 76, 34), 480, 1),
                       Bed(k, "weedbed", Ground::WeedBed, MakeRgb(110, 100, 86), MakeRgb(88, 80, 72), MakeRgb(120, 110, 50), 420, 1)};
        // With a = 0.6 and slope 0.2 a face becomes kelpbed (3). At slope 0.4 it fails that test
        // and may still become weedbed (4) if b is high enough, or else rock or cobble.
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.5f && f.slope < 0.3f) return 3;
            if (f.cover.b > 0.55f && f.slope < 0.45f) return 4;
            if (f.cover.rock > 0.55f) return 1;
            if (f.cover.rock > 0.3f) return 2;
            return 0;
        };
        break;
    case 1: // Coiba: volcanic rock and coral heads
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(96, 92, 84), MakeRgb(76, 74, 70), MakeRgb(130, 124, 110)),
                       M(k, "basalt", Ground::Rock, MakeRgb(76, 74, 74), MakeRgb(56, 56, 60), MakeRgb(84, 108, 66)),
                       M(k, "coralhead", Ground::Coral, MakeRgb(160, 128, 84), MakeRgb(120, 140, 92), MakeRgb(196, 150, 110)),
                       Bed(k, "fans", Ground::Fans, MakeRgb(76, 74, 74), MakeRgb(56, 56, 60), MakeRgb(200, 130, 50), 480, 1),
                       Bed(k, "coral", Ground::Coral, MakeRgb(170, 136, 90), MakeRgb(130, 146, 96), MakeRgb(206, 160, 116), 420, 2)};
        // The two tests on b share one cover: flat faces above 0.45 become the bed, while steeper
        // ones and those down to 0.3 stay ordinary coral head.
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.5f && f.slope < 0.45f) return 3;
            if (f.cover.b > 0.45f && f.slope < 0.45f) return 4;
            if (f.cover.b > 0.3f) return 2;
            if (f.cover.rock > 0.5f) return 1;
            return 0;
        };
        break;
    case 2: // Aliwal Shoal: sandstone ledges and gullies
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(184, 168, 132), MakeRgb(160, 146, 116), MakeRgb(206, 194, 160)),
                       M(k, "sandstone", Ground::Sandstone, MakeRgb(156, 114, 68), MakeRgb(124, 88, 52), MakeRgb(190, 150, 100)),
                       M(k, "rubble", Ground::Rubble, MakeRgb(170, 146, 110), MakeRgb(140, 118, 90), MakeRgb(196, 180, 150)),
                       Bed(k, "softcoral", Ground::Coral, MakeRgb(200, 110, 130), MakeRgb(150, 110, 70), MakeRgb(230, 160, 90), 420, 1),
                       Bed(k, "whips", Ground::Fans, MakeRgb(150, 110, 66), MakeRgb(120, 86, 50), MakeRgb(200, 80, 60), 320, 1)};
        // The tight slope limit of 0.2 keeps soft coral on the level treads of the ledges; the
        // whips accept much steeper faces.
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.5f && f.slope < 0.2f) return 3;
            if (f.cover.b > 0.5f && f.slope < 0.5f) return 4;
            if (f.cover.rock > 0.6f) return 1;
            if (f.cover.rock > 0.3f) return 2;
            return 0;
        };
        break;
    case 3: // Niihau: clear water over lava fingers and white sand
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(226, 218, 194), MakeRgb(204, 196, 172), MakeRgb(240, 236, 220)),
                       M(k, "lava", Ground::Lava, MakeRgb(44, 42, 42), MakeRgb(28, 26, 28), MakeRgb(96, 64, 48)),
                       M(k, "lavaedge", Ground::Cobble, MakeRgb(70, 60, 54), MakeRgb(50, 46, 44), MakeRgb(150, 140, 120)),
                       Bed(k, "limu", Ground::WeedBed, MakeRgb(46, 44, 42), MakeRgb(30, 28, 30), MakeRgb(90, 120, 50), 560, 1),
                       Bed(k, "coral", Ground::Fans, MakeRgb(46, 44, 42), MakeRgb(30, 28, 30), MakeRgb(190, 170, 130), 380, 1)};
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.55f && f.slope < 0.35f) return 3;
            if (f.cover.b > 0.55f && f.slope < 0.5f) return 4;
            if (f.cover.rock > 0.55f) return 1;
            if (f.cover.rock > 0.25f) return 2;
            return 0;
        };
        break;
    case 4: // Guadalupe: a steep island wall into deep blue water
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(112, 112, 110), MakeRgb(92, 92, 92), MakeRgb(140, 138, 130)),
                       M(k, "rock", Ground::Rock, MakeRgb(112, 108, 104), MakeRgb(86, 84, 82), MakeRgb(150, 104, 96)),
                       M(k, "boulder", Ground::Cobble, MakeRgb(118, 114, 108), MakeRgb(92, 90, 86), MakeRgb(140, 116, 102)),
                       Bed(k, "kelpbed", Ground::KelpBed, MakeRgb(90, 88, 86), MakeRgb(66, 64, 64), MakeRgb(96, 76, 34), 460, 2),
                       Bed(k, "weedbed", Ground::WeedBed, MakeRgb(96, 94, 90), MakeRgb(72, 70, 68), MakeRgb(118, 100, 50), 400, 2)};
        // Here slope divides the rocky ground: steep faces such as the wall become rock and the
        // gentler ones boulder.
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.5f && f.slope < 0.35f) return 3;
            if (f.cover.b > 0.5f && f.slope < 0.5f) return 4;
            if (f.cover.rock > 0.6f) return f.slope > 0.35f ? 1 : 2;
            return 0;
        };
        break;
    // Any index outside 0 to 4 lands here, matching the default in Shape. The two switches must
    // stay in step, or a bed would be classified by another location's cover.
    default: // Great Barrier Reef: coral bommies over white sand
        r.materials = {M(k, "sand", Ground::Sand, MakeRgb(236, 230, 212), MakeRgb(214, 208, 190), MakeRgb(246, 244, 232)),
                       M(k, "coral", Ground::Coral, MakeRgb(178, 104, 140), MakeRgb(108, 166, 110), MakeRgb(228, 150, 76)),
                       M(k, "rubble", Ground::Rubble, MakeRgb(206, 196, 170), MakeRgb(180, 170, 146), MakeRgb(226, 220, 200)),
                       Bed(k, "staghorn", Ground::Coral, MakeRgb(170, 130, 150), MakeRgb(140, 170, 130), MakeRgb(220, 170, 110), 420, 1),
                       Bed(k, "tables", Ground::Coral, MakeRgb(130, 150, 130), MakeRgb(150, 120, 130), MakeRgb(190, 200, 140), 200, 1),
                       Bed(k, "fans", Ground::Fans, MakeRgb(150, 110, 126), MakeRgb(120, 150, 110), MakeRgb(200, 70, 110), 220, 1)};
        // Fans are allowed up to slope 0.75, about 76 degrees, because their cover lies on the
        // steep flanks of the bommies.
        r.classify = [](const FaceInfo& f) {
            if (f.cover.a > 0.45f && f.slope < 0.4f) return 3;
            if (f.cover.b > 0.45f && f.slope < 0.5f) return 4;
            if (f.cover.c > 0.45f && f.slope < 0.75f) return 5;
            if (f.cover.coral > 0.5f) return 1;
            if (f.cover.coral > 0.2f || f.cover.rock > 0.4f) return 2;
            return 0;
        };
        break;
    }
    return r;
}

// Indexed by the result of LightLevel, which returns 0 to 2. If kShadeLevels grew without new
// values here, the added levels would be 0 and paint black.
const float kLight[kShadeLevels] = {1.0f, 0.8f, 0.64f};

// The light a face gets from the sun above (a little from the south-west): flat and sunward
// faces are lit, faces turned away darker. Depth is left to the fog.
int LightLevel(const D3DVECTOR& n) {
    // Level ground scores about 0.92 and falls in the brightest level; a vertical wall facing +x
    // scores about 0.32 and falls in the darkest.
    D3DVECTOR sun = Normalized(D3DVECTOR{0.35f, 1.0f, 0.25f});
    float l = std::max(0.0f, Dot(n, sun));
    return l >= 0.84f ? 0 : (l >= 0.62f ? 1 : 2);
}

void Shape(const LocationInfo& loc, uint32_t seed, Heightfield& f) {
    switch (loc.index) {
    case 0: ShapeCali(f, seed); break;
    case 1: ShapePan(f, seed); break;
    case 2: ShapeSaf(f, seed); break;
    case 3: ShapeHaw(f, seed); break;
    case 4: ShapeMex(f, seed); break;
    default: ShapeAus(f, seed); break;
    }
    // Outer edge: deep water drops away so the end of the world lies in the fog; land stays.
    for (int j = 0; j <= Heightfield::kCells; ++j)
        for (int i = 0; i <= Heightfield::kCells; ++i) {
            float x = Heightfield::X(i), z = Heightfield::Z(j);
            // Uses the larger of the two axis distances, so the drop follows the square border of
            // the map, starting 40 units inside it.
            float e = Smooth(280, 320, std::max(std::fabs(x), std::fabs(z)));
            float& h = f.At(i, j);
            // Ground at -15 or higher keeps its height at the edge. The clamp comes last and
            // flattens land to exactly 0, which BuildTerrain relies on to recognise it; cover
            // keeps the values computed from the uncut heights.
            if (h < -15) h = Lerp(h, Heightfield::kDeepest, e);
            h = std::clamp(h, Heightfield::kDeepest, 0.0f);
        }
}

} // namespace

// One more corner than cells along each side, stored as a single flat array.
Heightfield::Heightfield()
    : height(size_t(kCells + 1) * (kCells + 1), 0.0f), cover(size_t(kCells + 1) * (kCells + 1)) {}

// Blends the four corners of a cell; positions off the map take the value at the border. Stopping
// just short of kCells keeps i + 1 and j + 1 inside the grid. The mesh splits cells into flat
// triangles, so the two agree at corners and along cell sides but can differ inside a cell.
float Heightfield::Sample(float x, float z) const {
    float fx = std::clamp((x + kSize / 2) / kCell, 0.0f, float(kCells) - 1e-3f);
    float fz = std::clamp((z + kSize / 2) / kCell, 0.0f, float(kCells) - 1e-3f);
    int i = int(fx), j = int(fz);
    float u = fx - float(i), v = fz - float(j);
    return Lerp(Lerp(At(i, j), At(i + 1, j), u), Lerp(At(i, j + 1), At(i + 1, j + 1), u), v);
}

// Makes the same Shape call as BuildTerrain, for callers that need the heights without the mesh.
Heightfield BuildHeightfield(const LocationInfo& loc, uint32_t seed) {
    Heightfield f;
    Shape(loc, seed, f);
    return f;
}

TerrainBuild BuildTerrain(const LocationInfo& loc, uint32_t seed) {
    TerrainBuild tb;
    Shape(loc, seed, tb.field);
    Rules rules = RulesFor(loc);
    tb.materials = rules.materials;
    const Heightfield& f = tb.field;
    Mesh& m = tb.mesh;
    const int N = Heightfield::kCells;
    // Vertices are added in the row order of the height and cover arrays, since the code below
    // uses one index for all three.
    for (int j = 0; j <= N; ++j)
        for (int i = 0; i <= N; ++i) m.AddVertex(Heightfield::X(i), f.At(i, j), Heightfield::Z(j));

    // Texture coordinates: one per vertex and projection (from above, or from the side for
    // steep faces so rock faces are not smeared).
    std::vector<int> uvIndex(m.vertices.size() * 3, -1);
    const float rep = 16.0f;
    // Creates a coordinate the first time a vertex is used with a projection, -1 marking those not
    // made yet. Neighbouring faces can need different projections of one vertex, hence three slots
    // each. A vertex at x = 40 gets 2.5 repeats.
    auto uv = [&](int v, int proj) {
        int& idx = uvIndex[size_t(v) * 3 + size_t(proj)];
        if (idx < 0) {
            const D3DVECTOR& p = m.vertices[size_t(v)];
            if (proj == 0) idx = m.AddUv(p.x / rep, p.z / rep);
            else if (proj == 1) idx = m.AddUv(p.z / rep, -p.y / rep);
            else idx = m.AddUv(p.x / rep, -p.y / rep);
        }
        return idx;
    };
    // First every face's material and light, then the feature beds thinned to their targets,
    // then the faces themselves.
    struct Pending {
        // Faces wait here because a bed cannot be thinned until all its candidates are known.
        // Material -1 marks water; level is stored for bed faces too, as they may fall back to a
        // shaded material.
        int a, b, c, material, level, proj;
    };
    std::vector<Pending> faces;
    faces.reserve(size_t(N) * N * 2);
    auto classify = [&](int a, int b, int c) {
        const D3DVECTOR &pa = m.vertices[size_t(a)], &pb = m.vertices[size_t(b)], &pc = m.vertices[size_t(c)];
        D3DVECTOR n = Normalized(Cross(Sub(pb, pa), Sub(pc, pa)));
        // Faces whose normal has y of at least 0.6 are textured from above. Steeper ones are
        // projected along the larger horizontal part of the normal, so a wall facing x uses z and
        // y.
        Pending p{a, b, c, -1, 0, std::fabs(n.y) >= 0.6f ? 0 : (std::fabs(n.x) > std::fabs(n.z) ? 1 : 2)};
        // Ice water only where all three corners lie at the surface (the land is cut off at 0).
        if (!(pa.y >= 0 && pb.y >= 0 && pc.y >= 0)) {
            FaceInfo fi;
            fi.x = (pa.x + pb.x + pc.x) / 3;
            fi.z = (pa.z + pb.z + pc.z) / 3;
            fi.h = (pa.y + pb.y + pc.y) / 3;
            fi.slope = 1 - n.y;
            const Cover &ca = f.cover[size_t(a)], &cb = f.cover[size_t(b)], &cc = f.cover[size_t(c)];
            fi.cover = Cover{(ca.rock + cb.rock + cc.rock) / 3, (ca.coral + cb.coral + cc.coral) / 3, (ca.a + cb.a + cc.a) / 3,
                             (ca.b + cb.b + cc.b) / 3, (ca.c + cb.c + cc.c) / 3};
            p.material = rules.classify(fi);
            p.level = LightLevel(n);
        }
        faces.push_back(p);
    };
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            int a = i + j * (N + 1), b = a + 1, c = a + (N + 1), d = c + 1;
            // Splits the cell along the diagonal whose ends are closer in height. All four corner
            // orders used below wind the same way, giving upward normals; a reversed one would
            // spoil both slope and light.
            float ad = std::fabs(f.height[size_t(a)] - f.height[size_t(d)]);
            float bc = std::fabs(f.height[size_t(b)] - f.height[size_t(c)]);
            if (ad <= bc) {
                classify(a, c, d);
                classify(a, d, b);
            } else {
                classify(a, c, b);
                classify(b, c, d);
            }
        }
    // Keep `target` faces of each feature bed, chosen at random with a preference for the
    // middle of the map, where the dive starts (weighted sampling: the largest u^(1/w) win).
    Lcg thin(seed ^ 0x7E57u);
    for (size_t k = 0; k < rules.materials.size(); ++k) {
        const Material& mat = rules.materials[k];
        if (mat.shaded) continue;
        std::vector<std::pair<float, size_t>> cand;
        for (size_t i = 0; i < faces.size(); ++i) {
            if (faces[i].material != int(k)) continue;
            // The first corner stands in for the face's position. The weight is 1.03 near the
            // start and 0.03 far out: a draw of 0.5 gives a key of about 0.51 in the first case
            // and 9e-11 in the second.
            const D3DVECTOR& p = m.vertices[size_t(faces[i].a)];
            float w = 0.03f + Smooth(320, 70, std::sqrt(p.x * p.x + p.z * p.z));
            cand.push_back({std::pow(std::max(thin.Next(), 1e-9f), 1 / w), i});
        }
        // Small draws at the lowest weight can underflow to the same key of 0, so equal keys are
        // ordered by face index to keep the result repeatable.
        std::sort(cand.begin(), cand.end(), [](const auto& x, const auto& y) { return x.first > y.first || (x.first == y.first && x.second < y.second); });
        // Does nothing when there are no more candidates than the target. Dropped faces keep their
        // light level and take the fallback's look.
        for (size_t i = size_t(mat.target); i < cand.size(); ++i) faces[cand[i].second].material = mat.fallback;
    }
    for (const Pending& p : faces) {
        int tex;
        if (p.material < 0) {
            tex = m.Texture(kIceWater);
        } else {
            const Material& mat = rules.materials[size_t(p.material)];
            // Level 0 of a shaded material gets the suffix 1, level 1 the suffix 2; beds have no
            // digit. The texture search below builds names the same way, so both must change
            // together.
            tex = m.Texture(mat.name + (mat.shaded ? std::to_string(p.level + 1) : std::string()) + ".bmp");
        }
        m.AddFace(p.a, p.b, p.c, tex, uv(p.a, p.proj), uv(p.b, p.proj), uv(p.c, p.proj));
    }

    // The textures the mesh names.
    uint32_t texSeed = seed ^ 0xA5A5u;
    // Going through the names in the mesh means that a material or light level no face uses is not
    // painted. The ice water texture is skipped here.
    for (const std::string& name : m.textures) {
        if (name == kIceWater) continue;
        for (size_t k = 0; k < rules.materials.size(); ++k) {
            const Material& mat = rules.materials[k];
            for (int level = 0; level < kShadeLevels; ++level) {
                std::string want = mat.name + (mat.shaded ? std::to_string(level + 1) : std::string()) + ".bmp";
                if (want != name) continue;
                // The seed depends on the material but not on the level, so the shades of one
                // ground share a pattern and differ in light alone.
                tb.textures.emplace(name, GroundTexture(mat, mat.shaded ? kLight[level] : 0.9f, texSeed + uint32_t(k) * 31u));
            }
        }
    }
    return tb;
}

// ---------------------------------------------------------------- ground textures

Canvas GroundTexture(const Material& m, float light, uint32_t seed, int size) {
    // Where these fields are sampled, the coordinate factor equals the second argument, such as u
    // * 8 for fine. Keep the pairs equal, as the ground repeats the picture.
    Canvas c(size, size);
    Noise2 tone(seed, 4), fine(seed + 1, 8), cells(seed + 2, 5), big(seed + 3, 2), small(seed + 4, 10), dots(seed + 5, 16);
    auto put = [&](int x, int y, Rgb col) {
        // Darker light levels also turn toward the blue of deep water.
        Rgb deep = MakeRgb(40, 70, 90);
        // At light 1 nothing shifts; at 0.64 the blend is 0.36 * 0.35, about 13 percent.
        col = Mix(Scale(col, light), Scale(deep, light), (1 - light) * 0.35f);
        c.Set(x, y, col);
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = float(x) / float(size), v = float(y) / float(size);
            Rgb col;
            switch (m.kind) {
            case Ground::Sand: {
                float t = 0.5f + 0.5f * tone.Fbm(u * 4, v * 4, 4);
                col = Mix(m.a, m.b, t);
                // Six whole ripples fit the height, so the sine meets itself at the top and bottom
                // edges. A fractional count would leave a seam.
                float r = std::sin(2 * kPi * (v * 6 + 0.6f * big.Fbm(u * 2, v * 2, 2)));
                col = Scale(col, 1 + 0.06f * r);
                if (HashUnit(Hash3(x, y, seed)) < 0.05f) col = Mix(col, m.c, 0.5f);
                break;
            }
            case Ground::Rock:
            case Ground::KelpBed:
            case Ground::WeedBed:
            case Ground::Fans: {
                float f1, f2;
                uint32_t id;
                Noise2 rc(seed + 21, 9);
                // f2 - f1 approaches 0 on the border between two cells, which is where the cracks
                // are darkened. The id gives each block a slight tone of its own.
                rc.Cells(u * 9, v * 9, f1, f2, &id);
                float crack = Smooth(0.0f, 0.06f, f2 - f1);
                float mott = 0.5f + 0.5f * fine.Fbm(u * 8, v * 8, 4);
                col = Mix(m.a, m.b, 0.25f * HashUnit(id) + 0.75f * mott);
                col = Scale(col, (0.86f + 0.14f * crack) * (0.9f + 0.2f * Clamp01(1 - f1)));
                // Plain rock uses colour c for patches; the beds sharing this case keep it for the
                // growth painted after the pixel loop.
                if (m.kind == Ground::Rock) {
                    float patch = Smooth(0.3f, 0.55f, small.Fbm(u * 10 + 1.3f, v * 10, 2));
                    col = Mix(col, m.c, patch * 0.5f);
                }
                break;
            }
            case Ground::Cobble:
            case Ground::Rubble: {
                float f1, f2;
                uint32_t id;
                // Twice as many cells across make rubble stones half the size of cobbles.
                float k = m.kind == Ground::Cobble ? 5 : 10;
                Noise2 cn(seed + 9, int(k));
                cn.Cells(u * k, v * k, f1, f2, &id);
                float stone = Clamp01(1 - f1 * 1.3f);
                float gap = Smooth(0.0f, 0.07f, f2 - f1);
                float hu = HashUnit(id);
                col = hu < 0.45f ? m.a : (hu < 0.8f ? m.b : m.c);
                col = Scale(col, (0.7f + 0.35f * stone) * (0.55f + 0.45f * gap));
                break;
            }
            case Ground::Coral: {
                float f1, f2;
                uint32_t id;
                Noise2 cn(seed + 11, 14);
                cn.Cells(u * 14, v * 14, f1, f2, &id);
                float region = 0.5f + 0.5f * tone.Fbm(u * 4, v * 4, 3);
                // Mixing a broad region with the cell's own value makes neighbouring colonies tend
                // toward the same colour without being uniform.
                float hu = Clamp01(0.6f * region + 0.4f * HashUnit(id));
                col = hu < 0.38f ? m.a : (hu < 0.68f ? m.b : m.c);
                col = Mix(col, Mix(m.a, m.b, region), 0.3f);
                float lump = Clamp01(1 - f1 * 1.2f);
                col = Scale(col, (0.7f + 0.4f * lump) * (0.7f + 0.3f * Smooth(0.0f, 0.08f, f2 - f1)));
                float p = dots.Gradient(u * 16, v * 16);
                if (p > 0.5f) col = Mix(col, MakeRgb(240, 230, 200), 0.3f);
                break;
            }
            case Ground::Lava: {
                float r = big.Ridged(u * 2, v * 2, 4);
                col = Mix(m.b, m.a, r);
                float rust = Smooth(0.35f, 0.6f, tone.Fbm(u * 4, v * 4, 3));
                col = Mix(col, m.c, rust * 0.45f);
                col = Scale(col, 0.85f + 0.3f * fine.Fbm(u * 8, v * 8, 3));
                if (HashUnit(Hash3(x, y, seed + 3)) < 0.004f) col = Mix(col, MakeRgb(130, 130, 130), 0.5f);
                break;
            }
            case Ground::Sandstone: {
                float band = std::sin(2 * kPi * (v * 5 + 0.8f * big.Fbm(u * 2, v * 2, 2)));
                col = Mix(m.a, m.b, 0.5f + 0.5f * band);
                float f1, f2;
                Noise2 pits(seed + 13, 12);
                uint32_t id;
                pits.Cells(u * 12, v * 12, f1, f2, &id);
                if (f1 < 0.1f) col = Scale(col, 0.82f);
                col = Mix(col, m.c, Smooth(0.3f, 0.6f, tone.Fbm(u * 4, v * 4, 3)) * 0.4f);
                col = Scale(col, 0.88f + 0.25f * fine.Fbm(u * 8, v * 8, 2));
                // Sponges and encrusting growth in patches.
                float hu = HashUnit(id);
                if (hu < 0.16f && f1 < 0.35f) {
                    const Rgb growth[3] = {MakeRgb(210, 120, 70), MakeRgb(150, 96, 150), MakeRgb(206, 186, 86)};
                    // hu is below 0.16 here, so hu * 18.75 runs from 0 up to 3 and picks a colour:
                    // 0.1 gives index 1. The remainder guards against rounding up to 3. The tint
                    // fades from 0.75 at the centre to 0.2 at the rim.
                    col = Mix(col, growth[int(hu * 18.75f) % 3], 0.55f * (1 - f1 / 0.35f) + 0.2f);
                }
                break;
            }
            }
            put(x, y, col);
        }
    // Growth painted over the rock of the feature beds.
    uint32_t st = seed * 2654435761u + 99;
    // Unsigned overflow wraps by design. Keeping the top 24 bits lets a float hold the value
    // exactly, so the result stays below 1.
    auto rnd = [&]() {
        st = st * 1664525u + 1013904223u;
        return float(st >> 8) / 16777216.0f;
    };
    // Discs are drawn straight onto the canvas without passing through put, so the light and the
    // blue shift are applied to the growth colour here.
    Rgb acc = Mix(Scale(m.c, light), Scale(MakeRgb(40, 70, 90), light), (1 - light) * 0.35f);
    if (m.kind == Ground::KelpBed) {
        for (int k = 0; k < 6; ++k) c.Disc(rnd() * float(size), rnd() * float(size), 5 + 4 * rnd(), Scale(acc, 0.6f), 1, true);
        for (int k = 0; k < 40; ++k) {
            float x0 = rnd() * float(size), y0 = rnd() * float(size), a = rnd() * 2 * kPi, len = 8 + 14 * rnd();
            // Steps of 0.7 with a radius of 1.6 make the discs overlap into an unbroken strand,
            // and the sine term bends it. It is drawn after the dark discs so that it lies on top.
            for (float t = 0; t < len; t += 0.7f)
                c.Disc(x0 + std::cos(a) * t, y0 + std::sin(a) * t + 2 * std::sin(t * 0.3f), 1.6f, acc, 0.9f, true);
        }
    } else if (m.kind == Ground::WeedBed) {
        for (int k = 0; k < 160; ++k) {
            float x0 = rnd() * float(size), y0 = rnd() * float(size), a = rnd() * 2 * kPi, len = 3 + 6 * rnd();
            // Each strand gets its own brightness, 0.7 to 1.2 times the growth colour, so the mat
            // does not look flat.
            Rgb w = Scale(acc, 0.7f + 0.5f * rnd());
            for (float t = 0; t < len; t += 0.6f) c.Disc(x0 + std::cos(a) * t, y0 + std::sin(a) * t, 0.9f, w, 0.9f, true);
        }
    } else if (m.kind == Ground::Fans) {
        for (int k = 0; k < 26; ++k) {
            float x0 = rnd() * float(size), y0 = rnd() * float(size), r = 2 + 3 * rnd();
            c.Disc(x0, y0, r, Scale(acc, 0.8f + 0.4f * rnd()), 0.85f, true);
        }
    }
    return c;
}

Canvas IceWaterTexture() {
    Canvas c(32, 32);
    // The seed is fixed, so this picture is the same for all locations. Dividing by 8 across 32
    // pixels spans 4 noise units, equal to the second argument here.
    Noise2 n(77, 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float t = 0.5f + 0.5f * n.Fbm(float(x) / 8, float(y) / 8, 3);
            c.Set(x, y, Mix(MakeRgb(150, 200, 215), MakeRgb(200, 235, 240), t));
        }
    return c;
}

} // namespace content::world
