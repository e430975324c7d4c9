// The set-up's shortcuts for small triangles against the general set-up: the same pixels, the
// same depths, the same pixel count.
#include "platform/raster/test_raster_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace rastertest;
using platform::RasterTexture;

namespace {

constexpr int kW = 48, kH = 40;

// Random triangles in pixel space: mostly a few pixels across (some smaller than a pixel, some
// with corners on pixel centres or on the sub-pixel grid so that edges run through centres),
// some hanging over the viewport's sides, a few large ones whose visible part is a corner.
std::vector<D3DLVERTEX> SmallTriangles(unsigned seed, bool shaded) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float sizes[] = {0.4f, 1.0f, 2.0f, 3.5f, 6.0f, 100.0f};
    std::vector<D3DLVERTEX> t;
    for (int i = 0; i < 4000; ++i) {
        const float size = sizes[rng() % 6];
        const float cx = -4 + unit(rng) * (kW + 8), cy = -4 + unit(rng) * (kH + 8);
        const int grid = static_cast<int>(rng() % 3); // 0: anywhere, 1: on centres, 2: on sixteenths
        for (int k = 0; k < 3; ++k) {
            float x = cx + (unit(rng) - 0.5f) * size, y = cy + (unit(rng) - 0.5f) * size;
            if (grid == 1) x = std::round(x), y = std::round(y);
            if (grid == 2) x = std::round(x * 16) / 16, y = std::round(y * 16) / 16;
            const DWORD c = shaded ? 0xFF000000u | (rng() & 0x00FFFFFFu) : 0xFFFFFFFFu;
            // Pixel space runs y up; z in 0..1.
            t.push_back(V(x, static_cast<float>(kH) - y, unit(rng), c, unit(rng) * 3, unit(rng) * 3));
        }
    }
    return t;
}

} // namespace

TEST(RasterSetup, SmallTrianglesDrawAsTheGeneralSetUpDrawsThem) {
    RasterTexture* tex = MakeTexture(8, 8, [](int x, int y) -> uint16_t {
        return x == 3 && y == 5 ? 0xF81F : static_cast<uint16_t>((x * 4) << 11 | (y * 8) << 5 | (x ^ y) * 4);
    });
    struct Case {
        const char* name;
        bool shaded, textured, blend;
    };
    const Case cases[] = {
        {"opaque textured, fogged", false, true, false},
        {"translucent flat", false, false, true},
        {"shaded textured", true, true, false},
    };
    for (const Case& cs : cases) {
        const std::vector<D3DLVERTEX> tris = SmallTriangles(7, cs.shaded);
        std::vector<uint16_t> colour[2], depth[2];
        uint64_t pixels[2], drawn[2];
        for (int shortcuts = 0; shortcuts < 2; ++shortcuts) {
            Canvas cv(kW, kH);
            cv.fill(0x3186);
            cv.PixelSpace();
            cv.dev->SetSetupShortcuts(shortcuts != 0);
            cv.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            cv.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
            cv.dev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
            cv.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, cs.blend);
            cv.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            cv.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
            cv.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
            cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
            cv.dev->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(2.0f));
            cv.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00204878);
            cv.dev->SetTexture(0, cs.textured ? tex : nullptr);
            std::vector<D3DLVERTEX> list = tris;
            if (cs.blend)
                for (D3DLVERTEX& v : list) v.color = 0x80C0A060;
            cv.dev->BeginScene();
            cv.Draw(D3DPT_TRIANGLELIST, list);
            cv.dev->EndScene();
            colour[shortcuts] = cv.color;
            depth[shortcuts] = cv.z;
            pixels[shortcuts] = cv.dev->Stats().pixels;
            drawn[shortcuts] = cv.dev->Stats().trianglesDrawn;
        }
        SCOPED_TRACE(cs.name);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = static_cast<size_t>(y) * kW + x;
                ASSERT_EQ(colour[1][i], colour[0][i]) << "at " << x << "," << y;
                ASSERT_EQ(depth[1][i], depth[0][i]) << "at " << x << "," << y;
            }
        EXPECT_EQ(pixels[1], pixels[0]);
        EXPECT_GT(pixels[0], 20000u);
        // Triangles that cover no pixel centre go before the set-up's end with the shortcuts: the
        // two runs did take different paths.
        EXPECT_LT(drawn[1], drawn[0]);
    }
    tex->Release();
}
