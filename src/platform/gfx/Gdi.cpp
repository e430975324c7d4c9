/*
 * Draws text, rectangles, single pixels and picture copies by writing 5-6-5 pixels directly into a
 * surface or a selected bitmap. Each drawing call asks GetTarget afresh where the pixels are and
 * clips to that size. Text takes the longest path: it is decoded, stripped of prefix characters,
 * split into lines and measured, and only then blended glyph by glyph. A context without a surface
 * must go through CreateCompatibleDC before it accepts a bitmap. Selected fonts and bitmaps are
 * held as plain pointers, so they must outlive their selection.
 */
#include "platform/gfx/Gdi.h"

#include "platform/fs/Files.h"
#include "platform/res/Resources.h"
#include "platform/gfx/Surface.h"

#include <algorithm>

namespace {

using platform::Image565;
using platform::Pack565;

// Loses the low bits of each channel, so converting to a pixel and back need not return the same
// colour.
uint16_t ToPixel(COLORREF c) { return Pack565(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF ToColor(uint16_t p) {
    return RGB(platform::Red565(p), platform::Green565(p), platform::Blue565(p));
}

// Halves rounding down on both sides of zero, where plain division would round -7 / 2 to -3; this
// gives -4. Centring thus behaves alike when the text is larger than its rectangle.
int FloorDiv2(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// One code point with its own underline mark, so wrapping and shortening cannot separate a mark
// from its character.
struct TChar {
    uint32_t cp;
    bool underline;
};
using Line = std::vector<TChar>;

bool IsSpace(uint32_t cp) { return cp == ' '; }

// Measures and breaks lines with one font and one set of format flags. Widths are sums of glyph
// advances, so measuring also fills the font's glyph cache.
class Layout {
public:
    Layout(platform::gfx::Font& font, UINT format) : m_font(font), m_format(format) {}

    int Width(const Line& line, size_t from, size_t to) {
        int x = 0;
        // Tab stops lie eight average characters apart, counted from the start of the line.
        // DrawText repeats this rule when it moves the pen, and the two must agree or the
        // backgrounds and alignment no longer fit the glyphs.
        const int tab = std::max(1, m_font.Metrics().aveCharWidth * 8);
        for (size_t i = from; i < to; ++i) {
            const uint32_t cp = line[i].cp;
            if (cp == '\t') {
                if (m_format & DT_EXPANDTABS) x = (x / tab + 1) * tab;
                continue;
            }
            x += m_font.Advance(cp);
        }
        return x;
    }
    int Width(const Line& line) { return Width(line, 0, line.size()); }

    // Lines broken at words so that each fits maxWidth where it can; a word wider than the
    // line stays whole on a line of its own.
    void Wrap(const Line& para, int maxWidth, std::vector<Line>& out) {
        // Each round of the inner loop adds one word with the spaces before it. With 10-pixel
        // characters and a limit of 50, "ab cd ef" accepts "ab cd" at 50, rejects the whole at 80,
        // and starts the next line at "ef". An empty paragraph still yields one empty line, so
        // blank lines keep their height.
        const size_t n = para.size();
        if (n == 0) {
            out.emplace_back();
            return;
        }
        size_t i = 0;
        while (i < n) {
            const size_t start = i;
            size_t fit = std::string::npos, j = i;
            while (j < n) {
                size_t k = j;
                while (k < n && IsSpace(para[k].cp)) ++k;
                while (k < n && !IsSpace(para[k].cp)) ++k;
                // Trailing spaces do not count towards the width.
                size_t end = k;
                while (end > start && IsSpace(para[end - 1].cp)) --end;
                // The first word is accepted without this test. That guarantees progress:
                // otherwise a word wider than the limit would leave fit unset.
                if (fit != std::string::npos && Width(para, start, end) > maxWidth) break;
                fit = k;
                j = k;
            }
            size_t end = fit;
            while (end > start && IsSpace(para[end - 1].cp)) --end;
            out.emplace_back(para.begin() + long(start), para.begin() + long(end));
            // Spaces at the break belong to neither line.
            i = fit;
            while (i < n && IsSpace(para[i].cp)) ++i;
        }
    }

    // Characters are removed from the end until the rest and three dots fit. With 10-pixel
    // characters and a limit of 60, "abcdefgh" becomes "abc...". If even the dots are too wide,
    // they alone remain and exceed the limit.
    void Ellipsis(Line& line, int maxWidth) {
        if (Width(line) <= maxWidth) return;
        Line dots{{'.', false}, {'.', false}, {'.', false}};
        const int dw = Width(dots);
        while (!line.empty() && Width(line) + dw > maxWidth) line.pop_back();
        line.insert(line.end(), dots.begin(), dots.end());
    }

private:
    platform::gfx::Font& m_font;
    UINT m_format;
};

// Mixes a colour into a pixel by coverage a, 0 to 255. The two ends are handled apart, so
// uncovered pixels keep their exact value and full coverage skips the arithmetic.
void Blend(uint16_t& d, int r, int g, int b, int a) {
    if (a <= 0) return;
    if (a >= 255) {
        d = Pack565(r, g, b);
        return;
    }
    // The old pixel is widened to 8 bits a channel, moved a/255 of the way to the new colour, and
    // packed again: from 0 towards 255 at coverage 128 gives 128.
    const int dr = platform::Red565(d), dg = platform::Green565(d), db = platform::Blue565(d);
    d = Pack565(dr + (r - dr) * a / 255, dg + (g - dg) * a / 255, db + (b - db) * a / 255);
}

} // namespace

// ---- CBitmap ----

BOOL CBitmap::LoadBitmap(UINT id) {
    // The old picture is dropped first, so after a failed load the bitmap is empty and does not
    // show stale content.
    m_image.reset();
    const std::string name = platform::res::Resources().BitmapFile(int(id));
    if (name.empty()) {
        m_error = "no bitmap resource " + std::to_string(id);
        return 0;
    }
    return LoadFromFile(platform::fs::HostPath(name));
}

BOOL CBitmap::LoadFromFile(const std::string& hostPath) {
    m_image.reset();
    // Decoding goes into a new picture that is adopted only on success; a partly read one is never
    // visible.
    auto img = std::make_shared<Image565>();
    if (!platform::bmp::ReadFile(hostPath, *img, m_error)) return 0;
    m_image = std::move(img);
    m_error.clear();
    return 1;
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    m_image.reset();
    if (width <= 0 || height <= 0 || width > platform::bmp::kMaxDimension ||
        height > platform::bmp::kMaxDimension)
        return 0;
    auto img = std::make_shared<Image565>();
    img->width = width;
    img->height = height;
    // A new bitmap starts out black.
    img->pixels.assign(size_t(width) * height, 0);
    m_image = std::move(img);
    return 1;
}

BOOL CBitmap::DeleteObject() {
    if (!m_image) return 0;
    m_image.reset();
    return 1;
}

int CBitmap::GetBitmap(BITMAP* out) const {
    if (!m_image || !out) return 0;
    out->bmType = 0;
    out->bmWidth = m_image->width;
    out->bmHeight = m_image->height;
    out->bmWidthBytes = m_image->width * 2;
    out->bmPlanes = 1;
    out->bmBitsPixel = 16;
    // Points into the bitmap's own pixels, and is valid only until the picture is replaced or
    // deleted.
    out->bmBits = m_image->pixels.data();
    return int(sizeof(BITMAP));
}

// ---- CDC ----

CDC::CDC(platform::gfx::Surface* surface) : m_surface(surface) {
    // The context holds a reference to the surface for its whole life; the destructor gives it
    // back.
    if (m_surface) m_surface->AddRef();
}

CDC::~CDC() {
    if (m_surface) m_surface->Release();
}

BOOL CDC::CreateCompatibleDC(CDC*) {
    // A context that draws on a surface cannot become a memory context.
    if (m_surface) return 0;
    m_memory = true;
    m_bitmap = nullptr;
    return 1;
}

BOOL CDC::DeleteDC() {
    m_bitmap = nullptr;
    m_memory = false;
    return 1;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* prev = GetCurrentFont();
    // Null is allowed and returns the context to the default font. The previous font is returned
    // so that callers can select it again.
    m_font = font;
    return prev;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Null here can mean either a refusal or that no bitmap was selected before.
    if (!m_memory) return nullptr;
    CBitmap* prev = m_bitmap;
    m_bitmap = bitmap;
    return prev;
}

CFont* CDC::GetCurrentFont() const { return m_font ? m_font : platform::gfx::DefaultFont(); }

COLORREF CDC::SetTextColor(COLORREF c) {
    // After the swap the parameter holds the old colour, which is the result.
    std::swap(m_textColor, c);
    return c;
}

COLORREF CDC::SetBkColor(COLORREF c) {
    std::swap(m_bkColor, c);
    return c;
}

int CDC::SetBkMode(int mode) {
    // An unknown mode changes nothing and gives 0.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    std::swap(m_bkMode, mode);
    return mode;
}

// Finds the pixels to draw on: the surface if there is one, else the selected bitmap's picture.
// The pitch counts pixels, not bytes. The pointer is borrowed, so it is fetched for each operation
// and not stored.
CDC::Target CDC::GetTarget() const {
    Target t;
    if (m_surface) {
        t.pixels = m_surface->Pixels();
        t.width = m_surface->Width();
        t.height = m_surface->Height();
        t.pitch = m_surface->PitchPixels();
    } else if (m_bitmap && m_bitmap->Image()) {
        Image565* img = m_bitmap->Image();
        t.pixels = img->pixels.data();
        t.width = img->width;
        t.height = img->height;
        t.pitch = img->width;
    }
    // A target without pixels has zero size, so the bounds checks in GetPixel, SetPixel and
    // FillSolidRect also cover the null pointer.
    if (!t.pixels) t.width = t.height = 0;
    return t;
}

int CDC::Width() const { return GetTarget().width; }
int CDC::Height() const { return GetTarget().height; }

// A selected font that was never realised or was deleted is replaced by the default face. Null
// means that one could not be made either.
platform::gfx::Font* CDC::Face() const {
    CFont* f = GetCurrentFont();
    if (f && f->Face()) return f->Face();
    CFont* d = platform::gfx::DefaultFont();
    return d ? d->Face() : nullptr;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    platform::gfx::Font* font = Face();
    if (!font || !tm) return 0;
    const auto& m = font->Metrics();
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    // Weight 0 means unspecified and is reported as normal, 400.
    tm->tmWeight = font->Description().lfWeight ? font->Description().lfWeight : FW_NORMAL;
    tm->tmItalic = font->Description().lfItalic;
    return 1;
}

SIZE CDC::GetTextExtent(std::string_view text) const {
    SIZE s;
    platform::gfx::Font* font = Face();
    if (!font) return s;
    // Adds up every code point as it stands: no prefix, tab or line-break handling, so the width
    // can differ from what DrawText measures for the same text.
    for (uint32_t cp : platform::gfx::DecodeText(text)) s.cx += font->Advance(cp);
    s.cy = font->Metrics().height;
    return s;
}

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format) {
    if (!text) return 0;
    // A negative count means the text ends at its zero byte.
    std::string_view sv = count < 0 ? std::string_view(text) : std::string_view(text, size_t(count));
    return DrawText(sv, rect, format);
}

int CDC::DrawText(std::string_view text, RECT* rect, UINT format) {
    platform::gfx::Font* font = Face();
    if (!font || !rect) return 0;
    const auto& fm = font->Metrics();

    // Prefix characters: "&x" underlines x, "&&" is one "&".
    Line chars;
    {
        const auto cps = platform::gfx::DecodeText(text);
        bool underlineNext = false;
        for (size_t i = 0; i < cps.size(); ++i) {
            uint32_t cp = cps[i];
            if (!(format & DT_NOPREFIX) && cp == '&') {
                if (i + 1 < cps.size() && cps[i + 1] == '&') {
                    chars.push_back({'&', underlineNext});
                    underlineNext = false;
                    ++i;
                } else {
                    // The mark waits for the next character and the "&" itself is not drawn, so
                    // one at the very end of the text disappears.
                    underlineNext = true;
                }
                continue;
            }
            chars.push_back({cp, underlineNext});
            underlineNext = false;
        }
    }

    Layout layout(*font, format);
    const int rectWidth = rect->right - rect->left;
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        // Single-line text drops its line breaks, joining the parts without a space.
        Line one;
        for (const TChar& c : chars)
            if (c.cp != '\r' && c.cp != '\n') one.push_back(c);
        lines.push_back(std::move(one));
    } else {
        Line para;
        // Ends a paragraph: wrapped into one or more lines, or added as it is.
        auto flush = [&] {
            if (format & DT_WORDBREAK)
                layout.Wrap(para, rectWidth, lines);
            else
                lines.push_back(para);
            para.clear();
        };
        for (size_t i = 0; i < chars.size(); ++i) {
            const uint32_t cp = chars[i].cp;
            if (cp == '\r' || cp == '\n') {
                // A CR LF pair counts as one break, so "a\r\nb" gives two lines and not three.
                if (cp == '\r' && i + 1 < chars.size() && chars[i + 1].cp == '\n') ++i;
                flush();
                continue;
            }
            para.push_back(chars[i]);
        }
        // The last paragraph has no break after it. Empty text therefore still makes one line, and
        // a break at the end adds an empty one.
        flush();
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& l : lines) layout.Ellipsis(l, rectWidth);

    const int lineHeight = fm.height + ((format & DT_EXTERNALLEADING) ? fm.externalLeading : 0);
    const int textHeight = lineHeight * int(lines.size());
    std::vector<int> widths;
    int maxWidth = 0;
    for (const Line& l : lines) {
        widths.push_back(layout.Width(l));
        maxWidth = std::max(maxWidth, widths.back());
    }

    // Measuring stops before the target is fetched, so it works with no pixels at all. Only the
    // right and bottom edges change.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int y = rect->top;
    const bool single = format & DT_SINGLELINE;
    if (single && (format & DT_VCENTER))
        y = rect->top + FloorDiv2(rect->bottom - rect->top - lineHeight);
    else if (single && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;

    const Target t = GetTarget();
    RECT clip{0, 0, t.width, t.height};
    // Without clipping to the rectangle the target's own bounds still apply, which keeps every
    // write inside the picture.
    if (!(format & DT_NOCLIP)) {
        clip.left = std::max(clip.left, rect->left);
        clip.top = std::max(clip.top, rect->top);
        clip.right = std::min(clip.right, rect->right);
        clip.bottom = std::min(clip.bottom, rect->bottom);
    }
    const int tr = GetRValue(m_textColor), tg = GetGValue(m_textColor), tb = GetBValue(m_textColor);
    // Fills a box after cutting it to the clip area; a box wholly outside leaves empty loops.
    auto fillSpan = [&](int x0, int y0, int x1, int y1, uint16_t v) {
        x0 = std::max(x0, int(clip.left));
        y0 = std::max(y0, int(clip.top));
        x1 = std::min(x1, int(clip.right));
        y1 = std::min(y1, int(clip.bottom));
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) t.pixels[size_t(yy) * t.pitch + xx] = v;
    };
    const uint16_t textPixel = ToPixel(m_textColor);
    const int tab = std::max(1, fm.aveCharWidth * 8);

    for (size_t li = 0; li < lines.size() && t.pixels; ++li, y += lineHeight) {
        const Line& line = lines[li];
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + FloorDiv2(rectWidth - widths[li]);
        else if (format & DT_RIGHT)
            x = rect->right - widths[li];
        // The background goes down first, because the glyphs blend with what lies beneath them.
        if (m_bkMode == OPAQUE) fillSpan(x, y, x + widths[li], y + lineHeight, ToPixel(m_bkColor));
        const int baseline = y + fm.ascent;
        int pen = 0;
        for (const TChar& c : line) {
            if (c.cp == '\t') {
                if (format & DT_EXPANDTABS) pen = (pen / tab + 1) * tab;
                continue;
            }
            const platform::gfx::Glyph& g = font->GetGlyph(c.cp);
            // The bitmap's top is measured upwards from the baseline while rows count downwards,
            // hence the subtraction. A baseline of 20 and a top of 12 put the first row at 8.
            const int gx = x + pen + g.left, gy = baseline - g.top;
            for (int row = 0; row < g.height; ++row) {
                const int py = gy + row;
                if (py < clip.top || py >= clip.bottom) continue;
                uint16_t* dst = t.pixels + size_t(py) * t.pitch;
                const uint8_t* a = &g.alpha[size_t(row) * g.width];
                for (int col = 0; col < g.width; ++col) {
                    const int px = gx + col;
                    if (px < clip.left || px >= clip.right) continue;
                    Blend(dst[px], tr, tg, tb, a[col]);
                }
            }
            // The line of a prefix character spans just its own advance; an underlined font draws
            // one across the whole line further down.
            if (c.underline) {
                const int uy = baseline + font->UnderlinePosition();
                fillSpan(x + pen, uy, x + pen + g.advance, uy + font->LineThickness(), textPixel);
            }
            pen += g.advance;
        }
        if (font->Underline()) {
            const int uy = baseline + font->UnderlinePosition();
            fillSpan(x, uy, x + widths[li], uy + font->LineThickness(), textPixel);
        }
        if (font->StrikeOut()) {
            const int sy = baseline - font->StrikeOutPosition();
            fillSpan(x, sy, x + widths[li], sy + font->LineThickness(), textPixel);
        }
    }
    // The loop has moved y past the drawn line, so this is the distance from the rectangle's top
    // to the line's bottom. A 16-pixel line centred in 20 pixels starts at 2 and gives 18.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top;
    return textHeight;
}

COLORREF CDC::GetPixel(int x, int y) const {
    const Target t = GetTarget();
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
    return ToColor(t.pixels[size_t(y) * t.pitch + x]);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
    const Target t = GetTarget();
    if (x < 0 || y < 0 || x >= t.width || y >= t.height || c == CLR_INVALID) return CLR_INVALID;
    uint16_t& p = t.pixels[size_t(y) * t.pitch + x];
    p = ToPixel(c);
    // Returns the colour actually stored: RGB(100, 100, 100) comes back as (99, 101, 99).
    return ToColor(p);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    if (rop != SRCCOPY || !src) return 0;
    const Target d = GetTarget(), s = src->GetTarget();
    if (!d.pixels || !s.pixels) return 0;
    // Clip against both pictures, moving the source with the destination.
    if (x < 0) {
        // Cutting the left edge moves the source by the same amount: x = -3 with width 10 becomes
        // x = 0, source 3 further right, width 7.
        srcX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        srcY -= y;
        height += y;
        y = 0;
    }
    if (srcX < 0) {
        x -= srcX;
        width += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        y -= srcY;
        height += srcY;
        srcY = 0;
    }
    width = std::min({width, d.width - x, s.width - srcX});
    height = std::min({height, d.height - y, s.height - srcY});
    // Nothing left to copy counts as success.
    if (width <= 0 || height <= 0) return 1;
    std::vector<uint16_t> copy;
    const uint16_t* sp = s.pixels;
    int spitch = s.pitch;
    // Source and destination may overlap, and a direct copy could read pixels it had already
    // overwritten. The copy holds only the clipped part, so its source position restarts at 0.
    if (s.pixels == d.pixels) { // the same picture: read before writing
        copy.resize(size_t(width) * height);
        for (int r = 0; r < height; ++r)
            std::copy_n(s.pixels + size_t(srcY + r) * s.pitch + srcX, width, &copy[size_t(r) * width]);
        sp = copy.data();
        spitch = width;
        srcX = srcY = 0;
    }
    for (int r = 0; r < height; ++r)
        std::copy_n(sp + size_t(srcY + r) * spitch + srcX, width, d.pixels + size_t(y + r) * d.pitch + x);
    return 1;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF c) {
    const Target t = GetTarget();
    const int x0 = std::max(0, int(rect.left)), y0 = std::max(0, int(rect.top));
    const int x1 = std::min(t.width, int(rect.right)), y1 = std::min(t.height, int(rect.bottom));
    const uint16_t v = ToPixel(c);
    // The clamp to 0 covers rectangles that lie wholly beside the target.
    for (int y = y0; y < y1; ++y) std::fill_n(t.pixels + size_t(y) * t.pitch + x0, std::max(0, x1 - x0), v);
    m_bkColor = c; // as the toolkit's FillSolidRect leaves it
}

// Inverts every second pixel of the border, so drawing the same rectangle again restores the
// picture. That holds only if each pixel is inverted once per call.
void CDC::DrawFocusRect(const RECT& rect) {
    const Target t = GetTarget();
    if (rect.IsEmpty() || !t.pixels) return;
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
        // The pattern follows target coordinates, not the rectangle's corner.
        if ((x + y) & 1) return;
        t.pixels[size_t(y) * t.pitch + x] ^= 0xFFFF;
    };
    const int l = rect.left, r = rect.right - 1, tp = rect.top, b = rect.bottom - 1;
    for (int x = l; x <= r; ++x) {
        invert(x, tp);
        // In a rectangle one pixel high both edges are the same row, and a second pass would undo
        // the first.
        if (b != tp) invert(x, b);
    }
    // The corners already belong to the horizontal edges, so the sides leave them out.
    for (int y = tp + 1; y < b; ++y) {
        invert(l, y);
        if (r != l) invert(r, y);
    }
}

namespace platform::gfx {

CFont* DefaultFont() {
    // The window system's font: a bold sans face with a 16-pixel cell.
    static CFont* font = [] {
        // Made on first use and kept for the rest of the process. If no face can be realised the
        // object still exists, but its Face() is null, which CDC::Face passes on.
        auto* f = new CFont();
        LOGFONTA lf = MakeLogFont(16, FW_BOLD, false, "System");
        f->CreateFontIndirect(&lf);
        return f;
    }();
    return font;
}

} // namespace platform::gfx
