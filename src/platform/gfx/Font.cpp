/*
 * Turns a font description into a FreeType face at one pixel size and hands out its glyphs as
 * 8-bit coverage bitmaps. Creation matches the face name to a file, opens it, decides which styles
 * must be imitated, sets the size and derives the line metrics from it. Glyphs are rendered on
 * first request and then kept in the font. Strings become code points in a separate step, so a
 * caller decodes its text first and then asks for glyphs by code point. The toolkit objects at the
 * end wrap this: one holds a description with its realised font, the other passes a description
 * through an installable handler.
 */
#include "platform/gfx/Font.h"

#include "platform/window/Window.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gfx {
namespace {

// One FreeType instance serves all fonts, opened on the first call. A failure is remembered as
// null, so later calls do not try again.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Windows-1252 bytes 0x80..0x9F.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Five 32-bit values fill bytes 0 to 19, eight single bytes 20 to 27, and the face name 28 to 59;
// LogFontFromBytes must use the same offsets. Negative heights survive the trip: -12 is stored as
// F4 FF FF FF and read back as -12.
void LogFontToBytes(const LOGFONTA& lf, uint8_t out[kLogFontBytes]) {
    Put32(out + 0, uint32_t(lf.lfHeight));
    Put32(out + 4, uint32_t(lf.lfWidth));
    Put32(out + 8, uint32_t(lf.lfEscapement));
    Put32(out + 12, uint32_t(lf.lfOrientation));
    Put32(out + 16, uint32_t(lf.lfWeight));
    out[20] = lf.lfItalic;
    out[21] = lf.lfUnderline;
    out[22] = lf.lfStrikeOut;
    out[23] = lf.lfCharSet;
    out[24] = lf.lfOutPrecision;
    out[25] = lf.lfClipPrecision;
    out[26] = lf.lfQuality;
    out[27] = lf.lfPitchAndFamily;
    std::memcpy(out + 28, lf.lfFaceName, LF_FACESIZE);
}

LOGFONTA LogFontFromBytes(const uint8_t in[kLogFontBytes]) {
    LOGFONTA lf;
    lf.lfHeight = LONG(Get32(in + 0));
    lf.lfWidth = LONG(Get32(in + 4));
    lf.lfEscapement = LONG(Get32(in + 8));
    lf.lfOrientation = LONG(Get32(in + 12));
    lf.lfWeight = LONG(Get32(in + 16));
    lf.lfItalic = in[20];
    lf.lfUnderline = in[21];
    lf.lfStrikeOut = in[22];
    lf.lfCharSet = in[23];
    lf.lfOutPrecision = in[24];
    lf.lfClipPrecision = in[25];
    lf.lfQuality = in[26];
    lf.lfPitchAndFamily = in[27];
    // All 32 bytes are taken, so a full-length name arrives without a terminating zero.
    // Font::Create allows for that.
    std::memcpy(lf.lfFaceName, in + 28, LF_FACESIZE);
    return lf;
}

LOGFONTA MakeLogFont(LONG height, LONG weight, bool italic, std::string_view face) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // At most 31 bytes are copied, which leaves the last zero of the initialised array as
    // terminator.
    std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
    return lf;
}

// UTF-8 is tried at each position and a single byte is the fallback, so malformed text still
// decodes. E2 82 AC builds up 0x2, 0x82, 0x20AC; a lone 80 reaches the same 0x20AC through the
// table.
std::vector<uint32_t> DecodeText(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence (no overlong forms, no surrogates).
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // F5 to FF passed the three-byte test above but cannot start a sequence.
        if (c > 0xF4) len = 0;
        uint32_t cp = 0;
        bool ok = len > 0 && i + len <= n;
        if (ok) {
            // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three,
            // 0x07 for four.
            cp = c & (0x7F >> len);
            for (int k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                       (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
        }
        if (ok) {
            out.push_back(cp);
            i += len;
        } else {
            // Only this one byte is consumed, so the bytes after it get their own chance to start
            // a sequence. From A0 up, Windows-1252 values equal the code points.
            out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
            ++i;
        }
    }
    return out;
}

// ---- Font ----

struct Font::Impl {
    // Owned by this struct and closed in its destructor, also when Create gives up halfway.
    FT_Face face = nullptr;
    bool emboldenSynth = false;
    bool obliqueSynth = false;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

// Defined here because the unique_ptr can only delete Impl where its definition is known.
Font::~Font() = default;

std::shared_ptr<Font> Font::Create(const LOGFONTA& lf, std::string& error) {
    FT_Library lib = Library();
    if (!lib) {
        error = "FreeType could not be initialised";
        return nullptr;
    }
    // One byte longer than the field, so a name that fills all 32 bytes is still terminated.
    char faceName[LF_FACESIZE + 1] = {};
    std::memcpy(faceName, lf.lfFaceName, LF_FACESIZE);
    const bool wantBold = lf.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = lf.lfItalic != 0;

    std::shared_ptr<Font> font(new Font());
    font->m_lf = lf;
    if (!MatchFace(faceName, lf.lfWeight, wantItalic, font->m_match, error)) return nullptr;
    font->m_impl = std::make_unique<Impl>();
    Impl& im = *font->m_impl;
    if (FT_New_Face(lib, font->m_match.file.c_str(), font->m_match.index, &im.face) != 0) {
        im.face = nullptr;
        error = "cannot open font file " + font->m_match.file;
        return nullptr;
    }
    FT_Face f = im.face;
    // Bitmap-only faces have no em size, and the scaling below divides by it.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
        error = "font face is not scalable: " + font->m_match.file;
        return nullptr;
    }
    // A style is imitated only when it was asked for and the matched file lacks it; a bold file is
    // not emboldened again.
    im.emboldenSynth = wantBold && !font->m_match.bold;
    im.obliqueSynth = wantItalic && !font->m_match.italic;

    // The face's cell: the ascent and descent the window system measures with.
    const double upem = f->units_per_EM;
    // FreeType gives the descender as a negative number, hence the sign change. These values stand
    // in when the OS/2 table is absent or its two cell fields are both zero.
    double winAscent = f->ascender, winDescent = -f->descender;
    double avgWidth = 0, lineGap = 0, hheaCell = f->ascender - f->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        avgWidth = os2->xAvgCharWidth;
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA)))
        lineGap = hhea->Line_Gap;
    const double cell = std::max(1.0, winAscent + winDescent);

    // Height < 0: character height; > 0: cell height; 0: a 16-pixel cell.
    const LONG cellHeight = lf.lfHeight > 0 ? lf.lfHeight : lf.lfHeight == 0 ? 16 : 0;
    // A cell height is converted to an em size: with 1000 units per em and a cell of 1250 units,
    // height 20 gives 20 * 1000 / 1250 = 16, the same size as height -16.
    double ppem = cellHeight ? cellHeight * upem / cell : -double(lf.lfHeight);
    ppem = std::clamp(ppem, 1.0, 1000.0);
    double xppem = ppem;
    // A positive width asks for an average character width and stretches only the horizontal size.
    if (lf.lfWidth > 0 && avgWidth > 0) xppem = std::clamp(lf.lfWidth * upem / avgWidth, 1.0, 1000.0);
    // Sizes are in 64ths of a point, and at 72 dpi a point is one pixel.
    if (FT_Set_Char_Size(f, FT_F26Dot6(std::lround(xppem * 64)), FT_F26Dot6(std::lround(ppem * 64)),
                         72, 72) != 0) {
        error = "cannot size font " + font->m_match.file;
        return nullptr;
    }

    FontMetrics& m = font->m_metrics;
    const double scale = ppem / upem;
    if (cellHeight) {
        m.ascent = int(std::lround(winAscent * cellHeight / cell));
        // The descent takes the remainder, so rounding cannot make the line higher or lower than
        // the cell requested.
        m.descent = int(cellHeight) - m.ascent;
    } else {
        m.ascent = int(std::lround(winAscent * scale));
        m.descent = int(std::lround(winDescent * scale));
    }
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - int(std::lround(ppem)));
    // The window cell may already contain part of the line gap. A gap of 150 units and a cell 50
    // units larger than ascender minus descender leave 100 units to scale.
    m.externalLeading = std::max(0, int(std::lround((lineGap - (cell - hheaCell)) * scale)));
    const double xscale = xppem / upem;
    m.aveCharWidth = avgWidth > 0 ? int(std::lround(avgWidth * xscale)) : 0;
    // This loads a glyph into the cache, so it must come after the size is set.
    if (m.aveCharWidth <= 0) m.aveCharWidth = std::max(1, font->Advance('x'));
    m.maxCharWidth = std::max(1, int(std::lround(f->max_advance_width * xscale)));

    if (f->underline_thickness > 0) {
        font->m_lineThickness = std::max(1, int(std::lround(f->underline_thickness * scale)));
        font->m_underlinePos = std::max(1, int(std::lround(-f->underline_position * scale)));
    }
    font->m_strikePos = std::max(1, m.ascent / 3);
    return font;
}

// The first request renders the glyph and later ones return the cached copy. References stay valid
// as the map grows. A glyph that fails to load is cached too, empty and with advance 0, so it is
// not retried.
const Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = m_glyphs.find(cp);
    if (it != m_glyphs.end()) return it->second;
    Glyph g;
    FT_Face f = m_impl->face;
    if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = f->glyph;
        // Both imitations reshape the outline, so they must precede rendering; loading without
        // embedded bitmaps ensures an outline from a scalable face.
        if (m_impl->obliqueSynth) FT_GlyphSlot_Oblique(slot);
        if (m_impl->emboldenSynth) FT_GlyphSlot_Embolden(slot);
        // Rounds 26.6 fixed point to whole pixels: 480 (7.5 pixels) gives 8. It is read after
        // emboldening, which can widen the advance.
        g.advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.alpha.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                // With a negative pitch the rows are taken from the end of the buffer backwards,
                // so alpha is top-down either way.
                const unsigned char* row = bm.pitch >= 0
                                               ? bm.buffer + size_t(y) * bm.pitch
                                               : bm.buffer + size_t(g.height - 1 - y) * size_t(-bm.pitch);
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    std::memcpy(&g.alpha[size_t(y) * g.width], row, size_t(g.width));
                } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    for (int x = 0; x < g.width; ++x)
                        g.alpha[size_t(y) * g.width + x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                }
            }
        }
    }
    return m_glyphs.emplace(cp, std::move(g)).first->second;
}

} // namespace platform::gfx

// ---- toolkit font objects ----

BOOL CFont::CreateFontIndirect(const LOGFONTA* lf) {
    if (!lf) return 0;
    // The description is kept even when no font can be realised; the result and IsNull tell the
    // difference.
    m_lf = *lf;
    m_font = platform::gfx::Font::Create(*lf, m_error);
    return m_font ? 1 : 0;
}

int CFont::GetLogFont(LOGFONTA* out) const {
    // Without a realised font the caller's structure is left untouched, even if a description is
    // stored.
    if (!m_font || !out) return 0;
    *out = m_lf;
    return int(sizeof(LOGFONTA));
}

BOOL CFont::DeleteObject() {
    if (!m_font) return 0;
    m_font.reset();
    return 1;
}

namespace {
CFontDialog::Handler& DialogHandler() {
    static CFontDialog::Handler h;
    return h;
}
} // namespace

CFontDialog::CFontDialog(const LOGFONTA* initial, DWORD flags) : m_flags(flags) {
    if (initial) {
        m_lf = *initial;
        m_flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

int CFontDialog::DoModal() {
    auto& h = DialogHandler();
    if (!h) return IDCANCEL;
    // The handler edits a copy, so its changes are dropped when it returns false.
    LOGFONTA lf = m_lf;
    if (!h(lf, m_flags)) return IDCANCEL;
    m_lf = lf;
    return IDOK;
}

void CFontDialog::SetHandler(Handler handler) { DialogHandler() = std::move(handler); }
