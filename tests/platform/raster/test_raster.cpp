#include "golden/GoldenImage.h"
#include "platform/raster/test_raster_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace rastertest;
using platform::RasterTexture;

namespace {

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kMagenta = 0xF81F;

// A quad as a triangle list, corners given clockwise on the screen (front-facing).
std::vector<D3DLVERTEX> Quad(const D3DLVERTEX& a, const D3DLVERTEX& b, const D3DLVERTEX& c, const D3DLVERTEX& d) {
    return {a, b, c, a, c, d};
}

// A checker of red and yellow with a magenta (transparent) cross through it.
RasterTexture* CheckerWithHoles() {
    return MakeTexture(16, 16, [](int x, int y) -> uint16_t {
        if (x == 7 || x == 8 || y == 7 || y == 8) return kMagenta;
        return ((x / 4 + y / 4) & 1) ? Rgb565(230, 40, 30) : Rgb565(250, 220, 40);
    });
}

void SceneStates(platform::RasterDevice* dev) {
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
}

} // namespace

// --- golden pictures -------------------------------------------------------------------------

TEST(RasterGolden, TexturedQuadWithColourKey) {
    Canvas cv;
    cv.fill(Rgb565(20, 40, 90));
    cv.Perspective();
    SceneStates(cv.dev);
    RasterTexture* tex = CheckerWithHoles();
    cv.dev->SetTexture(0, tex);
    ASSERT_EQ(cv.dev->BeginScene(), D3D_OK);
    // A floor from z = 2 to z = 20 under the eye, the texture repeated 3 x 6 times.
    cv.Draw(D3DPT_TRIANGLELIST, Quad(V(-3, -1, 2, 0xFFFFFFFF, 0, 0), V(-3, -1, 20, 0xFFFFFFFF, 0, 6),
                                     V(3, -1, 20, 0xFFFFFFFF, 3, 6), V(3, -1, 2, 0xFFFFFFFF, 3, 0)));
    ASSERT_EQ(cv.dev->EndScene(), D3D_OK);
    tex->Release();
    EXPECT_TRUE(golden::Match("raster_textured_key", cv.color.data(), cv.w, cv.h, cv.w));
    // Nothing magenta reaches the picture; the background shows through the holes.
    for (uint16_t p : cv.color) ASSERT_NE(p, kMagenta);
    EXPECT_EQ(cv.at(80, 10), Rgb565(20, 40, 90)); // above the horizon
}

TEST(RasterGolden, OverlappingTrianglesThroughZ) {
    Canvas cv;
    cv.Perspective();
    SceneStates(cv.dev);
    cv.dev->BeginScene();
    // Two triangles that pierce each other: the red one leans back, the green one forward.
    cv.Draw(D3DPT_TRIANGLELIST, {V(-2, -1.5f, 4, 0xFFE02020), V(0, 1.5f, 10, 0xFFE02020), V(2, -1.5f, 4, 0xFFE02020)});
    cv.Draw(D3DPT_TRIANGLELIST, {V(-2, 1.2f, 4, 0xFF20C040), V(2, 1.2f, 4, 0xFF20C040), V(0, -1.2f, 10, 0xFF20C040)});
    // A blue one behind both, drawn last.
    cv.Draw(D3DPT_TRIANGLELIST, {V(-4, -2, 12, 0xFF3050F0), V(-4, 2, 12, 0xFF3050F0), V(4, 0, 12, 0xFF3050F0)});
    cv.dev->EndScene();
    EXPECT_TRUE(golden::Match("raster_zbuffer", cv.color.data(), cv.w, cv.h, cv.w));
    // Where both cover the centre line, the green one is nearer above their crossing and the
    // red one below it.
    const uint16_t red = platform::Pixel565FromRgb(0xE02020), green = platform::Pixel565FromRgb(0x20C040);
    EXPECT_EQ(cv.at(80, 45), green);
    EXPECT_EQ(cv.at(80, 70), red);
    EXPECT_EQ(cv.at(80, 95), red);
    EXPECT_EQ(cv.at(80, 30), green);
    EXPECT_EQ(cv.at(40, 60), platform::Pixel565FromRgb(0x3050F0));
}

TEST(RasterGolden, TranslucentPlaneOverTexturedPlane) {
    Canvas cv;
    cv.Perspective();
    SceneStates(cv.dev);
    RasterTexture* tex = CheckerWithHoles();
    cv.dev->BeginScene();
    cv.dev->SetTexture(0, tex);
    cv.Draw(D3DPT_TRIANGLELIST, Quad(V(-4, -3, 8, 0xFFFFFFFF, 0, 2), V(-4, 3, 8, 0xFFFFFFFF, 0, 0),
                                     V(4, 3, 8, 0xFFFFFFFF, 2, 0), V(4, -3, 8, 0xFFFFFFFF, 2, 2)));
    cv.dev->SetTexture(0, nullptr);
    // Translucent white at alpha 0x99, nearer, over the left part.
    cv.Draw(D3DPT_TRIANGLELIST, Quad(V(-3, -2, 5, 0x99FFFFFF), V(-3, 2, 5, 0x99FFFFFF), V(0.5f, 2, 5, 0x99FFFFFF),
                                     V(0.5f, -2, 5, 0x99FFFFFF)));
    cv.dev->EndScene();
    tex->Release();
    EXPECT_TRUE(golden::Match("raster_translucent", cv.color.data(), cv.w, cv.h, cv.w));
}

TEST(RasterGolden, FogAtSeveralDepths) {
    Canvas cv;
    const DWORD fog = 0x002050A0; // RRGGBB
    cv.fill(platform::Pixel565FromRgb(fog));
    cv.Perspective();
    SceneStates(cv.dev);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    cv.dev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, platform::FloatBits(10.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(100.0f));
    cv.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, fog);
    cv.dev->BeginScene();
    // Six white posts, each at its own depth but the same size on the screen.
    const float depths[6] = {5, 20, 40, 60, 80, 110};
    for (int i = 0; i < 6; ++i) {
        float d = depths[i];
        float x0 = (-0.9f + i * 0.3f) * d / 1.7320508f, x1 = x0 + 0.25f * d / 1.7320508f;
        float y0 = -0.5f * d / 1.7320508f, y1 = 0.5f * d / 1.7320508f;
        cv.Draw(D3DPT_TRIANGLELIST, Quad(V(x0, y0, d), V(x0, y1, d), V(x1, y1, d), V(x1, y0, d)));
    }
    cv.dev->EndScene();
    EXPECT_TRUE(golden::Match("raster_fog", cv.color.data(), cv.w, cv.h, cv.w));
    // The nearest post is unfogged white; the one beyond the fog end is the fog colour.
    const int y = cv.h / 2;
    EXPECT_EQ(cv.at(static_cast<int>((1 + (-0.9f + 0.125f)) * 80), y), kWhite);
    EXPECT_EQ(cv.at(static_cast<int>((1 + (-0.9f + 1.5f + 0.125f)) * 80), y), platform::Pixel565FromRgb(fog));
}

TEST(RasterGolden, TriangleCrossingTheNearPlane) {
    Canvas cv;
    cv.fill(Rgb565(10, 10, 10));
    cv.Perspective();
    SceneStates(cv.dev);
    RasterTexture* tex = CheckerWithHoles();
    cv.dev->SetTexture(0, tex);
    cv.dev->BeginScene();
    // A floor triangle that starts behind the eye and runs to z = 30.
    cv.Draw(D3DPT_TRIANGLELIST, {V(-6, -1, -5, 0xFFFFFFFF, 0, 0), V(0, -1, 30, 0xFFFFFFFF, 3, 12),
                                 V(6, -1, -5, 0xFFFFFFFF, 6, 0)});
    cv.dev->EndScene();
    tex->Release();
    EXPECT_TRUE(golden::Match("raster_near_clip", cv.color.data(), cv.w, cv.h, cv.w));
    EXPECT_GE(cv.dev->Stats().trianglesDrawn, 1u);
    int floor = 0; // the floor reaches the bottom rows (apart from the key's holes)
    for (int y = cv.h - 15; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) floor += cv.at(x, y) != Rgb565(10, 10, 10);
    EXPECT_GT(floor, cv.w * 15 / 2);
}

TEST(RasterGolden, BackFaceIsCulled) {
    Canvas cv;
    cv.PixelSpace();
    SceneStates(cv.dev);
    cv.dev->BeginScene();
    // Clockwise on the screen (y runs up in pixel clip space): drawn.
    cv.Draw(D3DPT_TRIANGLELIST, {V(10, 20, 0, 0xFF40E040), V(40, 100, 0, 0xFF40E040), V(70, 20, 0, 0xFF40E040)});
    // The same shape wound the other way: culled.
    cv.Draw(D3DPT_TRIANGLELIST, {V(90, 20, 0, 0xFFE04040), V(150, 20, 0, 0xFFE04040), V(120, 100, 0, 0xFFE04040)});
    cv.dev->EndScene();
    EXPECT_TRUE(golden::Match("raster_cull", cv.color.data(), cv.w, cv.h, cv.w));
    EXPECT_NE(cv.at(40, 80), 0);  // the clockwise one (screen row 120 - 40)
    EXPECT_EQ(cv.at(120, 80), 0); // the culled one
    EXPECT_EQ(cv.dev->Stats().trianglesDrawn, 1u);

    // With culling off both show; with CW culling only the second.
    for (DWORD mode : {D3DCULL_NONE, D3DCULL_CW}) {
        cv.fill(0);
        cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, mode);
        cv.dev->BeginScene();
        cv.Draw(D3DPT_TRIANGLELIST, {V(10, 20, 0, 0xFF40E040), V(40, 100, 0, 0xFF40E040), V(70, 20, 0, 0xFF40E040)});
        cv.Draw(D3DPT_TRIANGLELIST, {V(90, 20, 0, 0xFFE04040), V(150, 20, 0, 0xFFE04040), V(120, 100, 0, 0xFFE04040)});
        cv.dev->EndScene();
        EXPECT_EQ(cv.at(40, 80) != 0, mode == D3DCULL_NONE) << mode;
        EXPECT_NE(cv.at(120, 80), 0) << mode;
    }
}

TEST(RasterGolden, TranslucentFillsOverAPicture) {
    Canvas cv;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            cv.color[static_cast<size_t>(y) * cv.w + x] = Rgb565(x * 255 / cv.w, y * 255 / cv.h, ((x / 10 + y / 10) & 1) * 255);
    cv.PixelSpace();
    SceneStates(cv.dev);
    auto fill = [&](int l, int t, int r, int b, DWORD colour) {
        // The strip of a translucent fill: bottom-left, top-left, bottom-right, top-right.
        const float h = static_cast<float>(cv.h);
        cv.dev->BeginScene();
        cv.Draw(D3DPT_TRIANGLESTRIP, {V(l, h - b, 0, colour, 0, 1), V(l, h - t, 0, colour, 0, 0),
                                      V(r, h - b, 0, colour, 1, 1), V(r, h - t, 0, colour, 1, 0)});
        cv.dev->EndScene();
    };
    fill(0, 0, 80, 60, 0x19000000);    // darken 0.1
    fill(80, 0, 160, 60, 0x7F000000);  // darken 0.5
    fill(0, 60, 160, 120, 0x3FFFFFFF); // lighten 0.25
    EXPECT_TRUE(golden::Match("raster_fills", cv.color.data(), cv.w, cv.h, cv.w));
}

// --- coverage and arithmetic -----------------------------------------------------------------

TEST(Raster, FillCoversExactlyItsRectangle) {
    Canvas cv(64, 48);
    cv.PixelSpace();
    cv.dev->BeginScene();
    const float h = 48;
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(10, h - 40, 0, 0xFFFFFFFF), V(10, h - 10, 0, 0xFFFFFFFF),
                                  V(50, h - 40, 0, 0xFFFFFFFF), V(50, h - 10, 0, 0xFFFFFFFF)});
    cv.dev->EndScene();
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            ASSERT_EQ(cv.at(x, y), (x >= 10 && x < 50 && y >= 10 && y < 40) ? kWhite : 0) << x << "," << y;
    EXPECT_EQ(cv.dev->Stats().pixels, 40u * 30u);
}

TEST(Raster, SharedEdgesCoverEachPixelOnce) {
    // A fan of thin triangles with sub-pixel corners around a centre, drawn at half alpha
    // over black: a pixel covered twice would come out brighter, a gap black.
    Canvas cv(96, 96, false);
    cv.PixelSpace();
    SceneStates(cv.dev);
    cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    std::vector<D3DLVERTEX> tris;
    const float cx = 48.3f, cy = 47.7f;
    const int n = 37;
    for (int i = 0; i < n; ++i) {
        float a0 = i * 6.2831853f / n, a1 = (i + 1) * 6.2831853f / n;
        tris.push_back(V(cx, cy, 0, 0x80FFFFFF));
        tris.push_back(V(cx + 40.17f * std::cos(a0), cy + 40.17f * std::sin(a0), 0, 0x80FFFFFF));
        tris.push_back(V(cx + 40.17f * std::cos(a1), cy + 40.17f * std::sin(a1), 0, 0x80FFFFFF));
    }
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLELIST, tris);
    cv.dev->EndScene();
    std::map<uint16_t, int> seen;
    for (int y = 22; y < 74; ++y)
        for (int x = 22; x < 74; ++x) seen[cv.at(x, y)]++;
    ASSERT_EQ(seen.size(), 1u) << "the inner square should be one colour";
    EXPECT_NE(seen.begin()->first, 0);
    EXPECT_NE(seen.begin()->first, kWhite);
}

TEST(Raster, DepthIsWrittenAsSixteenBits) {
    Canvas cv(32, 32);
    cv.PixelSpace();
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0.5f), V(0, 32, 0.5f), V(32, 0, 0.5f), V(32, 32, 0.5f)});
    cv.dev->EndScene();
    EXPECT_NEAR(cv.zat(16, 16), 32767, 1);
    // A farther fill fails the test; an equal one passes (less or equal).
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0.75f, 0xFFFF0000), V(0, 32, 0.75f, 0xFFFF0000), V(32, 0, 0.75f, 0xFFFF0000),
                                  V(32, 32, 0.75f, 0xFFFF0000)});
    EXPECT_EQ(cv.at(16, 16), kWhite);
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0.5f, 0xFF0000FF), V(0, 32, 0.5f, 0xFF0000FF), V(32, 0, 0.5f, 0xFF0000FF),
                                  V(32, 32, 0.5f, 0xFF0000FF)});
    EXPECT_EQ(cv.at(16, 16), 0x001F);
    // Without Z writes the buffer keeps its value.
    cv.dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0.25f), V(0, 32, 0.25f), V(32, 0, 0.25f), V(32, 32, 0.25f)});
    EXPECT_NEAR(cv.zat(16, 16), 32767, 1);
    cv.dev->EndScene();

    D3DRECT r{0, 0, 16, 32};
    cv.vp->Clear(1, &r, D3DCLEAR_ZBUFFER);
    EXPECT_EQ(cv.zat(5, 5), 0xFFFF);
    EXPECT_NEAR(cv.zat(20, 5), 32767, 1);
    EXPECT_EQ(cv.at(5, 5), kWhite); // the colour is not cleared with the Z buffer
    cv.vp->Clear2(1, &r, D3DCLEAR_TARGET, 0x00FF0000, 0);
    EXPECT_EQ(cv.at(5, 5), 0xF800);
}

TEST(Raster, ColourConversionsAndModulation) {
    EXPECT_EQ(platform::Pixel565FromRgb(0xFF0000), 0xF800);
    EXPECT_EQ(platform::Pixel565FromRgb(0x800000), 0x7800);
    EXPECT_EQ(platform::Pixel565FromRgb(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(platform::Pixel565FromRgb(0), 0);

    // A white texel modulated by a half-grey diffuse colour comes out half grey; with
    // corners of different colours the colour is interpolated.
    Canvas cv(32, 32, false);
    cv.PixelSpace();
    RasterTexture* tex = MakeTexture(4, 4, [](int, int) -> uint16_t { return kWhite; });
    cv.dev->SetTexture(0, tex);
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0, 0xFF808080), V(0, 32, 0, 0xFF808080), V(16, 0, 0, 0xFF808080),
                                  V(16, 32, 0, 0xFF808080)});
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(16, 0, 0, 0xFF0000FF), V(16, 32, 0, 0xFF0000FF), V(32, 0, 0, 0xFFFF0000),
                                  V(32, 32, 0, 0xFFFF0000)});
    cv.dev->EndScene();
    tex->Release();
    EXPECT_EQ(cv.at(8, 8), Rgb565(128, 128, 128));
    const uint16_t left = cv.at(17, 8), right = cv.at(31, 8);
    EXPECT_GT(left & 31, 25);
    EXPECT_LT(left >> 11, 5);
    EXPECT_GT(right >> 11, 25);
    EXPECT_LT(right & 31, 5);
}

TEST(Raster, ViewportMapsClipSpace) {
    // The square-pixel mapping: clip x -1..1 over the width, clip y 0.75..-0.75 down the
    // height of a 4:3 viewport placed at (20, 10).
    Canvas cv(200, 150, false);
    D3DVIEWPORT2 v;
    v.dwX = 20;
    v.dwY = 10;
    v.dwWidth = 160;
    v.dwHeight = 120;
    v.dvClipX = -1;
    v.dvClipY = 0.75f;
    v.dvClipWidth = 2;
    v.dvClipHeight = 1.5f;
    cv.vp->SetViewport2(&v);
    cv.dev->BeginScene();
    // Covers the whole clip volume and beyond: drawing stays inside the viewport.
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(-5, -5, 0.5f), V(-5, 5, 0.5f), V(5, -5, 0.5f), V(5, 5, 0.5f)});
    // A small red square around clip (0.5, 0.375): the centre of the top-right quarter.
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0.49f, 0.365f, 0.4f, 0xFFFF0000), V(0.49f, 0.385f, 0.4f, 0xFFFF0000),
                                  V(0.51f, 0.365f, 0.4f, 0xFFFF0000), V(0.51f, 0.385f, 0.4f, 0xFFFF0000)});
    cv.dev->EndScene();
    EXPECT_EQ(cv.at(19, 50), 0);
    EXPECT_EQ(cv.at(20, 10), kWhite);
    EXPECT_EQ(cv.at(179, 129), kWhite);
    EXPECT_EQ(cv.at(180, 129), 0);
    EXPECT_EQ(cv.at(179, 130), 0);
    EXPECT_EQ(cv.at(20 + 120, 10 + 30), 0xF800);
}

TEST(Raster, HostileInputDrawsNothingOrStaysInBounds) {
    Canvas cv(64, 48);
    cv.Perspective();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLELIST, {V(nan, 0, 5), V(1, 1, 5), V(1, 0, 5)});
    cv.Draw(D3DPT_TRIANGLELIST, {V(inf, 0, 5), V(1, 1, 5), V(1, 0, 5)});
    // Enormous but finite: clipped to the guard band and still filling the screen.
    cv.Draw(D3DPT_TRIANGLELIST, {V(-1e7f, -1e7f, 5), V(0, 1e7f, 5), V(1e7f, -1e7f, 5)});
    // Behind the eye entirely; beyond the far plane entirely.
    cv.Draw(D3DPT_TRIANGLELIST, {V(-1, -1, -5, 0xFFFF0000), V(0, 1, -5, 0xFFFF0000), V(1, -1, -5, 0xFFFF0000)});
    cv.Draw(D3DPT_TRIANGLELIST, {V(-1e3f, -1e3f, 2000, 0xFFFF0000), V(0, 1e3f, 2000, 0xFFFF0000), V(1e3f, -1e3f, 2000, 0xFFFF0000)});
    // A huge texture coordinate.
    RasterTexture* tex = MakeTexture(8, 8, [](int x, int) -> uint16_t { return x < 4 ? kWhite : 0x07E0; });
    cv.dev->SetTexture(0, tex);
    cv.Draw(D3DPT_TRIANGLELIST, {V(-1, -1, 5, 0xFFFFFFFF, 3e9f, 0), V(0, 1, 5, 0xFFFFFFFF, -3e9f, 1), V(1, -1, 5, 0xFFFFFFFF, 0, 5)});
    cv.dev->SetTexture(0, nullptr);
    tex->Release();
    // Counts that are not multiples of three, and too few vertices for a strip.
    std::vector<D3DLVERTEX> two = {V(0, 0, 1), V(1, 1, 1)};
    EXPECT_EQ(cv.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, two.data(), 2, 0), D3D_OK);
    EXPECT_NE(cv.dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0x142, two.data(), 2, 0), D3D_OK);
    cv.dev->EndScene();
    EXPECT_EQ(cv.at(2, 2), kWhite);
    EXPECT_EQ(cv.at(61, 45), kWhite);
    for (uint16_t p : cv.color) ASSERT_NE(p, 0xF800);
    // Outside a scene nothing is drawn.
    EXPECT_EQ(cv.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, two.data(), 0, 0), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST(Raster, HugeCornersNeverDrawOutsideTheViewport) {
    // One corner far out (finite up to the largest float, or not finite) and two in view: what
    // the guard band cannot hold is left out, and nothing lands outside the viewport, through
    // plain and indexed drawing alike.
    const float big[] = {1e12f, -1e20f, 1e30f, 1e38f, -3.3e38f, 3.4028235e38f,
                         std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float b : big)
        for (int axis = 0; axis < 3; ++axis) {
            Canvas cv(96, 72);
            cv.Perspective();
            D3DVIEWPORT2 v;
            v.dwX = 16, v.dwY = 12, v.dwWidth = 64, v.dwHeight = 48;
            v.dvClipX = -1, v.dvClipY = 0.75f, v.dvClipWidth = 2, v.dvClipHeight = 1.5f;
            cv.vp->SetViewport2(&v);
            cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            cv.fill(0x1234);
            std::vector<D3DLVERTEX> t;
            for (float w : {1.0f, -1.0f, 0.3f}) {
                D3DLVERTEX far = V(0.5f * w, 0.2f, 4, 0xFFFF0000);
                (&far.x)[axis] = b * w;
                for (const D3DLVERTEX& c : {far, V(-1, 0.5f, 3, 0xFFFF0000), V(0.7f, -0.6f, 6, 0xFFFF0000)}) t.push_back(c);
            }
            // Two far corners on opposite sides: their difference overflows in the clip.
            D3DLVERTEX plus = V(0.2f, 0.1f, 5, 0xFFFF0000), minus = plus;
            (&plus.x)[axis] = b * 0.45f;
            (&minus.x)[axis] = -b * 0.45f;
            for (const D3DLVERTEX& c : {plus, minus, V(0.7f, -0.6f, 6, 0xFFFF0000)}) t.push_back(c);
            std::vector<uint32_t> idx(t.size());
            for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint32_t>(i);
            cv.dev->BeginScene();
            cv.Draw(D3DPT_TRIANGLELIST, t);
            cv.dev->SetIndexedVertices(t.data(), static_cast<DWORD>(t.size()));
            cv.dev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, idx.data(), static_cast<DWORD>(idx.size()));
            cv.dev->EndScene();
            for (int y = 0; y < cv.h; ++y)
                for (int x = 0; x < cv.w; ++x)
                    if (x < 16 || x >= 80 || y < 12 || y >= 60) ASSERT_EQ(cv.at(x, y), 0x1234) << b << " " << axis << " at " << x << "," << y;
        }
    // Corners at +-1.5e38: each is finite in clip space, but the clip's differences overflow, so
    // the clipped corners are not numbers; the triangle never reaches the set-up.
    for (int axis = 0; axis < 2; ++axis) {
        Canvas cv(96, 72);
        cv.Perspective();
        cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        D3DLVERTEX plus = V(0.2f, 0.1f, 5), minus = plus;
        (&plus.x)[axis] = 1.5e38f;
        (&minus.x)[axis] = -1.5e38f;
        cv.dev->BeginScene();
        cv.Draw(D3DPT_TRIANGLELIST, {plus, minus, V(0.7f, -0.6f, 6)});
        cv.dev->EndScene();
        EXPECT_EQ(cv.dev->Stats().trianglesDrawn, 0u) << axis;
    }
}

TEST(Raster, TextureWrapsAndNonPowerOfTwoSizes) {
    // A 3 x 1 texture of red, green, blue over u 0..2 repeats twice across the quad.
    Canvas cv(60, 4, false);
    cv.PixelSpace();
    RasterTexture* tex = MakeTexture(3, 1, [](int x, int) -> uint16_t {
        return x == 0 ? 0xF800 : (x == 1 ? 0x07E0 : 0x001F);
    }, false);
    cv.dev->SetTexture(0, tex);
    cv.dev->BeginScene();
    cv.Draw(D3DPT_TRIANGLESTRIP, {V(0, 0, 0, 0xFFFFFFFF, 0, 0), V(0, 4, 0, 0xFFFFFFFF, 0, 0),
                                  V(60, 0, 0, 0xFFFFFFFF, 2, 0), V(60, 4, 0, 0xFFFFFFFF, 2, 0)});
    cv.dev->EndScene();
    tex->Release();
    const uint16_t want[6] = {0xF800, 0x07E0, 0x001F, 0xF800, 0x07E0, 0x001F};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cv.at(i * 10 + 5, 2), want[i]) << i;
}
