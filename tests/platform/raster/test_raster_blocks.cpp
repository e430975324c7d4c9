// The rasterizer's pixel blocks and four-vertex groups against its one-at-a-time paths: all
// must give the same bits, at the scissor's edge, on spans shorter than a block and on vertex
// counts that do not fill a group.
#include "platform/raster/RasterInternal.h"
#include "platform/raster/test_raster_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace rastertest;
using platform::RasterTexture;

namespace {

constexpr int kW = 64, kH = 48;
constexpr float kFocal = 1.7320508f; // the projection of Canvas::Perspective

// The square-pixel perspective mapping of a 64 x 48 target, with the viewport's right side at
// column `width`: the clip width shrinks with it, so every pixel maps as in the full viewport.
void NarrowPerspective(Canvas& cv, int width) {
    cv.Perspective();
    D3DVIEWPORT2 v;
    v.dwWidth = static_cast<DWORD>(width);
    v.dwHeight = kH;
    v.dvClipX = -1;
    v.dvClipY = 0.75f;
    v.dvClipWidth = static_cast<float>(width) / 32; // exact: 32 pixels per clip unit
    v.dvClipHeight = 1.5f;
    ASSERT_EQ(cv.vp->SetViewport2(&v), D3D_OK);
}

// A world point at depth z that lands on screen pixel (x, y).
D3DLVERTEX At(float x, float y, float z, DWORD color = 0xFFFFFFFF, float u = 0, float v = 0) {
    return V((x - 32) / 32 * z / kFocal, (24 - y) / 32 * z / kFocal, z, color, u, v);
}

// A picture and depths that are functions of the pixel, whatever the target's width.
void Noise(Canvas& cv) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            h = (h ^ (h >> 13)) * 1274126177u;
            uint16_t p = static_cast<uint16_t>(h >> 16);
            if (p == 0xF81F) p = 0; // never the key colour
            cv.color[static_cast<size_t>(y) * cv.w + x] = p;
            cv.z[static_cast<size_t>(y) * cv.w + x] = static_cast<uint16_t>(0xFFFF - (x + 3 * y) % 7);
        }
}

RasterTexture* Stripes() {
    return MakeTexture(16, 8, [](int x, int y) -> uint16_t {
        if (x == 5 && y > 2) return 0xF81F; // a keyed column
        return static_cast<uint16_t>(((x * 2 + 1) << 11) | ((y * 8 + x) << 5) | (31 - x));
    });
}

// A floor running away under the eye, a wall leaning across it, and slivers one to three
// pixels wide ending at many columns near the right.
std::vector<D3DLVERTEX> Scene(DWORD floorColour, DWORD wallColour) {
    std::vector<D3DLVERTEX> t;
    auto quad = [&](D3DLVERTEX a, D3DLVERTEX b, D3DLVERTEX c, D3DLVERTEX d) {
        for (const D3DLVERTEX& v : {a, b, c, a, c, d}) t.push_back(v);
    };
    quad(V(-4, -1, 1.5f, floorColour, 0, 0), V(-4, -1, 24, floorColour, 0, 9), V(4, -1, 24, floorColour, 5, 9),
         V(4, -1, 1.5f, floorColour, 5, 0));
    quad(At(10, 4, 3, wallColour, 0, 0), At(14, 44, 9, wallColour, 0, 2), At(70, 40, 4, wallColour, 3, 2),
         At(68, 2, 12, wallColour, 3, 0));
    for (int k = 0; k < 12; ++k) {
        const float x = 28.3f + 3.1f * k, w = 0.6f + 0.23f * k;
        t.push_back(At(x, 3.2f + k, 2 + 0.1f * k, floorColour, 0, 0));
        t.push_back(At(x + w, 3.2f + k, 2 + 0.1f * k, floorColour, 1, 0));
        t.push_back(At(x + w * 0.5f, 40.6f - k, 2.5f, floorColour, 0.5f, 3));
    }
    return t;
}

struct State {
    const char* name;
    bool texture, fog, blend, zwrite, zenable, dither;
    DWORD colour; // the diffuse colour, its alpha for the blend
};

void Apply(Canvas& cv, const State& s, RasterTexture* tex) {
    cv.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, s.blend);
    cv.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    cv.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cv.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    cv.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, s.zenable);
    cv.dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, s.zwrite);
    cv.dev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, s.dither);
    cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, s.fog);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, platform::FloatBits(2.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(22.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00204878);
    cv.dev->SetTexture(0, s.texture ? tex : nullptr);
}

const State kStates[] = {
    {"opaque textured fogged", true, true, false, true, true, true, 0xFFFFFFFF},
    {"translucent textured fogged", true, true, true, true, true, false, 0x90FFFFFF},
    {"translucent flat, Z test only", false, false, true, false, true, true, 0x6040C0E0},
    {"opaque textured, no Z", true, false, false, false, false, false, 0xFFFFFFFF},
    {"opaque flat fogged", false, true, false, true, true, true, 0xFFE08040},
};

} // namespace

TEST(RasterBlocks, TheScissorEdgeCutsSpansWithoutChangingThem) {
    RasterTexture* tex = Stripes();
    for (const State& st : kStates) {
        Canvas full(kW, kH);
        Noise(full);
        full.Perspective();
        Apply(full, st, tex);
        full.dev->BeginScene();
        full.Draw(D3DPT_TRIANGLELIST, Scene(st.colour, st.colour));
        full.dev->EndScene();

        for (int width = 33; width <= 40; ++width) {
            // The viewport's right side inside a row, then at the end of the buffer's rows (a
            // block reaching past it would read past the last row under the address checker).
            for (int targetWidth : {kW, width}) {
                Canvas cut(targetWidth, kH);
                Noise(cut);
                const std::vector<uint16_t> before = cut.color, zBefore = cut.z;
                NarrowPerspective(cut, width);
                Apply(cut, st, tex);
                cut.dev->BeginScene();
                cut.Draw(D3DPT_TRIANGLELIST, Scene(st.colour, st.colour));
                cut.dev->EndScene();
                int drawnAtEdge = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < targetWidth; ++x) {
                        const size_t i = static_cast<size_t>(y) * targetWidth + x;
                        if (x < width) {
                            ASSERT_EQ(cut.color[i], full.at(x, y)) << st.name << ", width " << width << " at " << x << "," << y;
                            ASSERT_EQ(cut.z[i], full.zat(x, y)) << st.name << ", width " << width << " at " << x << "," << y;
                            drawnAtEdge += x == width - 1 && cut.color[i] != before[i];
                        } else {
                            ASSERT_EQ(cut.color[i], before[i]) << st.name << ": drawn past the viewport at " << x << "," << y;
                            ASSERT_EQ(cut.z[i], zBefore[i]) << st.name << ": depth past the viewport at " << x << "," << y;
                        }
                    }
                EXPECT_GT(drawnAtEdge, 10) << st.name << ", width " << width; // spans do reach the edge
            }
        }
    }
    tex->Release();
}

TEST(RasterBlocks, CoverTheSamePixelsAtTheSameDepthsAsThePixelLoop) {
    // Corners of one colour take the blocks; a corner a shade off takes the pixel loop. Both
    // must cover the same pixels (slivers and spans of one to three pixels included) and write
    // the same depths.
    RasterTexture* tex = MakeTexture(8, 8, [](int, int) -> uint16_t { return 0xFFFF; });
    for (bool textured : {true, false}) {
        Canvas blocks(kW, kH), pixels(kW, kH);
        for (Canvas* cv : {&blocks, &pixels}) {
            cv->Perspective();
            cv->dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            cv->dev->SetTexture(0, textured ? tex : nullptr);
        }
        std::vector<D3DLVERTEX> flat = Scene(0xFFFFFFFF, 0xFFFFFFFF), shaded = flat;
        for (size_t i = 0; i < shaded.size(); i += 3) shaded[i].color = 0xFFFFFFFE;
        blocks.dev->BeginScene();
        blocks.Draw(D3DPT_TRIANGLELIST, flat);
        blocks.dev->EndScene();
        pixels.dev->BeginScene();
        pixels.Draw(D3DPT_TRIANGLELIST, shaded);
        pixels.dev->EndScene();
        EXPECT_EQ(blocks.dev->Stats().pixels, pixels.dev->Stats().pixels);
        int covered = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                ASSERT_EQ(blocks.at(x, y) != 0, pixels.at(x, y) != 0) << "textured " << textured << " at " << x << "," << y;
                ASSERT_EQ(blocks.zat(x, y), pixels.zat(x, y)) << "textured " << textured << " at " << x << "," << y;
                covered += blocks.at(x, y) != 0;
            }
        EXPECT_GT(covered, kW * kH / 3);
    }
    tex->Release();
}

TEST(RasterBlocks, VerticesLandAlikeInAndOutOfFourVertexGroups) {
    // One list of seven triangles goes mostly through groups of four vertices; the same
    // triangles drawn one call each (three vertices) go one vertex at a time. Some cross the
    // near plane and the guard band, so clipped corners are made on demand in both.
    RasterTexture* tex = Stripes();
    std::vector<D3DLVERTEX> tris = {
        At(3, 3, 2, 0xFFFFFFFF, 0, 0), At(30, 5, 6, 0xFFFFFFFF, 2, 0), At(8, 40, 3, 0xFFFFFFFF, 0, 2),
        At(33.4f, 2.2f, 8, 0xFFFFFFFF, 0, 0), At(60.7f, 9.9f, 2.5f, 0xFFFFFFFF, 3, 1), At(40.1f, 30.3f, 4, 0xFFFFFFFF, 1, 3),
        V(-1, -1, 0.05f, 0xFFFFFFFF, 0, 0), V(0.5f, -1, 6, 0xFFFFFFFF, 1, 4), V(1, -0.2f, 0.2f, 0xFFFFFFFF, 2, 0),
        At(2, 46, 5, 0xFF80FF80, 0, 0), At(-9000, 30, 5, 0xFF80FF80, 1, 0), At(20, 20, 9, 0xFF80FF80, 0, 1),
        At(50, 44, 3, 0xFFFFFFFF, 0, 0), At(63.5f, 47.5f, 3, 0xFFFFFFFF, 1, 1), At(48, 33, 7, 0xFFFFFFFF, 0, 1),
        At(20, 30, 2, 0xFF0000FF, 0, 0), At(26, 31, 2, 0xFF00FF00, 1, 0), At(22, 47, 2, 0xFFFF0000, 0, 1),
        At(55, 12, 2.2f, 0xFFFFFFFF, 0.2f, 0.1f), At(62, 14, 3.3f, 0xFFFFFFFF, 0.9f, 0.3f), At(58, 26, 2.8f, 0xFFFFFFFF, 0.4f, 1.7f),
    };
    Canvas one(kW, kH), each(kW, kH);
    for (Canvas* cv : {&one, &each}) {
        cv->Perspective();
        Apply(*cv, kStates[0], tex);
        cv->dev->BeginScene();
    }
    one.Draw(D3DPT_TRIANGLELIST, tris);
    for (size_t i = 0; i < tris.size(); i += 3) each.Draw(D3DPT_TRIANGLELIST, {tris[i], tris[i + 1], tris[i + 2]});
    one.dev->EndScene();
    each.dev->EndScene();
    tex->Release();
    EXPECT_EQ(one.color, each.color);
    EXPECT_EQ(one.z, each.z);
    EXPECT_EQ(one.dev->Stats().trianglesDrawn, each.dev->Stats().trianglesDrawn);
    EXPECT_GE(one.dev->Stats().trianglesDrawn, 7u);
}

TEST(RasterBlocks, EverySpanPathDrawsTheSameBitsOnRandomTriangles) {
    using platform::raster::HasSpanPath;
    using platform::raster::SetSpanPath;
    using platform::raster::SpanPath;
    struct Restore {
        SpanPath before = SetSpanPath(platform::raster::kSpanAvx2);
        ~Restore() { SetSpanPath(before); }
    } restore;
    std::vector<SpanPath> paths;
    for (SpanPath p : {platform::raster::kSpanPixels, platform::raster::kSpanSse2, platform::raster::kSpanAvx2})
        if (HasSpanPath(p)) paths.push_back(p);
    ASSERT_TRUE(HasSpanPath(platform::raster::kSpanPixels));
#if defined(__SSE2__)
    ASSERT_TRUE(HasSpanPath(platform::raster::kSpanSse2));
#endif
    if (paths.size() < 2) GTEST_SKIP() << "one span path in this build";

    // Tiny to screen-wide triangles at many depths, slivers, some past the viewport's sides,
    // the near plane and the scissor (the viewport stops short of the target's right side).
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<float> sx(-12.0f, 76.0f), sy(-8.0f, 56.0f), depth(0.3f, 26.0f), uv(-3.0f, 3.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<D3DLVERTEX> tris;
    for (int t = 0; t < 240; ++t) {
        const float size = t % 3 == 0 ? 40.0f : t % 3 == 1 ? 6.0f : 1.5f;
        const float cx = sx(rng), cy = sy(rng);
        for (int k = 0; k < 3; ++k) {
            const float x = cx + size * (unit(rng) - 0.5f) * (t % 7 == 0 ? 8.0f : 1.0f), y = cy + size * (unit(rng) - 0.5f);
            tris.push_back(At(x, y, t % 11 == 0 && k == 0 ? 0.05f : depth(rng), 0xFFFFFFFF, uv(rng), uv(rng)));
        }
    }
    RasterTexture* textures[] = {
        Stripes(), // 16 x 8 with a keyed column
        MakeTexture(1, 1, [](int, int) -> uint16_t { return 0x7BEF; }),
        MakeTexture(12, 8, [](int x, int y) -> uint16_t { return static_cast<uint16_t>(x * 2731 + y * 977); }),
    };
    const DWORD colours[] = {0xFFFFFFFF, 0x90FFFFFF, 0x2A80C0F0, 0xFFE08040};
    int compared = 0;
    for (const State& base : kStates)
        for (RasterTexture* tex : textures)
            for (DWORD colour : colours) {
                if (!base.texture && tex != textures[0]) continue;
                State st = base;
                st.colour = colour;
                std::vector<D3DLVERTEX> v = tris;
                for (D3DLVERTEX& x : v) x.color = colour;
                std::vector<uint16_t> refColor, refZ;
                uint64_t refPixels = 0;
                for (SpanPath path : paths) {
                    SetSpanPath(path);
                    Canvas cv(kW, kH);
                    Noise(cv);
                    NarrowPerspective(cv, 57);
                    Apply(cv, st, tex);
                    cv.dev->BeginScene();
                    cv.Draw(D3DPT_TRIANGLELIST, v);
                    cv.dev->EndScene();
                    if (path == paths[0]) {
                        refColor = cv.color;
                        refZ = cv.z;
                        refPixels = cv.dev->Stats().pixels;
                        EXPECT_GT(refPixels, static_cast<uint64_t>(kW * kH)) << st.name;
                        continue;
                    }
                    EXPECT_EQ(cv.dev->Stats().pixels, refPixels) << st.name << ", path " << path;
                    for (size_t i = 0; i < refColor.size(); ++i) {
                        ASSERT_EQ(cv.color[i], refColor[i]) << st.name << ", colour " << std::hex << colour << std::dec << ", path "
                                                            << path << " at " << i % kW << "," << i / kW;
                        ASSERT_EQ(cv.z[i], refZ[i]) << st.name << ", path " << path << " at " << i % kW << "," << i / kW;
                    }
                    ++compared;
                }
            }
    for (RasterTexture* tex : textures) tex->Release();
    EXPECT_GT(compared, 20);
}

// The block loops take the flat colour from lanes laid out per draw: a change of flat colour or
// of span loop (opaque, translucent, shaded) within a draw must reach the triangles after it
// and no others. Overlapping triangles of many colours in one draw against one draw each.
TEST(RasterBlocks, ColoursChangingWithinADrawKeepTheirTriangles) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> sx(4.0f, 60.0f), sy(4.0f, 44.0f), depth(2.0f, 20.0f), off(-9.0f, 9.0f);
    const DWORD colours[] = {0xFFE08040, 0xFFE08040, 0x9020C060, 0xFFFFFFFF, 0xFF3050F0, 0x60FFFFFF, 0xFF3050F0};
    std::vector<D3DLVERTEX> tris;
    for (int t = 0; t < 60; ++t) {
        const float cx = sx(rng), cy = sy(rng);
        const DWORD colour = colours[t % 7];
        for (int k = 0; k < 3; ++k)
            tris.push_back(At(cx + off(rng), cy + off(rng), depth(rng), k == 2 && t % 5 == 4 ? 0xFF40FF40 : colour,
                              off(rng), off(rng)));
    }
    RasterTexture* tex = Stripes();
    for (bool textured : {false, true}) {
        State st{"", textured, true, true, true, true, true, 0};
        std::vector<uint16_t> pictures[2];
        for (int separate = 0; separate < 2; ++separate) {
            Canvas cv(kW, kH);
            Noise(cv);
            NarrowPerspective(cv, kW);
            Apply(cv, st, tex);
            cv.dev->BeginScene();
            if (separate)
                for (size_t i = 0; i < tris.size(); i += 3) cv.Draw(D3DPT_TRIANGLELIST, {tris[i], tris[i + 1], tris[i + 2]});
            else
                cv.Draw(D3DPT_TRIANGLELIST, tris);
            cv.dev->EndScene();
            pictures[separate] = cv.color;
        }
        int differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0) << (textured ? "textured" : "flat");
    }
    tex->Release();
}
