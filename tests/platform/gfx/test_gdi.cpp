// Device contexts: pixels, copies, fills, focus rectangles and text with the draw-text formats.
#include "platform/gfx/Gdi.h"

#include <gtest/gtest.h>

using platform::gfx::MakeLogFont;

namespace {

// A white picture with a memory context on it.
struct Canvas {
    CBitmap bitmap;
    CDC dc;
    Canvas(int w, int h) {
        bitmap.CreateBitmap(w, h);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(RECT{0, 0, w, h}, RGB(255, 255, 255));
    }
    uint16_t At(int x, int y) const {
        auto* img = bitmap.Image();
        return img->pixels[size_t(y) * img->width + x];
    }
    // The bounding box of every pixel that is not white (empty when there is none).
    RECT Ink() const {
        auto* img = bitmap.Image();
        RECT r{img->width, img->height, 0, 0};
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                if (At(x, y) != 0xFFFF) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    int InkCount() const {
        int n = 0;
        for (uint16_t p : bitmap.Image()->pixels) n += p != 0xFFFF;
        return n;
    }
};

struct Font {
    CFont font;
    explicit Font(LONG height, const char* face = "Arial", LONG weight = FW_NORMAL) {
        LOGFONTA lf = MakeLogFont(height, weight, false, face);
        EXPECT_TRUE(font.CreateFontIndirect(&lf)) << font.LastError();
    }
};

} // namespace

TEST(Gdi, PixelsCopiesFillsAndFocusRectangles) {
    Canvas c(8, 6);
    // Colours are stored 5-6-5 and read back widened.
    EXPECT_EQ(c.dc.SetPixel(1, 1, RGB(255, 0, 255)), RGB(255, 0, 255));
    EXPECT_EQ(c.At(1, 1), 0xF81F);
    c.dc.SetPixel(2, 1, RGB(100, 150, 200));
    EXPECT_EQ(c.At(2, 1), platform::Pack565(100, 150, 200));
    EXPECT_EQ(c.dc.GetPixel(2, 1), RGB(99, 150, 206)); // 12, 37, 25 widened by replication
    EXPECT_EQ(c.dc.GetPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(c.dc.GetPixel(8, 0), CLR_INVALID);
    EXPECT_EQ(c.dc.SetPixel(0, 6, 0), CLR_INVALID);

    // A fill is clipped to the picture.
    c.dc.FillSolidRect(RECT{-3, 4, 3, 20}, RGB(0, 0, 255));
    EXPECT_EQ(c.At(0, 5), 0x001F);
    EXPECT_EQ(c.At(2, 4), 0x001F);
    EXPECT_EQ(c.At(3, 4), 0xFFFF);

    // Copy from another picture, clipped on both sides.
    Canvas src(4, 4);
    src.dc.FillSolidRect(RECT{0, 0, 4, 4}, RGB(255, 0, 0));
    src.dc.SetPixel(3, 3, RGB(0, 255, 0));
    EXPECT_TRUE(c.dc.BitBlt(6, 3, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(6, 3), 0xF800);
    EXPECT_EQ(c.At(7, 5), 0xF800);
    EXPECT_TRUE(c.dc.BitBlt(-3, -3, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(0, 0), 0x07E0); // source (3, 3)
    EXPECT_EQ(c.At(1, 0), 0xFFFF);
    EXPECT_FALSE(c.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, 0x00EE0086)); // only SRCCOPY

    // The focus rectangle inverts every other border pixel; drawing it again removes it.
    Canvas f(6, 5);
    auto before = f.bitmap.Image()->pixels;
    f.dc.DrawFocusRect(RECT{0, 0, 6, 5});
    EXPECT_EQ(f.At(0, 0), 0x0000);
    EXPECT_EQ(f.At(1, 0), 0xFFFF);
    EXPECT_EQ(f.At(2, 0), 0x0000);
    EXPECT_EQ(f.At(0, 2), 0x0000);
    EXPECT_EQ(f.At(5, 1), 0x0000);
    EXPECT_EQ(f.At(2, 2), 0xFFFF); // inside untouched
    f.dc.DrawFocusRect(RECT{0, 0, 6, 5});
    EXPECT_EQ(f.bitmap.Image()->pixels, before);
}

TEST(GdiText, CalcRectGrowsWithTheFontHeight) {
    Canvas c(400, 100);
    c.dc.SetBkMode(TRANSPARENT);
    int lastW = 0, lastH = 0;
    for (LONG h : {-10, -14, -20, -28, -40}) {
        Font f(h);
        c.dc.SelectObject(&f.font);
        RECT r{5, 7, 6, 8};
        const int height = c.dc.DrawText("Spear fishing", &r, DT_CALCRECT | DT_SINGLELINE);
        TEXTMETRIC tm;
        ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
        EXPECT_EQ(height, tm.tmHeight);
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
        EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
        EXPECT_EQ(r.right - r.left, c.dc.GetTextExtent("Spear fishing").cx);
        EXPECT_GT(r.right - r.left, lastW) << h;
        EXPECT_GT(r.bottom - r.top, lastH) << h;
        lastW = r.right - r.left;
        lastH = r.bottom - r.top;
    }
    EXPECT_EQ(c.InkCount(), 0); // measuring draws nothing
}

TEST(GdiText, AlignmentPlacesTheTextInTheRectangle) {
    Font f(-18);
    const RECT box{20, 10, 220, 70};
    auto inkFor = [&](UINT format) {
        Canvas c(240, 80);
        c.dc.SelectObject(&f.font);
        c.dc.SetBkMode(TRANSPARENT);
        RECT r = box;
        c.dc.DrawText("Hooked", &r, format);
        EXPECT_EQ(r, box); // drawing leaves the rectangle as it was
        return c.Ink();
    };
    Canvas m(10, 10);
    m.dc.SelectObject(&f.font);
    const SIZE ext = m.dc.GetTextExtent("Hooked");
    const int w = box.right - box.left, h = box.bottom - box.top;

    const RECT topLeft = inkFor(DT_SINGLELINE);
    ASSERT_FALSE(topLeft.IsEmpty());
    EXPECT_GE(topLeft.left, box.left);
    EXPECT_GE(topLeft.top, box.top);
    struct Case {
        UINT format;
        int dx, dy;
    };
    const Case cases[] = {
        {DT_SINGLELINE | DT_CENTER, (w - ext.cx) / 2, 0},
        {DT_SINGLELINE | DT_RIGHT, w - ext.cx, 0},
        {DT_SINGLELINE | DT_VCENTER, 0, (h - ext.cy) / 2},
        {DT_SINGLELINE | DT_BOTTOM, 0, h - ext.cy},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, (w - ext.cx) / 2, (h - ext.cy) / 2},
        {DT_VCENTER | DT_BOTTOM, 0, 0}, // vertical placement needs a single line
    };
    for (const Case& c : cases) {
        const RECT ink = inkFor(c.format);
        EXPECT_EQ(ink.left - topLeft.left, c.dx) << c.format;
        EXPECT_EQ(ink.top - topLeft.top, c.dy) << c.format;
        EXPECT_EQ(ink.right - ink.left, topLeft.right - topLeft.left) << c.format;
    }
    // Centred text: the ink's middle is the box's middle (to a pixel).
    const RECT centred = inkFor(DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_NEAR((centred.left + centred.right) / 2.0, (box.left + box.right) / 2.0, 1.5);

    // The result of a vertically placed line is the distance from the top to its bottom.
    Canvas c(240, 80);
    c.dc.SelectObject(&f.font);
    RECT r = box;
    EXPECT_EQ(c.dc.DrawText("Hooked", &r, DT_SINGLELINE | DT_BOTTOM), h);
    EXPECT_EQ(c.dc.DrawText("Hooked", &r, DT_SINGLELINE | DT_VCENTER), (h - ext.cy) / 2 + ext.cy);
    EXPECT_EQ(c.dc.DrawText("Hooked", &r, DT_SINGLELINE), ext.cy);
}

TEST(GdiText, WordBreakWrapsAtTheRectangleWidth) {
    Font f(16);
    Canvas c(300, 200);
    c.dc.SelectObject(&f.font);
    c.dc.SetBkMode(TRANSPARENT);
    const int oneTwo = c.dc.GetTextExtent("one two").cx;
    const int threeFour = c.dc.GetTextExtent("three four").cx;
    // Room for "one two" and for "three four", but not for "one two three".
    const RECT box{0, 0, std::max(oneTwo, threeFour) + 2, 200};
    ASSERT_GT(c.dc.GetTextExtent("one two three").cx, box.right);
    RECT r = box;
    const int height = c.dc.DrawText("one two three four", &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, 2 * 16);
    EXPECT_EQ(r.bottom, 2 * 16);
    EXPECT_EQ(r.right, std::max(oneTwo, threeFour));
    EXPECT_LE(r.right, box.right);

    // Drawn: ink on two lines, none on a third.
    r = box;
    c.dc.DrawText("one two three four", &r, DT_WORDBREAK);
    const RECT ink = c.Ink();
    EXPECT_GT(ink.bottom, 16);
    EXPECT_LE(ink.bottom, 32);
    EXPECT_LE(ink.right, box.right);

    // Without DT_WORDBREAK only line ends break; with DT_SINGLELINE not even those.
    r = box;
    EXPECT_EQ(c.dc.DrawText("one two three four", &r, DT_CALCRECT), 16);
    r = box;
    EXPECT_EQ(c.dc.DrawText("one\ntwo\r\nthree", &r, DT_CALCRECT), 3 * 16);
    r = box;
    EXPECT_EQ(c.dc.DrawText("one\ntwo", &r, DT_CALCRECT | DT_SINGLELINE), 16);
    EXPECT_EQ(r.right, c.dc.GetTextExtent("onetwo").cx);

    // A word wider than the rectangle keeps its own line and widens the measured rectangle.
    r = RECT{0, 0, 10, 0};
    EXPECT_EQ(c.dc.DrawText("hi Extraordinary", &r, DT_WORDBREAK | DT_CALCRECT), 2 * 16);
    EXPECT_EQ(r.right, c.dc.GetTextExtent("Extraordinary").cx);
}

TEST(GdiText, PrefixAmpersandsAndEllipsis) {
    Font f(16);
    Canvas c(300, 40);
    c.dc.SelectObject(&f.font);
    auto width = [&](const char* text, UINT format) {
        RECT r{0, 0, 300, 40};
        c.dc.DrawText(text, &r, format | DT_CALCRECT | DT_SINGLELINE);
        return int(r.right);
    };
    EXPECT_EQ(width("&File", 0), c.dc.GetTextExtent("File").cx);
    EXPECT_EQ(width("&File", DT_NOPREFIX), c.dc.GetTextExtent("&File").cx);
    EXPECT_EQ(width("Fish && Chips", 0), c.dc.GetTextExtent("Fish & Chips").cx);
    EXPECT_EQ(width("Fish && Chips", DT_NOPREFIX), c.dc.GetTextExtent("Fish && Chips").cx);

    // The prefixed letter is underlined: more ink below the baseline than without.
    auto inkRows = [&](const char* text, UINT format) {
        Canvas d(100, 30);
        d.dc.SelectObject(&f.font);
        d.dc.SetBkMode(TRANSPARENT);
        RECT r{0, 0, 100, 30};
        d.dc.DrawText(text, &r, format | DT_SINGLELINE);
        return d.Ink();
    };
    TEXTMETRIC tm;
    c.dc.GetTextMetrics(&tm);
    EXPECT_LE(inkRows("File", 0).bottom, tm.tmAscent + 1);
    EXPECT_GT(inkRows("&File", 0).bottom, tm.tmAscent);
    EXPECT_LE(inkRows("&File", DT_NOPREFIX).bottom, tm.tmAscent + 1);

    // A line too wide for its rectangle is cut and ends in "...".
    const int narrow = c.dc.GetTextExtent("Holder name").cx;
    RECT r{0, 0, narrow, 40};
    c.dc.DrawText("Holder name that goes on and on", &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(r.right, narrow);
    EXPECT_GT(r.right, narrow / 2);
    // Short enough: no change.
    EXPECT_EQ(width("Holder", DT_WORD_ELLIPSIS), c.dc.GetTextExtent("Holder").cx);
}

TEST(GdiText, ClippingBackgroundAndAntiAliasing) {
    Font f(-24, "Arial", FW_BOLD);
    // Clipped to the rectangle unless DT_NOCLIP.
    {
        Canvas c(200, 60);
        c.dc.SelectObject(&f.font);
        c.dc.SetBkMode(TRANSPARENT);
        RECT r{10, 10, 40, 30};
        c.dc.DrawText("Barracuda", &r, DT_SINGLELINE);
        const RECT ink = c.Ink();
        EXPECT_GE(ink.left, 10);
        EXPECT_GE(ink.top, 10);
        EXPECT_LE(ink.right, 40);
        EXPECT_LE(ink.bottom, 30);
        c.dc.DrawText("Barracuda", &r, DT_SINGLELINE | DT_NOCLIP);
        EXPECT_GT(c.Ink().right, 40);
    }
    // Opaque background fills the line's cell in the background colour; transparent does not.
    {
        Canvas c(200, 60);
        c.dc.SelectObject(&f.font);
        c.dc.SetBkColor(RGB(0, 0, 255));
        RECT r{0, 0, 200, 60};
        c.dc.DrawText("Hi", &r, DT_SINGLELINE);
        const SIZE ext = c.dc.GetTextExtent("Hi");
        EXPECT_EQ(c.At(0, 0), 0x001F);
        EXPECT_EQ(c.At(ext.cx - 1, ext.cy - 1), 0x001F);
        EXPECT_EQ(c.At(ext.cx, 0), 0xFFFF);
        EXPECT_EQ(c.At(0, ext.cy), 0xFFFF);
    }
    // Edges are blended: red text on white leaves pixels between the two.
    {
        Canvas c(200, 60);
        c.dc.SelectObject(&f.font);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(RGB(255, 0, 0));
        RECT r{0, 0, 200, 60};
        c.dc.DrawText("Grouper", &r, DT_SINGLELINE);
        int full = 0, partial = 0;
        for (uint16_t p : c.bitmap.Image()->pixels) {
            if (p == 0xF800) ++full;
            else if (p != 0xFFFF) ++partial;
        }
        EXPECT_GT(full, 0);
        EXPECT_GT(partial, 0);
    }
}

TEST(GdiText, DefaultAndUnknownFacesStillDrawText) {
    Canvas c(200, 40);
    c.dc.SetBkMode(TRANSPARENT);
    RECT r{0, 0, 200, 40};
    // A fresh context holds the default font.
    ASSERT_NE(c.dc.GetCurrentFont(), nullptr);
    ASSERT_NE(c.dc.GetCurrentFont()->Face(), nullptr);
    c.dc.DrawText("Paused", &r, DT_SINGLELINE);
    EXPECT_GT(c.InkCount(), 0);

    Font unknown(-16, "Marrowfin Imaginary Face");
    ASSERT_NE(unknown.font.Face(), nullptr);
    EXPECT_TRUE(unknown.font.Face()->Match().fallback);
    Canvas d(200, 40);
    d.dc.SelectObject(&unknown.font);
    d.dc.SetBkMode(TRANSPARENT);
    EXPECT_EQ(d.dc.SelectObject(&unknown.font), &unknown.font);
    d.dc.DrawText("Paused", &r, DT_SINGLELINE);
    EXPECT_GT(d.InkCount(), 0);

    // A memory context without a picture draws nowhere but still measures.
    CDC empty;
    empty.CreateCompatibleDC(nullptr);
    RECT m{0, 0, 1, 1};
    EXPECT_GT(empty.DrawText("Paused", &m, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(m.right, 1);
    RECT n{0, 0, 50, 50};
    empty.DrawText("Paused", &n, DT_SINGLELINE);
    empty.FillSolidRect(n, 0);
    empty.DrawFocusRect(n);
    EXPECT_EQ(empty.GetPixel(0, 0), CLR_INVALID);
}
