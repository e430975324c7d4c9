// Textures from bitmap files through the texture cache.
#include "device/Direct3DIM.h"
#include "device/TextureSurface.h"
#include "device/test_display_fixture.h"
#include "platform/gfx/Bmp.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

namespace {

// Fixture for tests that load textures by bare file name. The loader and the cache are
// namespace-wide, so a test could otherwise see another's entries; both are put back before and
// after each test. Names resolve against the working directory, which is therefore a temporary
// one.
class TextureTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        texturecache::SetLoader(nullptr);
        texturecache::Reset();
        m_cwd = std::make_unique<testutil::ScopedCwd>(m_dir.path());
    }
    void TearDown() override {
        texturecache::Reset();
        texturecache::SetLoader(nullptr);
        m_cwd.reset();
        DisplayTest::TearDown();
    }
    // A bitmap whose pixel (x, y) is f(x, y) as 8-bit RGB.
    template <class F> void WriteBitmap(const std::string& name, int w, int h, F f) {
        // The fatal assertion only leaves this helper; the calling test runs on and fails at its
        // next lookup.
        const platform::RgbImage img = testutil::RgbImageOf(w, h, f);
        std::string error;
        ASSERT_TRUE(platform::bmp::WriteFile24(m_dir.file(name), img, error)) << error;
    }

    // Declared before m_cwd: members are destroyed in reverse order, so the working directory is
    // left before the temporary one goes.
    testutil::TempDir m_dir;
    std::unique_ptr<testutil::ScopedCwd> m_cwd;
};

} // namespace

TEST_F(TextureTest, LoadsOncePerNameIgnoringCase) {
    // Columns 0 to 3 are pure red and 4 to 7 pure green, so texels 0 and 7 of the top row become
    // 0xF800 and 0x07E0.
    WriteBitmap("coral.bmp", 8, 4, [](int x, int) { return x < 4 ? 0xFF0000u : 0x00FF00u; });
    CTextureSurface::textureCacheMember& e = CTextureSurface::FindTexture("coral.bmp");
    ASSERT_NE(e.texture, nullptr);
    EXPECT_EQ(e.name, "coral.bmp");
    EXPECT_EQ(e.texture->Width(), 8);
    EXPECT_EQ(e.texture->Height(), 4);
    EXPECT_EQ(e.texture->Pixels()[0], 0xF800);
    EXPECT_EQ(e.texture->Pixels()[7], 0x07E0);
    // The key is magenta in 5-6-5 and is set although this picture has no magenta pixel.
    EXPECT_TRUE(e.texture->HasColorKey());
    EXPECT_EQ(e.texture->ColorKey(), 0xF81F);
    platform::RasterTexture* first = e.texture;

    // Another letter case: the same entry, nothing loaded.
    EXPECT_EQ(CTextureSurface::FindTexture("CORAL.bmp").texture, first);
    EXPECT_EQ(texturecache::Count(), 1u);
    // 8 x 4 texels of two bytes are 64 bytes; the second entry below brings its own copy, making
    // 128.
    EXPECT_EQ(texturecache::TexelBytes(), 8u * 4 * 2);
    // Without the extension: an entry of its own for the same file.
    CTextureSurface::textureCacheMember& bare = CTextureSurface::FindTexture("coral");
    EXPECT_EQ(texturecache::Count(), 2u);
    EXPECT_NE(bare.texture, first);
    EXPECT_EQ(bare.texture->Pixels()[7], 0x07E0);
    EXPECT_EQ(texturecache::TexelBytes(), 2u * 8 * 4 * 2);
}

TEST_F(TextureTest, MissingFilesRaise) {
    WriteBitmap("reef.BMP", 4, 4, [](int, int) { return 0x0000FFu; });
    // "reef.BMP" does not contain ".bmp", so "reef.BMP.bmp" is looked for, which is nowhere.
    EXPECT_THROW(CTextureSurface::FindTexture("reef.BMP"), int);
    EXPECT_THROW(CTextureSurface::FindTexture("nothing"), int);
    // A load that throws must leave no half-made entry behind.
    EXPECT_EQ(texturecache::Count(), 0u);
}

TEST_F(TextureTest, AllMagentaIsEntirelyTransparent) {
    WriteBitmap("ghost.bmp", 4, 4, [](int, int) { return 0xFF00FFu; });
    WriteBitmap("solid.bmp", 4, 4, [](int, int) { return 0xFFFF00u; });
    ASSERT_EQ(m_dd->SetMode(nullptr, 640, 480, 16), DD_OK);
    CD3DSurface primary;
    ASSERT_EQ(primary.CreatePrimary(1), 1);
    CDirect3DIM d3d(primary);
    platform::RasterDevice* dev = d3d.GetDevice();
    platform::gfx::Surface* back = primary.GetRenderTarget();
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0x1234);
    // Draws a 100-pixel square at the top of the screen. Vertex y grows upwards, so 380 to 480
    // covers rows 0 to 100, and the odd vertices, at the top, take tv 0.
    auto draw = [&](const char* name, int x0) {
        dev->SetCurrentViewport(d3d.GetViewport());
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
        dev->BeginScene();
        dev->SetTexture(0, CTextureSurface::FindTexture(name).texture);
        D3DLVERTEX v[4];
        const float xs[4] = {float(x0), float(x0), float(x0 + 100), float(x0 + 100)};
        const float ys[4] = {380, 480, 380, 480};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i], v[i].y = ys[i], v[i].z = 0; // the chain's Z buffer starts at 0
            v[i].color = 0xFFFFFFFF;
            v[i].tu = i >= 2 ? 1.0f : 0.0f;
            v[i].tv = (i & 1) ? 0.0f : 1.0f;
        }
        dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, v, 4, 0);
        dev->SetTexture(0, nullptr);
        dev->EndScene();
    };
    draw("ghost", 0);
    draw("solid", 200);
    EXPECT_EQ(At(back, 50, 50), 0x1234);
    // The solid square proves that this setup draws at all; without it the ghost's check would
    // also pass if nothing were rendered.
    EXPECT_EQ(At(back, 250, 50), 0xFFE0);
}
