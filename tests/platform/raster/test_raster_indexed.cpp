// Indexed drawing against drawing the same corners one by one, and the view test of boxes
// against what their triangles draw.
#include "platform/raster/test_raster_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace rastertest;
using platform::RasterTexture;

namespace {

constexpr int kW = 96, kH = 72;

// A wavy sheet of n x n quads under the eye at the origin, reaching behind it (through the near
// plane) and, when wide, far past the left side (through the guard band), with colours that
// vary by corner.
struct Sheet {
    std::vector<D3DLVERTEX> vertices;
    std::vector<uint32_t> indices;
};

Sheet MakeSheet(int n, bool shaded, bool wide = true) {
    Sheet s;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = (static_cast<float>(i) / n - 0.5f) * (wide ? 40.0f : 4.0f) * (i == 0 && wide ? 1000.0f : 1.0f);
            const float z = -1.0f + 12.0f * static_cast<float>(j) / n;
            const float y = -1.0f + 0.4f * std::sin(0.7f * i + 1.3f * j);
            const DWORD c = shaded ? 0xFF000000u | (static_cast<DWORD>(40 * i) << 16) | (static_cast<DWORD>(30 * j) << 8) | 0x80u
                                   : 0xFFFFFFFFu;
            s.vertices.push_back(V(x, y, z, c, 0.37f * i, 0.29f * j));
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const uint32_t k = static_cast<uint32_t>(i * (n + 1) + j), r = static_cast<uint32_t>(n + 1);
            for (uint32_t v : {k, k + 1, k + r, k + 1, k + r + 1, k + r}) s.indices.push_back(v);
        }
    return s;
}

std::vector<D3DLVERTEX> Corners(const Sheet& s, size_t first, size_t count) {
    std::vector<D3DLVERTEX> out;
    for (size_t k = first; k < first + count; ++k) out.push_back(s.vertices[s.indices[k]]);
    return out;
}

struct DrawState {
    const char* name;
    bool texture, blend, shaded;
    DWORD cull;
};

void Apply(Canvas& cv, const DrawState& st, RasterTexture* tex) {
    cv.Perspective();
    cv.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, st.blend);
    cv.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    cv.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, st.cull);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, platform::FloatBits(1.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(11.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00305070);
    cv.dev->SetTexture(0, st.texture ? tex : nullptr);
}

RasterTexture* Checker() {
    return MakeTexture(16, 16, [](int x, int y) -> uint16_t {
        return ((x / 4 + y / 4) & 1) ? Rgb565(240, 200, 40) : Rgb565(30, 90, 160);
    });
}

const DrawState kStates[] = {
    {"opaque textured, back faces culled", true, false, false, D3DCULL_CCW},
    {"translucent shaded, nothing culled", true, true, true, D3DCULL_NONE},
    {"flat, front faces culled", false, false, false, D3DCULL_CW},
};

} // namespace

TEST(RasterIndexed, DrawsWhatTheCornersDrawnOneByOneDraw) {
    RasterTexture* tex = Checker();
    for (const DrawState& st : kStates)
      for (bool whole : {false, true}) {
        SCOPED_TRACE(st.name);
        SCOPED_TRACE(whole ? "one draw of every face" : "two draws of half the faces");
        const Sheet s = MakeSheet(12, st.shaded);
        Canvas plain(kW, kH), indexed(kW, kH);
        for (Canvas* cv : {&plain, &indexed}) {
            Apply(*cv, st, tex);
            cv->fill(Rgb565(10, 20, 30));
            cv->dev->BeginScene();
        }
        // The indexed side in two draws over one set of vertices (the second reuses what the
        // first transformed), or one (enough indices for every vertex to be transformed at
        // once), then a triangle with a corner past the vertices, left out.
        const size_t half = whole ? s.indices.size() : s.indices.size() / 2 / 3 * 3;
        plain.Draw(D3DPT_TRIANGLELIST, Corners(s, 0, s.indices.size()));
        ASSERT_EQ(indexed.dev->SetIndexedVertices(s.vertices.data(), static_cast<DWORD>(s.vertices.size())), D3D_OK);
        ASSERT_EQ(indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, s.indices.data(), static_cast<DWORD>(half)), D3D_OK);
        std::vector<uint32_t> rest(s.indices.begin() + static_cast<std::ptrdiff_t>(half), s.indices.end());
        rest.insert(rest.end(), {0u, 1u, static_cast<uint32_t>(s.vertices.size())});
        ASSERT_EQ(indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, rest.data(), static_cast<DWORD>(rest.size())), D3D_OK);
        // Strips and fans through indices.
        const std::vector<uint32_t> strip = {13, 14, 26, 27, 39, 40, 52}, fan = {60, 61, 62, 75, 74, 73};
        std::vector<D3DLVERTEX> stripV, fanV;
        for (uint32_t i : strip) stripV.push_back(s.vertices[i]);
        for (uint32_t i : fan) fanV.push_back(s.vertices[i]);
        plain.Draw(D3DPT_TRIANGLESTRIP, stripV);
        plain.Draw(D3DPT_TRIANGLEFAN, fanV);
        indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, strip.data(), static_cast<DWORD>(strip.size()));
        indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLEFAN, fan.data(), static_cast<DWORD>(fan.size()));
        plain.dev->EndScene();
        indexed.dev->EndScene();
        EXPECT_EQ(plain.color, indexed.color);
        EXPECT_EQ(plain.z, indexed.z);
        EXPECT_EQ(plain.dev->Stats().trianglesDrawn, indexed.dev->Stats().trianglesDrawn);
        EXPECT_EQ(plain.dev->Stats().pixels, indexed.dev->Stats().pixels);
        EXPECT_GT(plain.dev->Stats().pixels, 500u);
      }
    tex->Release();
}

TEST(RasterIndexed, VerticesFollowANewTransformOrNewVertexData) {
    const Sheet s = MakeSheet(6, false, false);
    Canvas plain(kW, kH), indexed(kW, kH);
    D3DMATRIX moved;
    moved._11 = moved._22 = moved._33 = moved._44 = 1;
    moved._41 = 0.7f;
    std::vector<D3DLVERTEX> changed = s.vertices;
    for (D3DLVERTEX& v : changed) v.y += 0.3f;
    for (Canvas* cv : {&plain, &indexed}) {
        Apply(*cv, kStates[2], nullptr);
        cv->dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        cv->dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        cv->dev->BeginScene();
    }
    const std::vector<D3DLVERTEX> all = Corners(s, 0, s.indices.size());
    std::vector<D3DLVERTEX> allChanged;
    for (uint32_t i : s.indices) allChanged.push_back(changed[i]);
    auto drawIndexed = [&] {
        indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, s.indices.data(), static_cast<DWORD>(s.indices.size()));
    };
    // Drawn, moved by the world transform, then with the vertices changed in place.
    std::vector<D3DLVERTEX> buffer = s.vertices;
    indexed.dev->SetIndexedVertices(buffer.data(), static_cast<DWORD>(buffer.size()));
    plain.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00FF0000);
    indexed.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00FF0000);
    plain.Draw(D3DPT_TRIANGLELIST, all);
    drawIndexed();
    plain.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &moved);
    indexed.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &moved);
    plain.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x0000FF00);
    indexed.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x0000FF00);
    plain.Draw(D3DPT_TRIANGLELIST, all);
    drawIndexed();
    buffer = changed;
    indexed.dev->SetIndexedVertices(buffer.data(), static_cast<DWORD>(buffer.size()));
    plain.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x000000FF);
    indexed.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x000000FF);
    plain.Draw(D3DPT_TRIANGLELIST, allChanged);
    drawIndexed();
    plain.dev->EndScene();
    indexed.dev->EndScene();
    EXPECT_EQ(plain.color, indexed.color);
    // Bad calls: outside a scene, null indices.
    EXPECT_EQ(indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, s.indices.data(), 3), D3DERR_SCENE_NOT_IN_SCENE);
    indexed.dev->BeginScene();
    EXPECT_EQ(indexed.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, nullptr, 3), D3DERR_INVALIDPARAMS);
    EXPECT_EQ(indexed.dev->SetIndexedVertices(nullptr, 3), D3DERR_INVALIDPARAMS);
    indexed.dev->EndScene();
}

TEST(RasterIndexed, BoxesOutsideTheViewHoldNothingThatDraws) {
    // Boxes scattered around the view's sides, near plane and corners: any box the device calls
    // outside must draw nothing through the triangles spanning it; the clear cases go both ways.
    Canvas cv(kW, kH);
    Apply(cv, kStates[1], nullptr);
    cv.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-6.0f, 6.0f), size(0.001f, 3.0f), depth(-2.0f, 8.0f);
    int outside = 0, inside = 0;
    for (int n = 0; n < 400; ++n) {
        const float z = depth(rng);
        // Centres along the edges of the view at depth z (the view is 0.577 z wide each side).
        const float ex = 0.577f * std::fabs(z) * (n & 1 ? 1 : -1), ey = 0.433f * std::fabs(z) * (n & 2 ? 1 : -1);
        const D3DVECTOR c{ex + pos(rng) * 0.1f, ey + pos(rng) * 0.1f, z};
        const D3DVECTOR h{size(rng), size(rng), size(rng) * 0.2f};
        const D3DVECTOR mn{c.x - h.x, c.y - h.y, c.z - h.z}, mx{c.x + h.x, c.y + h.y, c.z + h.z};
        if (!cv.dev->IsBoxOutside(mn, mx)) {
            ++inside;
            continue;
        }
        ++outside;
        // The box's three middle planes and two diagonals.
        std::vector<D3DLVERTEX> t;
        const D3DVECTOR m{(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2};
        auto quad = [&](D3DVECTOR a, D3DVECTOR b, D3DVECTOR d, D3DVECTOR e) {
            for (const D3DVECTOR& p : {a, b, d, a, d, e}) t.push_back(V(p.x, p.y, p.z, 0xFFFF0000));
        };
        quad({mn.x, m.y, mn.z}, {mx.x, m.y, mn.z}, {mx.x, m.y, mx.z}, {mn.x, m.y, mx.z});
        quad({m.x, mn.y, mn.z}, {m.x, mx.y, mn.z}, {m.x, mx.y, mx.z}, {m.x, mn.y, mx.z});
        quad({mn.x, mn.y, m.z}, {mx.x, mn.y, m.z}, {mx.x, mx.y, m.z}, {mn.x, mx.y, m.z});
        quad(mn, {mx.x, mn.y, mn.z}, mx, {mn.x, mx.y, mx.z});
        cv.fill(0);
        cv.dev->ResetStats();
        cv.dev->BeginScene();
        cv.Draw(D3DPT_TRIANGLELIST, t);
        cv.dev->EndScene();
        EXPECT_EQ(cv.dev->Stats().pixels, 0u) << "box " << n;
    }
    EXPECT_GT(outside, 40);
    EXPECT_GT(inside, 40);
    // A box around the eye, one in front of it, and a box with a NaN corner are never outside.
    EXPECT_FALSE(cv.dev->IsBoxOutside({-1, -1, -1}, {1, 1, 1}));
    EXPECT_FALSE(cv.dev->IsBoxOutside({-0.1f, -0.1f, 4}, {0.1f, 0.1f, 5}));
    EXPECT_FALSE(cv.dev->IsBoxOutside({NAN, 30, 30}, {1, 31, 31}));
    // Wholly behind, beyond the left side, beyond the far plane.
    EXPECT_TRUE(cv.dev->IsBoxOutside({-1, -1, -3}, {1, 1, -2}));
    EXPECT_TRUE(cv.dev->IsBoxOutside({-30, -1, 4}, {-20, 1, 5}));
    EXPECT_TRUE(cv.dev->IsBoxOutside({-1, -1, 2000}, {1, 1, 2100}));
    // Thin boxes two pixels inside and two pixels outside each side, and either side of the
    // near plane: the test is tight to within a pixel on every side.
    const float z = 4, px = 0.577f * z / (kW / 2); // a pixel at depth z (square pixels)
    const float ex = 0.577f * z, ey = 0.433f * z;
    for (float d : {-2.0f, 2.0f}) { // d > 0: outside
        SCOPED_TRACE(d > 0 ? "two pixels outside" : "two pixels inside");
        const float lo = d > 0 ? d * px : d * px - 0.5f * px, hi = lo + 0.5f * px; // beyond the edge, outward
        EXPECT_EQ(cv.dev->IsBoxOutside({ex + lo, -0.1f, z}, {ex + hi, 0.1f, z + 0.01f}), d > 0) << "right";
        EXPECT_EQ(cv.dev->IsBoxOutside({-ex - hi, -0.1f, z}, {-ex - lo, 0.1f, z + 0.01f}), d > 0) << "left";
        EXPECT_EQ(cv.dev->IsBoxOutside({-0.1f, ey + lo, z}, {0.1f, ey + hi, z + 0.01f}), d > 0) << "top";
        EXPECT_EQ(cv.dev->IsBoxOutside({-0.1f, -ey - hi, z}, {0.1f, -ey - lo, z + 0.01f}), d > 0) << "bottom";
    }
    EXPECT_TRUE(cv.dev->IsBoxOutside({-0.01f, -0.01f, 0.05f}, {0.01f, 0.01f, 0.09f}));
    EXPECT_FALSE(cv.dev->IsBoxOutside({-0.01f, -0.01f, 0.105f}, {0.01f, 0.01f, 0.11f}));
}
