#include "content/lib/world/DiverBody.h"

#include "content/lib/world/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace content::world {

namespace {

D3DVECTOR Add(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DVECTOR Mul(const D3DVECTOR& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
D3DVECTOR Lerp3(const D3DVECTOR& a, const D3DVECTOR& b, float t) { return Add(Mul(a, 1 - t), Mul(b, t)); }
// Rotation about the x axis: a positive angle turns -z toward +y (lifts the head of a swimmer).
D3DVECTOR RotX(const D3DVECTOR& v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}

// ------------------------------------------------------------------ poses

// A pose in the body's own space: the swimmer lying face down, head toward -z, back up (+y).
// The whole body is then turned by bodyPitch about x. Index 0 is the right side (-x), 1 the
// left (+x).
struct PoseParams {
    float bodyPitch = 0;
    float headPitch = 0;
    float hip[2] = {0, 0}, knee[2] = {0, 0}, ankle[2] = {0, 0};
    float spread = 0.04f; // legs apart
    D3DVECTOR upperArm[2] = {{-0.25f, -0.3f, -1}, {0.05f, -0.25f, 1}};
    D3DVECTOR foreArm[2] = {{-0.1f, -0.05f, -1}, {0, -0.1f, 1}};
    D3DVECTOR gunDir{0, 0.03f, -1};
    float breath = 1;
    float shrug = 0; // shoulders raised
};

PoseParams LerpPose(const PoseParams& a, const PoseParams& b, float t) {
    PoseParams r;
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    r.bodyPitch = l(a.bodyPitch, b.bodyPitch);
    r.headPitch = l(a.headPitch, b.headPitch);
    for (int s = 0; s < 2; ++s) {
        r.hip[s] = l(a.hip[s], b.hip[s]);
        r.knee[s] = l(a.knee[s], b.knee[s]);
        r.ankle[s] = l(a.ankle[s], b.ankle[s]);
        r.upperArm[s] = Normalized(Lerp3(Normalized(a.upperArm[s]), Normalized(b.upperArm[s]), t));
        r.foreArm[s] = Normalized(Lerp3(Normalized(a.foreArm[s]), Normalized(b.foreArm[s]), t));
    }
    r.spread = l(a.spread, b.spread);
    r.gunDir = Normalized(Lerp3(Normalized(a.gunDir), Normalized(b.gunDir), t));
    r.breath = l(a.breath, b.breath);
    r.shrug = l(a.shrug, b.shrug);
    return r;
}

struct Build {
    float size;            // 1 male, smaller female
    float shoulders, hips; // widths
    bool fins, gun;
    bool ponytail = false;
    float lift = 0; // the body above the model's origin
};

// Joint positions of a pose (in the model's space, after the body pitch).
struct Joints {
    D3DVECTOR pelvis, neck, head, headFwd, headUp, bodyUp;
    D3DVECTOR shoulder[2], elbow[2], hand[2], hip[2], knee[2], ankle[2], toe[2], footUp[2];
    D3DVECTOR gunDir;
    float breath;
};

Joints Solve(const PoseParams& p, const Build& b) {
    Joints j;
    const float k = b.size;
    auto place = [&](D3DVECTOR v) { return Add(RotX(Mul(v, k), p.bodyPitch), D3DVECTOR{0, b.lift, 0}); };
    auto dir = [&](D3DVECTOR v) { return Normalized(RotX(v, p.bodyPitch)); };
    j.pelvis = place({0, 0, 0.9f});
    j.neck = place({0, 0.1f, -1.55f});
    D3DVECTOR headOff = RotX({0, 0.12f, -0.55f}, p.headPitch);
    j.head = place(Add({0, 0.1f, -1.55f}, headOff));
    j.headFwd = dir(RotX({0, -0.3f, -1}, p.headPitch));
    j.headUp = dir(RotX({0, 1, -0.3f}, p.headPitch));
    j.bodyUp = dir({0, 1, 0});
    j.gunDir = dir(p.gunDir);
    j.breath = p.breath;
    for (int s = 0; s < 2; ++s) {
        float side = s == 0 ? -1.0f : 1.0f;
        D3DVECTOR sh{side * 0.72f * b.shoulders, 0.06f + p.shrug, -1.3f};
        j.shoulder[s] = place(sh);
        D3DVECTOR el = Add(sh, Mul(Normalized(p.upperArm[s]), 1.1f));
        j.elbow[s] = place(el);
        j.hand[s] = place(Add(el, Mul(Normalized(p.foreArm[s]), 1.0f)));
        D3DVECTOR hp{side * 0.32f * b.hips, -0.02f, 0.95f};
        auto leg = [&](float a) { return Normalized(D3DVECTOR{side * p.spread, -std::sin(a), std::cos(a)}); };
        D3DVECTOR kn = Add(hp, Mul(leg(p.hip[s]), 1.6f));
        D3DVECTOR an = Add(kn, Mul(leg(p.hip[s] - p.knee[s]), 1.5f));
        float footA = p.hip[s] - p.knee[s] + p.ankle[s];
        D3DVECTOR toe = Add(an, Mul(leg(footA), b.fins ? 2.1f : 0.55f));
        j.hip[s] = place(hp);
        j.knee[s] = place(kn);
        j.ankle[s] = place(an);
        j.toe[s] = place(toe);
        // The sole's normal: the foot's direction turned a right angle toward the back.
        j.footUp[s] = dir(Normalized(D3DVECTOR{0, std::cos(footA), std::sin(footA)}));
    }
    return j;
}

// ------------------------------------------------------------------ the mesh

// Emits the body's vertices for one pose, in the same order every time; the first call (with a
// mesh) also makes the texture coordinates and faces, turned to face outward in that pose.
class BodyEmitter {
public:
    BodyEmitter(const Build& b, Mesh* topo) : m_b(b), m_topo(topo) {}
    std::vector<D3DVECTOR> Emit(const Joints& j);

private:
    struct Ring {
        D3DVECTOR centre;
        float rx, ry; // across (side) and along up
    };
    // A tube of rings around a path; v runs round from the up side, u along the path.
    void Tube(const std::string& tex, const std::vector<Ring>& rings, const D3DVECTOR& upRef, bool caps,
              const std::function<std::string(float v)>& texOf = nullptr);
    // A flat blade, both sides: from a root to a tip, widths at each end, across `side`.
    void Blade(const std::string& tex, const D3DVECTOR& root, const D3DVECTOR& tip, const D3DVECTOR& side, float w0, float w1,
               float bulge, const D3DVECTOR& normal);
    int V(const D3DVECTOR& p) {
        m_pos.push_back(p);
        if (m_topo) m_topo->vertices.push_back(p); // the sides of faces are decided on these
        return int(m_pos.size()) - 1;
    }
    // A face turned so that it is seen from the side `outward` points to.
    void Face3(int a, int b, int c, int tex, int ta, int tb, int tc, const D3DVECTOR& outward) {
        m_topo->AddFaceFacing(a, b, c, tex, ta, tb, tc, outward);
    }

    const Build& m_b;
    Mesh* m_topo;
    std::vector<D3DVECTOR> m_pos;
};

constexpr int kRound = 8; // sides of a tube

void BodyEmitter::Tube(const std::string& tex, const std::vector<Ring>& rings, const D3DVECTOR& upRef, bool caps,
                       const std::function<std::string(float v)>& texOf) {
    const int n = int(rings.size());
    std::vector<int> first(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        D3DVECTOR t = Normalized(Sub(rings[size_t(std::min(i + 1, n - 1))].centre, rings[size_t(std::max(i - 1, 0))].centre));
        D3DVECTOR side = Cross(upRef, t);
        if (Length(side) < 1e-3f) side = Cross(D3DVECTOR{1, 0, 0}, t);
        side = Normalized(side);
        D3DVECTOR up = Normalized(Cross(t, side));
        first[size_t(i)] = int(m_pos.size());
        for (int k = 0; k < kRound; ++k) {
            float a = 6.2831853f * float(k) / kRound;
            V(Add(rings[size_t(i)].centre, Add(Mul(up, rings[size_t(i)].ry * std::cos(a)), Mul(side, rings[size_t(i)].rx * std::sin(a)))));
        }
    }
    int capA = -1, capB = -1;
    if (caps) {
        capA = V(rings.front().centre);
        capB = V(rings.back().centre);
    }
    if (!m_topo) return;
    // Texture coordinates: (kRound + 1) a ring, the seam repeated.
    std::vector<int> uv(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uv[size_t(i)] = int(m_topo->uvs.size());
        for (int k = 0; k <= kRound; ++k) m_topo->AddUv(float(i) / float(std::max(1, n - 1)), float(k) / kRound);
    }
    for (int i = 0; i + 1 < n; ++i) {
        D3DVECTOR mid = Mul(Add(rings[size_t(i)].centre, rings[size_t(i + 1)].centre), 0.5f);
        for (int k = 0; k < kRound; ++k) {
            int k1 = (k + 1) % kRound;
            int a = first[size_t(i)] + k, b = first[size_t(i)] + k1, c = first[size_t(i + 1)] + k, d = first[size_t(i + 1)] + k1;
            int ta = uv[size_t(i)] + k, tb = uv[size_t(i)] + k + 1, tc = uv[size_t(i + 1)] + k, td = uv[size_t(i + 1)] + k + 1;
            int t = m_topo->Texture(texOf ? texOf((float(k) + 0.5f) / kRound) : tex);
            D3DVECTOR out = Sub(Mul(Add(m_pos[size_t(a)], m_pos[size_t(d)]), 0.5f), mid);
            Face3(a, b, c, t, ta, tb, tc, out);
            Face3(b, d, c, t, tb, td, tc, out);
        }
    }
    if (caps) {
        int t = m_topo->Texture(tex);
        int tcA = uv[0], tcB = uv[size_t(n - 1)];
        D3DVECTOR outA = Sub(rings.front().centre, rings[1].centre), outB = Sub(rings.back().centre, rings[size_t(n - 2)].centre);
        for (int k = 0; k < kRound; ++k) {
            int k1 = (k + 1) % kRound;
            Face3(first[0] + k, first[0] + k1, capA, t, tcA + k, tcA + k + 1, tcA, outA);
            Face3(first[size_t(n - 1)] + k, first[size_t(n - 1)] + k1, capB, t, tcB + k, tcB + k + 1, tcB, outB);
        }
    }
}

void BodyEmitter::Blade(const std::string& tex, const D3DVECTOR& root, const D3DVECTOR& tip, const D3DVECTOR& side, float w0,
                        float w1, float bulge, const D3DVECTOR& normal) {
    const int n = 5;
    int first = int(m_pos.size());
    for (int i = 0; i < n; ++i) {
        float t = float(i) / (n - 1);
        D3DVECTOR c = Add(Lerp3(root, tip, t), Mul(normal, bulge * std::sin(t * 3.14159f)));
        float w = w0 + (w1 - w0) * t;
        V(Add(c, Mul(side, -w / 2)));
        V(Add(c, Mul(side, w / 2)));
    }
    if (!m_topo) return;
    int t = m_topo->Texture(tex);
    int uv = int(m_topo->uvs.size());
    for (int i = 0; i < n; ++i) {
        m_topo->AddUv(0, float(i) / (n - 1));
        m_topo->AddUv(1, float(i) / (n - 1));
    }
    for (int i = 0; i + 1 < n; ++i) {
        int a = first + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        int ta = uv + 2 * i, tb = ta + 1, tc = ta + 2, td = ta + 3;
        // Both sides.
        Face3(a, b, c, t, ta, tb, tc, normal);
        Face3(b, d, c, t, tb, td, tc, normal);
        Face3(a, b, c, t, ta, tb, tc, Mul(normal, -1));
        Face3(b, d, c, t, tb, td, tc, Mul(normal, -1));
    }
}

std::vector<D3DVECTOR> BodyEmitter::Emit(const Joints& j) {
    m_pos.clear();
    const float k = m_b.size;
    const D3DVECTOR back = Normalized(Sub(j.pelvis, j.neck)); // from the neck toward the hips
    // Torso, hips to neck, the chest breathing.
    {
        auto at = [&](float t) { return Lerp3(j.pelvis, j.neck, t); };
        float hw = m_b.hips, sw = m_b.shoulders, br = j.breath;
        std::vector<Ring> r = {
            {Add(j.pelvis, Mul(back, 0.3f * k)), 0.26f * k * hw, 0.2f * k},
            {at(0.0f), 0.42f * k * hw, 0.3f * k},
            {at(0.3f), 0.36f * k, 0.27f * k},
            {at(0.55f), 0.45f * k * sw * br, 0.32f * k * br},
            {at(0.8f), 0.5f * k * sw * br, 0.31f * k * br},
            {at(0.94f), 0.4f * k * sw, 0.24f * k},
            {at(1.0f), 0.17f * k, 0.17f * k},
        };
        Tube("lng_suit000", r, j.bodyUp, true);
        // The weight belt.
        std::vector<Ring> belt = {{at(0.12f), 0.41f * k * hw, 0.305f * k}, {at(0.2f), 0.39f * k * hw, 0.295f * k}};
        Tube("diver_rubber", belt, j.bodyUp, false);
    }
    // Neck and head: the hood behind, the face in front.
    {
        D3DVECTOR chin = Sub(j.head, Mul(j.headUp, 0.42f * k));
        Tube("med_suit000", {{j.neck, 0.16f * k, 0.16f * k}, {chin, 0.15f * k, 0.15f * k}}, j.headFwd, false);
        std::vector<Ring> head;
        for (int i = 0; i <= 6; ++i) {
            float t = float(i) / 6, s = std::sin(3.14159f * (0.08f + 0.84f * t));
            head.push_back({Add(j.head, Mul(j.headUp, (t - 0.5f) * 0.9f * k)), 0.33f * k * s, 0.37f * k * s});
        }
        Tube("med_suit000", head, j.headFwd, true, [](float v) { return v < 0.2f || v > 0.8f ? std::string("diver_skin") : std::string("med_suit000"); });
        // The mask over the eyes.
        D3DVECTOR side = Normalized(Cross(j.headUp, j.headFwd));
        D3DVECTOR c = Add(Add(j.head, Mul(j.headFwd, 0.35f * k)), Mul(j.headUp, 0.1f * k));
        Blade("mask000", Sub(c, Mul(j.headUp, 0.14f * k)), Add(c, Mul(j.headUp, 0.14f * k)), side, 0.5f * k, 0.5f * k, 0.05f * k, j.headFwd);
        // The snorkel on the left of the head, standing up from the crown; its mouthpiece
        // reaches round to the mouth.
        D3DVECTOR left = Mul(side, -1); // side is the diver's right
        D3DVECTOR base = Add(Add(j.head, Mul(left, 0.36f * k)), Mul(j.headUp, 0.28f * k));
        D3DVECTOR top = Add(Add(base, Mul(j.headUp, 1.05f * k)), Mul(j.headFwd, -0.15f * k));
        std::vector<Ring> tube;
        for (int i = 0; i <= 4; ++i) tube.push_back({Lerp3(base, top, float(i) / 4), 0.06f * k, 0.06f * k});
        Tube("snork000", tube, j.headFwd, true);
        D3DVECTOR mouth = Add(Add(j.head, Mul(j.headFwd, 0.33f * k)), Mul(j.headUp, -0.2f * k));
        D3DVECTOR cheek = Add(Add(j.head, Mul(left, 0.36f * k)), Mul(j.headUp, -0.1f * k));
        Tube("diver_rubber", {{mouth, 0.06f * k, 0.06f * k}, {cheek, 0.055f * k, 0.055f * k}, {Sub(base, Mul(j.headUp, 0.02f * k)), 0.055f * k, 0.055f * k}},
             j.headFwd, false);
    }
    // Her hair in a ponytail out of the back of the hood.
    if (m_b.ponytail) {
        D3DVECTOR root = Add(Sub(j.head, Mul(j.headFwd, 0.3f * k)), Mul(j.headUp, 0.12f * k));
        D3DVECTOR mid = Add(Sub(root, Mul(j.headFwd, 0.35f * k)), Mul(j.headUp, -0.12f * k));
        D3DVECTOR end = Add(Sub(mid, Mul(j.headFwd, 0.3f * k)), Mul(j.headUp, -0.25f * k));
        Tube("diver_hair", {{root, 0.09f * k, 0.09f * k}, {mid, 0.1f * k, 0.08f * k}, {end, 0.03f * k, 0.03f * k}}, j.headUp, true);
    }
    // Arms: suit sleeves and gloves.
    for (int s = 0; s < 2; ++s) {
        Tube("med_suit000", {{j.shoulder[s], 0.17f * k, 0.17f * k}, {j.elbow[s], 0.13f * k, 0.13f * k}, {j.hand[s], 0.1f * k, 0.1f * k}}, j.bodyUp,
             false);
        D3DVECTOR d = Normalized(Sub(j.hand[s], j.elbow[s]));
        Tube("diver_rubber", {{j.hand[s], 0.1f * k, 0.1f * k}, {Add(j.hand[s], Mul(d, 0.18f * k)), 0.12f * k, 0.08f * k},
                              {Add(j.hand[s], Mul(d, 0.32f * k)), 0.05f * k, 0.04f * k}},
             j.bodyUp, true);
    }
    // Legs: suit, then fins (or boots on the dock).
    for (int s = 0; s < 2; ++s) {
        Tube("lng_suit000", {{j.hip[s], 0.25f * k * m_b.hips, 0.25f * k}, {j.knee[s], 0.16f * k, 0.16f * k}, {j.ankle[s], 0.1f * k, 0.1f * k}},
             j.bodyUp, false);
        D3DVECTOR d = Normalized(Sub(j.toe[s], j.ankle[s]));
        D3DVECTOR side = Normalized(Cross(j.footUp[s], d));
        if (m_b.fins) {
            D3DVECTOR pocket = Add(j.ankle[s], Mul(d, 0.5f * k));
            Tube("fin000", {{j.ankle[s], 0.11f * k, 0.11f * k}, {pocket, 0.13f * k, 0.07f * k}}, j.footUp[s], true);
            Blade("fin000", pocket, j.toe[s], side, 0.3f * k, 0.8f * k, -0.06f * k, j.footUp[s]);
        } else {
            Tube("diver_rubber", {{j.ankle[s], 0.11f * k, 0.11f * k}, {Add(j.ankle[s], Mul(d, 0.2f * k)), 0.14f * k, 0.1f * k},
                                  {j.toe[s], 0.1f * k, 0.06f * k}},
                 j.footUp[s], true);
        }
    }
    // The gun in the right hand, its bands stretched to the notch.
    if (m_b.gun) {
        const D3DVECTOR& h = j.hand[0];
        D3DVECTOR g = j.gunDir, up = Normalized(Cross(g, Cross(j.bodyUp, g)));
        D3DVECTOR butt = Sub(h, Mul(g, 0.45f * k)), muzzle = Add(h, Mul(g, 3.4f * k));
        Tube("diver_gun", {{butt, 0.07f * k, 0.09f * k}, {Add(h, Mul(g, 0.5f * k)), 0.06f * k, 0.08f * k}, {muzzle, 0.05f * k, 0.06f * k}}, up, true);
        D3DVECTOR side = Normalized(Cross(up, g));
        D3DVECTOR notch = Add(Add(h, Mul(g, 0.9f * k)), Mul(up, 0.09f * k));
        for (float sd : {-1.0f, 1.0f}) {
            D3DVECTOR e = Add(Add(muzzle, Mul(side, sd * 0.09f * k)), Mul(up, 0.02f * k));
            Tube("diver_band", {{e, 0.03f * k, 0.03f * k}, {notch, 0.025f * k, 0.025f * k}}, up, false);
        }
    }
    return m_pos;
}

// ------------------------------------------------------------------ animations

PoseParams Glide() { return PoseParams{}; }

PoseParams Kick(float phase) {
    PoseParams p;
    for (int s = 0; s < 2; ++s) {
        float ph = phase + (s ? 3.14159f : 0);
        p.hip[s] = 0.15f * std::sin(ph);
        p.knee[s] = 0.16f + 0.14f * std::sin(ph + 1.2f);
        p.ankle[s] = 0.2f * std::sin(ph - 0.7f);
    }
    p.breath = 1 + 0.02f * std::sin(phase);
    return p;
}

PoseParams Tread(float phase) {
    PoseParams p;
    p.bodyPitch = 1.0f;
    p.headPitch = -0.85f;
    for (int s = 0; s < 2; ++s) {
        float ph = phase + (s ? 3.14159f : 0);
        p.hip[s] = 0.45f + 0.3f * std::sin(ph);
        p.knee[s] = 0.55f + 0.35f * std::sin(ph + 1.4f);
        p.ankle[s] = 0.15f + 0.2f * std::sin(ph - 0.5f);
    }
    p.spread = 0.12f;
    // The gun held level ahead; the left hand sculls low at the side. Directions are given as
    // seen in the water and turned into the pitched body's space.
    auto body = [&](D3DVECTOR world) { return RotX(world, -p.bodyPitch); };
    p.gunDir = body({0, 0, -1});
    p.upperArm[0] = body({-0.25f, -0.35f, -1});
    p.foreArm[0] = body({-0.05f, -0.02f, -1});
    p.upperArm[1] = body({0.65f, -0.75f, -0.25f});
    p.foreArm[1] = body({0.25f + 0.45f * std::sin(phase), -0.35f, -0.8f});
    p.breath = 1 + 0.03f * std::sin(phase);
    return p;
}

// Stretching the band: the left hand reaches to the muzzle and draws the band back.
PoseParams Stretch(float t) {
    PoseParams p = Tread(0);
    auto body = [&](D3DVECTOR world) { return RotX(world, -p.bodyPitch); };
    float reach = std::sin(3.14159f * std::min(1.0f, t * 1.6f)), pull = std::clamp((t - 0.35f) / 0.45f, 0.0f, 1.0f);
    // Out along the gun to the muzzle, then back to the chest with the band.
    D3DVECTOR upper = Normalized(Lerp3(body({0.1f, -0.25f, -1}), body({-0.2f, -0.6f, -0.5f}), pull));
    D3DVECTOR fore = Normalized(Lerp3(body({-0.15f, 0, -1}), body({-0.8f, 0.1f, 0.2f}), pull));
    float w = std::max(reach, pull * (1 - t) + (t < 1 ? pull * 0.5f : 0));
    p.upperArm[1] = Normalized(Lerp3(p.upperArm[1], upper, std::min(1.0f, w)));
    p.foreArm[1] = Normalized(Lerp3(p.foreArm[1], fore, std::min(1.0f, w)));
    p.shrug = 0.05f * reach;
    return p;
}

// Going limp: the head drops, the arms hang, the legs fold a little.
PoseParams Limp(float t) {
    PoseParams p;
    PoseParams limp;
    limp.bodyPitch = -0.25f;
    limp.headPitch = -0.7f;
    for (int s = 0; s < 2; ++s) {
        limp.hip[s] = 0.35f + 0.1f * float(s);
        limp.knee[s] = 0.5f - 0.15f * float(s);
        limp.ankle[s] = 0.3f;
        limp.upperArm[s] = {s ? 0.25f : -0.25f, -1, -0.15f};
        limp.foreArm[s] = {s ? 0.1f : -0.1f, -1, 0.1f};
    }
    limp.gunDir = {-0.3f, -0.8f, -0.5f};
    limp.breath = 0.97f;
    float e = t * t * (3 - 2 * t);
    return LerpPose(p, limp, e);
}

PoseParams Survey(float t) {
    PoseParams p;
    p.headPitch = 0.25f * t;
    return p;
}

// On the dock: standing, facing -z.
PoseParams Standing() {
    PoseParams p;
    p.bodyPitch = 1.5707963f;
    p.headPitch = -1.28f;
    for (int s = 0; s < 2; ++s) {
        p.hip[s] = 0;
        p.knee[s] = 0.04f;
        p.ankle[s] = 1.5707963f + 0.04f;
        // Arms down by the sides (body space +z is down when standing).
        p.upperArm[s] = {s ? 0.18f : -0.18f, -0.08f, 1};
        p.foreArm[s] = {s ? 0.05f : -0.05f, -0.25f, 1};
    }
    p.spread = 0.06f;
    return p;
}

PoseParams Breathe(float phase) {
    PoseParams p = Standing();
    float b = std::sin(phase);
    p.breath = 1 + 0.07f * b;
    p.shrug = 0.04f * b;
    p.headPitch += 0.04f * b;
    return p;
}

// A cheer: both fists go up, then pump twice.
PoseParams Win(float t) {
    PoseParams p = Standing();
    float raise = std::clamp(t / 0.35f, 0.0f, 1.0f);
    float pump = t > 0.35f ? 0.5f - 0.5f * std::cos((t - 0.35f) / 0.65f * 2 * 6.2831853f) : 0;
    for (int s = 0; s < 2; ++s) {
        float side = s ? 1.0f : -1.0f;
        D3DVECTOR up{side * 0.45f, -0.12f, -1}, bent{side * 0.2f, -0.35f, -1};
        p.upperArm[s] = Normalized(Lerp3(p.upperArm[s], up, raise));
        p.foreArm[s] = Normalized(Lerp3(p.foreArm[s], Lerp3(up, bent, pump), raise));
    }
    p.headPitch += 0.3f * raise;
    p.breath = 1.05f;
    p.shrug = 0.05f * raise;
    return p;
}

struct Frame {
    std::string name;
    PoseParams pose;
};

// Builds a model from named poses: frame 0 is the base shape.
Mesh BodyModel(const Build& b, const std::vector<Frame>& frames, bool standing, float centreY, float scale) {
    Mesh m;
    BodyEmitter topo(b, &m);
    std::vector<D3DVECTOR> base = topo.Emit(Solve(frames.front().pose, b));
    BodyEmitter emit(b, nullptr);
    for (const Frame& f : frames) {
        m.frameNames.push_back(f.name);
        m.frames.push_back(emit.Emit(Solve(f.pose, b)));
    }
    m.vertices = base;
    if (standing) {
        // Feet at 0: the lowest point of the first frame, after the scale.
        float low = 1e9f;
        for (const D3DVECTOR& p : base) low = std::min(low, p.y);
        m.Transform([&](D3DVECTOR p) { return D3DVECTOR{p.x * scale, (p.y - low) * scale, p.z * scale}; });
        // The pier places the box's centre; centred at centreY above the feet, the feet stand
        // on the deck.
        m.CentreBoxOn({0, centreY, 0});
    }
    return m;
}

// The swimmer is built at a little over half the dock divers' size (whom the pier shows at
// twice theirs): about 4.7 units from the gun's muzzle to the fins, so the level's
// third-person camera, 8 units behind and 3.6 above, sees the whole diver ahead of it.
// Its origin is a unit below the navel, so that camera, looking at a point 2 above the origin,
// has the diver a little below the middle of the view, fins in sight.
constexpr float kSwimmerSize = 0.55f, kSwimmerLift = 1.0f;
Build SwimmerBuild(bool female) {
    return female ? Build{0.93f * kSwimmerSize, 0.9f, 1.06f, true, true, true, kSwimmerLift}
                  : Build{kSwimmerSize, 1.0f, 1.0f, true, true, false, kSwimmerLift};
}

// ------------------------------------------------------------------ textures

struct Colour2 {
    Rgb a, b;
};

const Colour2 kSuits[kSuitColours] = {
    {MakeRgb(24, 40, 96), MakeRgb(40, 64, 130)},    // dark blue
    {MakeRgb(92, 40, 120), MakeRgb(120, 60, 150)},  // purple
    {MakeRgb(196, 150, 40), MakeRgb(150, 110, 30)}, // gold
    {MakeRgb(30, 150, 170), MakeRgb(40, 110, 140)}, // turquoise blue
    {MakeRgb(30, 80, 44), MakeRgb(44, 104, 58)},    // dark green
    {MakeRgb(236, 206, 40), MakeRgb(60, 60, 64)},   // yellow
    {MakeRgb(96, 46, 130), MakeRgb(36, 70, 150)},   // purple / blue
    {MakeRgb(80, 200, 60), MakeRgb(40, 140, 50)},   // bright green
};
const Colour2 kFins[kFinColours] = {
    {MakeRgb(30, 30, 34), MakeRgb(240, 240, 240)},  // white stripe
    {MakeRgb(200, 170, 120), MakeRgb(150, 120, 80)}, // sahara
    {MakeRgb(80, 210, 70), MakeRgb(40, 150, 50)},   // bright green
    {MakeRgb(100, 50, 140), MakeRgb(40, 70, 160)},  // purple / blue
    {MakeRgb(30, 160, 180), MakeRgb(20, 110, 140)}, // turquoise blue
    {MakeRgb(220, 40, 140), MakeRgb(210, 40, 40)},  // fuschia / red
    {MakeRgb(30, 80, 44), MakeRgb(20, 56, 30)},     // dark green
    {MakeRgb(240, 210, 40), MakeRgb(200, 160, 20)}, // yellow
};
// Masks: the rim colour and the glass tint.
const Colour2 kMasks[kMaskColours] = {
    {MakeRgb(40, 90, 200), MakeRgb(120, 170, 190)},  // blue rimmed
    {MakeRgb(220, 40, 150), MakeRgb(120, 170, 190)}, // fuschia rimmed
    {MakeRgb(80, 220, 70), MakeRgb(90, 150, 120)},   // bright green
    {MakeRgb(110, 50, 150), MakeRgb(110, 120, 170)}, // purple
    {MakeRgb(20, 36, 100), MakeRgb(90, 120, 160)},   // dark blue
    {MakeRgb(250, 230, 40), MakeRgb(170, 170, 120)}, // bright yellow
    {MakeRgb(210, 30, 30), MakeRgb(140, 130, 140)},  // red
    {MakeRgb(40, 190, 190), MakeRgb(100, 170, 180)}, // turquoise
    {MakeRgb(40, 130, 60), MakeRgb(120, 170, 190)},  // green rimmed
};
const Rgb kSnorkels[kSnorkelColours] = {
    MakeRgb(24, 40, 110), MakeRgb(250, 130, 20), MakeRgb(250, 220, 30), MakeRgb(80, 220, 70),
    MakeRgb(220, 30, 30), MakeRgb(110, 50, 150), MakeRgb(230, 50, 160), MakeRgb(30, 170, 190),
};

// Light from above, baked: v runs round a tube from its up side (0 and 1) to its under side.
float Shade(float v) { return 0.55f + 0.45f * (0.5f + 0.5f * std::cos(v * 6.2831853f)); }

Canvas TubeTexture(int w, int h, const std::function<Rgb(float u, float v)>& colour) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            c.Set(x, y, Scale(colour(u, v), Shade(v)));
        }
    return c;
}

Canvas SuitPicture(const Colour2& c, bool sleeves) {
    return TubeTexture(32, 32, [&](float u, float v) {
        // Seams down each side in the second colour; the sleeves and hood have a cuff band.
        float side = std::min(std::fabs(v - 0.25f), std::fabs(v - 0.75f));
        Rgb base = sleeves ? Mix(c.a, c.b, 0.6f) : c.a;
        if (side < 0.05f) return c.b;
        if (sleeves && u > 0.85f) return Scale(c.b, 0.8f);
        return Scale(base, 0.94f + 0.06f * std::sin(u * 40));
    });
}

Canvas FinPicture(const Colour2& c) {
    Canvas p(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float u = (float(x) + 0.5f) / 32, v = (float(y) + 0.5f) / 32; // u across, v along
            bool stripe = std::fabs(u - 0.25f) < 0.07f || std::fabs(u - 0.75f) < 0.07f;
            Rgb col = stripe ? c.b : c.a;
            // Ribs along the blade; the tip a little darker.
            col = Scale(col, (0.85f + 0.15f * std::cos(u * 6.2831853f * 2)) * (1 - 0.25f * v));
            p.Set(x, y, col);
        }
    return p;
}

Canvas MaskPicture(const Colour2& c) {
    Canvas p(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            float u = (float(x) + 0.5f) / 32, v = (float(y) + 0.5f) / 16;
            bool rim = u < 0.12f || u > 0.88f || v < 0.2f || v > 0.8f || std::fabs(u - 0.5f) < 0.05f;
            Rgb col = rim ? c.a : Scale(c.b, 0.55f + 0.3f * (1 - v));
            // A glint on the glass.
            if (!rim && std::fabs((u - 0.3f) + (v - 0.4f) * 0.8f) < 0.04f) col = MakeRgb(235, 245, 250);
            p.Set(x, y, col);
        }
    return p;
}

Canvas SnorkelPicture(const Rgb& c) {
    return TubeTexture(16, 16, [&](float u, float) {
        // A pale band round the top, the tube darker toward the mouthpiece.
        if (u > 0.82f && u < 0.92f) return MakeRgb(230, 230, 225);
        return Scale(c, 0.8f + 0.2f * u);
    });
}

std::string Indexed(const char* base, int i) {
    char s[32];
    std::snprintf(s, sizeof s, "%s%03d", base, i);
    return s;
}

} // namespace

Mesh SwimmerModel(bool female) {
    std::vector<Frame> frames;
    auto add = [&](const char* prefix, int n, const std::function<PoseParams(int)>& pose) {
        for (int i = 0; i < n; ++i) frames.push_back({std::string(prefix) + std::to_string(i + 1), pose(i)});
    };
    // The frame order: the glide first (the surface dive shows frame 0), then the loops.
    add("glide", 4, [](int i) { return LerpPose(Glide(), Kick(0), float(i) / 8); });
    add("kick", 8, [](int i) { return Kick(6.2831853f * float(i) / 8); });
    add("tread", 8, [](int i) { return Tread(6.2831853f * float(i) / 8); });
    // A one-shot shows its first two frames most: the reach to the muzzle, then the pull.
    add("stretch", 4, [](int i) { return Stretch(std::min(1.0f, 0.3f + 0.5f * float(i) - 0.1f * float(i > 1) * float(i - 1))); });
    add("limp", 6, [](int i) { return Limp(float(i) / 5); });
    add("survey", 2, [](int i) { return Survey(float(i)); });
    return BodyModel(SwimmerBuild(female), frames, false, 0, 1);
}

Mesh DockDiverModel(bool female) {
    Build b = SwimmerBuild(female);
    b.size /= kSwimmerSize;
    b.lift = 0;
    b.fins = false;
    b.gun = false;
    std::vector<Frame> frames;
    for (int i = 0; i < 8; ++i) frames.push_back({"breathe" + std::to_string(i + 1), Breathe(6.2831853f * float(i) / 8)});
    for (int i = 0; i < 10; ++i) frames.push_back({"win" + std::to_string(i + 1), Win(float(i) / 9)});
    // The pier shows it at twice this size with its box centred at y 1.75 (male) or 1.3
    // (female): the feet reach the deck at 1.3 when the box is centred 0.225 above them (male)
    // or on them (female).
    return BodyModel(b, frames, true, female ? 0.0f : 0.225f, 0.46f);
}

std::string SwimmerModelName(bool female) { return female ? "data\\f_lngtextures000" : "data\\m_lngtextures000"; }
std::string DockDiverModelName(bool female) { return female ? "data\\f_lngdock0" : "data\\m_lngdock0"; }

D3DVECTOR DiverEye(bool female) {
    // Between the mask and the snorkel's mouthpiece, as the first pose has them.
    Joints j = Solve(Glide(), SwimmerBuild(female));
    float k = SwimmerBuild(female).size;
    return Add(Add(j.head, Mul(j.headFwd, 0.45f * k)), Mul(j.headUp, 0.1f * k));
}

std::vector<SuitTexture> SuitTextures() {
    std::vector<SuitTexture> list;
    for (int i = 0; i < kSuitColours; ++i) {
        list.push_back({Indexed("lng_suit", i), SuitPicture(kSuits[i], false)});
        list.push_back({Indexed("med_suit", i), SuitPicture(kSuits[i], true)});
    }
    for (int i = 0; i < kFinColours; ++i) list.push_back({Indexed("fin", i), FinPicture(kFins[i])});
    for (int i = 0; i < kMaskColours; ++i) list.push_back({Indexed("mask", i), MaskPicture(kMasks[i])});
    for (int i = 0; i < kSnorkelColours; ++i) list.push_back({Indexed("snork", i), SnorkelPicture(kSnorkels[i])});
    return list;
}

std::vector<SuitTexture> DiverFixedTextures() {
    std::vector<SuitTexture> list;
    list.push_back({"diver_skin", TubeTexture(16, 16, [](float, float v) {
                        // The face: skin, the mouth a little darker low down.
                        Rgb skin = MakeRgb(222, 172, 140);
                        return v > 0.08f && v < 0.14f ? MakeRgb(170, 100, 90) : skin;
                    })});
    list.push_back({"diver_rubber", TubeTexture(16, 16, [](float u, float) { return Scale(MakeRgb(36, 38, 42), 0.9f + 0.1f * std::sin(u * 30)); })});
    list.push_back({"diver_gun", TubeTexture(32, 8, [](float u, float v) {
                        Rgb teak = MakeRgb(140, 86, 46);
                        return u > 0.95f ? MakeRgb(30, 30, 32) : Scale(teak, 0.9f + 0.1f * std::sin(u * 90 + v * 3));
                    })});
    list.push_back({"diver_hair", TubeTexture(16, 16, [](float u, float v) { return Scale(MakeRgb(120, 72, 36), 0.85f + 0.15f * std::sin(v * 60 + u * 5)); })});
    list.push_back({"diver_band", TubeTexture(8, 8, [](float, float) { return MakeRgb(246, 156, 22); })});
    return list;
}

} // namespace content::world
