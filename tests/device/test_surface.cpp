// Surfaces: fills in 5-6-5, colour-keyed blits, the fast blit's fallback with its shrunk
// source rectangle, colour matching, system-memory fallback and surfaces that hold nothing.
#include "device/test_display_fixture.h"

#include "device/CacheSurface.h"

using platform::gfx::Surface;

using SurfaceTest = DisplayTest;

TEST_F(SurfaceTest, FillRectPixelValuesIn565) {
    CSurface s;
    Create(s, 16, 8, 0x1234);
    struct Case {
        COLORREF color;
        DWORD value;
    };
    const Case cases[] = {
        {RGB(255, 255, 255), 0xFFFF}, {RGB(0, 0, 0), 0x0000},   {RGB(255, 0, 0), 0xF800},
        {RGB(128, 0, 0), 0x7800},     {RGB(0, 255, 0), 0x07E0}, {RGB(0, 0, 255), 0x001F},
        {RGB(128, 128, 128), 0x7BEF}, {RGB(1, 1, 1), 0x0000},   {RGB(249, 164, 6), 0xF500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.FillRect(RECT{2, 1, 5, 3}, c.color), c.value) << std::hex << c.color;
        EXPECT_EQ(At(s.GetFront(), 2, 1), c.value);
        EXPECT_EQ(At(s.GetFront(), 4, 2), c.value);
        EXPECT_EQ(At(s.GetFront(), 5, 2), 0x1234); // right and bottom edges excluded
        EXPECT_EQ(At(s.GetFront(), 2, 3), 0x1234);
    }
    // A rectangle past the edge fills what lies inside.
    s.FillRect(RECT{14, 6, 40, 40}, RGB(255, 255, 255));
    EXPECT_EQ(At(s.GetFront(), 15, 7), 0xFFFF);

    // Fill: the whole surface; colour 0 is pixel 0.
    s.Fill(RGB(0, 0, 255));
    EXPECT_EQ(At(s.GetFront(), 0, 0), 0x001F);
    EXPECT_EQ(At(s.GetFront(), 15, 7), 0x001F);
    s.Fill(0);
    EXPECT_EQ(At(s.GetFront(), 9, 4), 0);
}

TEST_F(SurfaceTest, ColourKeyedBlitsSkipKeyPixels) {
    CSurface src;
    Create(src, 4, 4, 0xF81F); // magenta
    Set(src.GetFront(), 1, 1, 0x07E0);
    Set(src.GetFront(), 2, 2, 0x001F);
    CSurface dst;
    Create(dst, 8, 8, 0xFFFF);

    // Without a key every pixel is copied.
    EXPECT_EQ(dst.BltFast(&src, src.GetRect(), 0, 0), 0);
    EXPECT_EQ(At(dst.GetFront(), 0, 0), 0xF81F);

    dst.Fill(RGB(255, 255, 255));
    src.SetColorKey(RGB(255, 0, 255));
    EXPECT_TRUE(src.HasColorKey());
    platform::gfx::ColorKey key;
    ASSERT_EQ(src.GetFront()->GetColorKey(DDCKEY_SRCBLT, key), DD_OK);
    EXPECT_EQ(key.low, 0xF81Fu);
    EXPECT_EQ(key.high, 0xF81Fu);
    EXPECT_EQ(dst.BltFast(&src, src.GetRect(), 2, 2), 0);
    EXPECT_EQ(At(dst.GetFront(), 2, 2), 0xFFFF); // key: destination shows through
    EXPECT_EQ(At(dst.GetFront(), 3, 3), 0x07E0);
    EXPECT_EQ(At(dst.GetFront(), 4, 4), 0x001F);

    // The stretch blit keys too: 4x4 to 8x8 doubles every pixel.
    dst.Fill(RGB(255, 255, 255));
    EXPECT_EQ(dst.Blt(&src, src.GetRect(), dst.GetRect()), 0);
    EXPECT_EQ(At(dst.GetFront(), 0, 0), 0xFFFF);
    EXPECT_EQ(At(dst.GetFront(), 2, 2), 0x07E0);
    EXPECT_EQ(At(dst.GetFront(), 3, 3), 0x07E0);
    EXPECT_EQ(At(dst.GetFront(), 4, 5), 0x001F);
    EXPECT_EQ(At(dst.GetFront(), 6, 6), 0xFFFF);
}

TEST_F(SurfaceTest, BltFastPastAnEdgeFallsBackToBlt) {
    CSurface src;
    Create(src, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(src.GetFront(), x, y, uint16_t(y * 8 + x + 1));
    CSurface dst;
    Create(dst, 10, 10, 0xFFFF);

    // The fast copy refuses a picture reaching past the right edge...
    const RECT whole = src.GetRect();
    EXPECT_EQ(dst.GetFront()->BltFast(6, 1, src.GetFront(), &whole, 0), DDERR_INVALIDRECT);
    // ...so CSurface::BltFast draws it through Blt, clipped at the edge.
    EXPECT_EQ(dst.BltFast(&src, whole, 6, 1), 0);
    EXPECT_EQ(At(dst.GetFront(), 6, 1), 1);
    EXPECT_EQ(At(dst.GetFront(), 9, 1), 4);
    EXPECT_EQ(At(dst.GetFront(), 9, 8), 7 * 8 + 4);
    EXPECT_EQ(At(dst.GetFront(), 5, 1), 0xFFFF);
    EXPECT_EQ(At(dst.GetFront(), 6, 9), 0xFFFF); // below the 8 rows

    // A source rectangle larger than the source: Blt's second try shrinks it to the source
    // (and the destination's width), keeping the destination rectangle: 8x8 stretched to 12x12.
    dst.Fill(RGB(255, 255, 255));
    const RECT tooBig{0, 0, 12, 12};
    EXPECT_EQ(dst.GetFront()->Blt(nullptr, src.GetFront(), &tooBig, 0), DDERR_INVALIDRECT);
    EXPECT_EQ(dst.BltFast(&src, tooBig, 0, 0), 0);
    EXPECT_EQ(At(dst.GetFront(), 0, 0), 1);                       // source (0, 0)
    EXPECT_EQ(At(dst.GetFront(), 9, 9), 6 * 8 + 6 + 1);           // source (6, 6)
    EXPECT_EQ(At(dst.GetFront(), 3, 0), uint16_t(2 + 1));         // source (2, 0): 1.5 wide cells
    EXPECT_EQ(At(dst.GetFront(), 9, 0), uint16_t(6 + 1));

    // The shrink also takes the destination's width: 12 columns asked of an 8-wide source
    // into a 4-wide surface become the first 4, copied 1:1.
    CSurface small;
    Create(small, 4, 4, 0);
    EXPECT_EQ(small.Blt(&src, RECT{0, 0, 12, 4}, RECT{0, 0, 4, 4}), 0);
    EXPECT_EQ(At(small.GetFront(), 3, 3), 3 * 8 + 3 + 1);
    EXPECT_EQ(At(small.GetFront(), 0, 0), 1);
}

TEST_F(SurfaceTest, ColorMatchReadsAndRestoresTheFirstPixel) {
    CSurface s;
    Create(s, 4, 4, 0x1357);
    // CLR_INVALID: the pixel as it is, unchanged.
    EXPECT_EQ(ColorMatch(s.GetFront(), CLR_INVALID), 0x1357u);
    EXPECT_EQ(At(s.GetFront(), 0, 0), 0x1357);
    // A colour: the value the surface stores for it; the pixel is put back.
    EXPECT_EQ(ColorMatch(s.GetFront(), RGB(255, 0, 255)), 0xF81Fu);
    EXPECT_EQ(ColorMatch(s.GetFront(), RGB(255, 255, 255)), 0xFFFFu);
    EXPECT_EQ(ColorMatch(s.GetFront(), RGB(0, 0, 8)), 0x0001u);
    EXPECT_EQ(At(s.GetFront(), 0, 0), 0x1357);

    // A surface without a context still reads (it cannot be set).
    platform::gfx::DisplayConfig().noDCCaps = DDSCAPS_OFFSCREENPLAIN;
    EXPECT_EQ(ColorMatch(s.GetFront(), RGB(255, 0, 255)), 0x1357u);
    EXPECT_THROW(ColorMatch(nullptr, 0), CAutoRelease<Surface>::error);
}

TEST_F(SurfaceTest, OffscreenFallsBackToSystemMemory) {
    CSurface fits;
    ASSERT_TRUE(fits.CreateOffscreen(200, 100, 0, 0));
    EXPECT_TRUE(fits.GetDesc().caps.caps & DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(fits.GetSize().cx, 200);
    EXPECT_EQ(fits.GetSize().cy, 100);
    EXPECT_EQ(fits.GetRect(), (RECT{0, 0, 200, 100}));

    DWORD total = 0, free = 0;
    m_dd->GetDD4()->GetAvailableVidMem(nullptr, &total, &free);
    EXPECT_EQ(total, 16u << 20);
    EXPECT_EQ(free, total - 200 * 100 * 2);

    // Video memory too small: refused there, created in system memory.
    platform::gfx::DisplayConfig().videoMemory = 50000;
    platform::gfx::SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.width = 200;
    d.height = 200;
    d.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    Surface* raw = nullptr;
    EXPECT_EQ(m_dd->GetDD4()->CreateSurface(d, &raw), DDERR_OUTOFVIDEOMEMORY);
    CSurface big;
    ASSERT_TRUE(big.CreateOffscreen(200, 200, 0, 0));
    EXPECT_TRUE(big.GetDesc().caps.caps & DDSCAPS_SYSTEMMEMORY);
    EXPECT_FALSE(big.GetDesc().caps.caps & DDSCAPS_VIDEOMEMORY);

    // Nonsense sizes fail without a surface.
    CSurface none;
    EXPECT_FALSE(none.CreateOffscreen(0, 10, 0, 0));
    EXPECT_TRUE(none.IsEmpty());
    // With back buffers: a flipping off-screen chain.
    CSurface chain;
    ASSERT_TRUE(chain.CreateOffscreen(32, 16, 1, 0));
    EXPECT_EQ(chain.GetBackBufferCount(), 1);
    ASSERT_NE(chain.GetBack(), nullptr);
    Set(chain.GetBack(), 0, 0, 0xAAAA);
    EXPECT_EQ(chain.Flip(), 0);
    EXPECT_EQ(At(chain.GetFront(), 0, 0), 0xAAAA);
}

TEST_F(SurfaceTest, SurfacesThatHoldNothingAcceptEveryOperation) {
    CSurface empty, full;
    Create(full, 4, 4, 0x0F0F);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.BltFast(&full, full.GetRect(), 0, 0), 0);
    EXPECT_EQ(full.BltFast(&empty, full.GetRect(), 0, 0), 0);
    EXPECT_EQ(empty.Blt(&full, full.GetRect(), full.GetRect()), 0);
    EXPECT_EQ(empty.Flip(), 0);
    empty.CopyFrontToBack(1);
    empty.Fill(RGB(1, 2, 3));
    empty.SetColorKey(0);
    EXPECT_FALSE(empty.HasColorKey());
    EXPECT_EQ(empty.FillRect(RECT{0, 0, 4, 4}, RGB(255, 255, 255)), 0u); // no format yet
    CDC* dc = empty.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetPixel(0, 0), CLR_INVALID);
    empty.ReleaseDC();
    empty.DrawText("nothing", RECT{0, 0, 50, 20}, DT_SINGLELINE, 0, nullptr);
    EXPECT_EQ(At(full.GetFront(), 3, 3), 0x0F0F);

    // Release returns a surface to nothing.
    full.SetColorKey(RGB(0, 0, 0));
    full.Release();
    EXPECT_TRUE(full.IsEmpty());
    EXPECT_EQ(full.GetSize().cx, 0);
    EXPECT_FALSE(full.HasColorKey());
}

TEST_F(SurfaceTest, DeviceContextsNestAndDrawIntoTheDrawingSurface) {
    CSurface s;
    ASSERT_TRUE(s.CreateOffscreen(20, 10, 1, 0));
    CDC* a = s.GetDC();
    CDC* b = s.GetDC();
    EXPECT_EQ(a, b);
    a->SetPixel(3, 4, RGB(255, 0, 0));
    s.ReleaseDC();
    b->SetPixel(4, 4, RGB(0, 255, 0)); // still lent out
    s.ReleaseDC();
    // The drawing surface is the back buffer.
    EXPECT_EQ(At(s.GetBack(), 3, 4), 0xF800);
    EXPECT_EQ(At(s.GetBack(), 4, 4), 0x07E0);
    EXPECT_EQ(At(s.GetFront(), 3, 4), 0);

    // A Z buffer gives no context; the surface's context then draws nowhere.
    platform::gfx::SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.width = 8;
    d.height = 8;
    d.caps.caps = DDSCAPS_ZBUFFER;
    d.pixelFormat.flags = DDPF_ZBUFFER;
    d.pixelFormat.bitCount = 16;
    Surface* z = nullptr;
    ASSERT_EQ(m_dd->GetDD4()->CreateSurface(d, &z), DD_OK);
    CDC* zdc = nullptr;
    EXPECT_NE(z->GetDC(&zdc), DD_OK);
    EXPECT_EQ(zdc, nullptr);
    z->Release();
}

TEST(SurfaceCache, ReleaseCountsUses) {
    CCacheSurface cache;
    EXPECT_EQ(GlobalPtr<CCacheSurface>::Get(), &cache);
    CSurface a, b;
    EXPECT_EQ(cache.Release(&a, 1), -1); // unknown
    cache.Add(&a, 140);
    cache.Add(&a, 140);
    cache.Add(&b, 141);
    EXPECT_EQ(cache.GetCount(&a), 2);
    EXPECT_EQ(cache.Release(&a, 1), -1); // still in use
    EXPECT_EQ(cache.GetCount(&a), 1);
    EXPECT_EQ(cache.Release(&a, 0), 140); // last use; stays when not removed
    EXPECT_EQ(cache.GetSize(), 2);
    EXPECT_EQ(cache.Find(141), &b);
    EXPECT_EQ(cache.GetCount(&b), 2);
    EXPECT_EQ(cache.Release(&b, 1), -1);
    EXPECT_EQ(cache.Release(&b, 1), 141);
    EXPECT_EQ(cache.GetSize(), 1);
    EXPECT_EQ(cache.Find(999), nullptr);
}
