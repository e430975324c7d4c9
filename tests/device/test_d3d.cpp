// The 3-D device wrapper on the real primary chain: translucent fills and their colours.
#include "device/Direct3DIM.h"
#include "device/test_display_fixture.h"
#include "golden/GoldenImage.h"

#include <gtest/gtest.h>

namespace {

// Builds the device over a 640 by 480, 16-bit primary chain for each test. The order matters:
// display mode, then surfaces, then the device that draws on them. If an ASSERT fails in SetUp,
// gtest skips the test body but still runs TearDown, where resetting an empty m_d3d does nothing.
class D3DTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_EQ(m_dd->SetMode(nullptr, 640, 480, 16), DD_OK);
        ASSERT_EQ(m_primary.CreatePrimary(1), 1);
        ASSERT_NE(m_primary.GetZBuffer(), nullptr);
        m_d3d = std::make_unique<CDirect3DIM>(m_primary);
    }
    void TearDown() override {
        // The device goes before the surfaces it was built on.
        m_d3d.reset();
        m_primary.Release();
        DisplayTest::TearDown();
    }
    // Asked for afresh on each call, so after a flip the tests reach the current back buffer.
    platform::gfx::Surface* Back() { return m_primary.GetRenderTarget(); }
    // Red grows to the right, green downward, and blue alternates in 40-pixel squares, so a
    // misplaced fill shows against the picture.
    void Paint() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                Set(Back(), x, y, platform::Pack565(x * 255 / 639, y * 255 / 479, ((x / 40 + y / 40) & 1) * 255));
    }

    CD3DSurface m_primary;
    std::unique_ptr<CDirect3DIM> m_d3d;
};

} // namespace

// Alpha fills the top byte and is cut, not rounded: 0.1 * 255 = 25.5 gives 0x19, and 0.25 * 255 =
// 63.75 gives 0x3F.
TEST(D3DColours, DarkenAndLightenColours) {
    EXPECT_EQ(CDirect3DIM::DarkColor(0.1f), 0x19000000u);
    EXPECT_EQ(CDirect3DIM::DarkColor(0.5f), 0x7F000000u);
    EXPECT_EQ(CDirect3DIM::DarkColor(0.4f), 0x66000000u);
    EXPECT_EQ(CDirect3DIM::DarkColor(1.0f), 0xFF000000u);
    EXPECT_EQ(CDirect3DIM::LightColor(0.25f), 0x3FFFFFFFu);
    EXPECT_EQ(CDirect3DIM::DarkColor(0.0f), 0x00000000u);
}

TEST_F(D3DTest, IsTheRegisteredDevice) {
    EXPECT_EQ(GlobalPtr<CDirect3DIM>::Get(), m_d3d.get());
    EXPECT_NE(m_d3d->GetDevice(), nullptr);
    D3DVIEWPORT2 vp;
    m_d3d->GetViewport()->GetViewport2(&vp);
    EXPECT_EQ(vp.dwWidth, 640u);
    EXPECT_FLOAT_EQ(vp.dvClipY, 480);
    // The device's registration must end with the device itself.
    m_d3d.reset();
    EXPECT_FALSE(GlobalPtr<CDirect3DIM>::Exists());
}

TEST_F(D3DTest, FullScreenFillsCoverEveryPixel) {
    // White darkened by alpha 0x7F: every pixel the same, corners and edges included.
    Back()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0xFFFF);
    // Alpha 0x7F leaves 128 of 255 in each channel, which is 16, 32, 16 in 565 form, or 0x8410.
    EXPECT_EQ(m_d3d->Darken(0, 0, 640, 480, 0.5f), D3D_OK);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(At(Back(), x, y), 0x8410) << x << "," << y;
    // Alpha 1 is opaque.
    m_d3d->Darken(0, 0, 640, 480, 1.0f);
    EXPECT_EQ(At(Back(), 0, 0), 0);
    EXPECT_EQ(At(Back(), 639, 479), 0);
    m_d3d->Lighten(0, 0, 640, 480, 1.0f);
    EXPECT_EQ(At(Back(), 320, 240), 0xFFFF);

    // The fade: twenty darkenings by 0.1 leave only a trace of white.
    for (int i = 0; i < 20; ++i) m_d3d->Darken(0, 0, 640, 480, 0.1f);
    // Each pass keeps 230/255 of the colour, so twenty would leave about 3.9 of red's 31 without
    // rounding; the limits allow for rounding at every pass.
    const uint16_t p = At(Back(), 100, 100);
    EXPECT_LE(p >> 11, 5);
    EXPECT_GE(p >> 11, 1);
}

TEST_F(D3DTest, PanelsOverAPicture) {
    Paint();
    // The top-left corner of a panel is its clip-space top (clip y 480 at row 0).
    m_d3d->Darken(0, 0, 320, 240, 0.1f);
    m_d3d->Darken(320, 0, 640, 240, 0.5f);
    m_d3d->Darken(0, 240, 320, 480, 0.4f);  // a disabled control
    m_d3d->Lighten(320, 240, 640, 480, 0.25f); // a static control
    // Keeps every fourth pixel each way, so the golden picture is 160 by 120.
    std::vector<uint16_t> small(160 * 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) small[size_t(y) * 160 + x] = At(Back(), x * 4, y * 4);
    EXPECT_TRUE(golden::Match("d3d_panels", small.data(), 160, 120, 160));

    // Only the rectangle changes.
    Paint();
    // The right and bottom edges are exclusive: the fill covers columns 100 to 199 and rows 20 to
    // 79, so column 99 and row 80 must stay as painted.
    const uint16_t outside = At(Back(), 99, 50), inside = At(Back(), 100, 50), below = At(Back(), 150, 80);
    m_d3d->Darken(100, 20, 200, 80, 0.5f);
    EXPECT_EQ(At(Back(), 99, 50), outside);
    EXPECT_NE(At(Back(), 100, 50), inside);
    EXPECT_EQ(At(Back(), 150, 80), below);
    EXPECT_NE(At(Back(), 150, 79), At(Back(), 150, 81));
}

TEST_F(D3DTest, DrawsIntoTheBackBufferAfterAFlip) {
    // This white buffer becomes the front at the flip. A device still drawing into its first
    // target would turn it black.
    Back()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0xFFFF);
    ASSERT_EQ(m_primary.Flip(), 0);
    Back()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0xFFFF);
    m_d3d->Darken(0, 0, 640, 480, 1.0f);
    EXPECT_EQ(At(Back(), 5, 5), 0);
    EXPECT_EQ(At(m_primary.GetFront(), 5, 5), 0xFFFF);
}

// Without the fixture there is no CDirectDraw, so construction must throw and leave no device
// registered.
TEST(D3DStart, NeedsTheDisplayObject) {
    CD3DSurface chain;
    EXPECT_THROW(CDirect3DIM d3d(chain), GlobalPtr<CDirectDraw>::error);
    EXPECT_FALSE(GlobalPtr<CDirect3DIM>::Exists());
}
