// Fonts: a LOGFONT-style description (height, weight, italic, face name) matched to an
// installed face (FontMatch.h) and drawn with FreeType. Glyphs are anti-aliased; the
// device context blends them into the 5-6-5 picture.
#pragma once

#include "platform/gfx/FontMatch.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;

// A font description. Height < 0: the character height (em size) in pixels; height > 0: the
// cell height (ascent + descent); 0: the default size. 60 bytes, no padding.
struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");

// Font-dialog flags.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;

namespace platform::gfx {

constexpr size_t kLogFontBytes = 60;
// The 60-byte little-endian layout of a description, as stored in files and resources.
void LogFontToBytes(const LOGFONTA& lf, uint8_t out[kLogFontBytes]);
LOGFONTA LogFontFromBytes(const uint8_t in[kLogFontBytes]);
LOGFONTA MakeLogFont(LONG height, LONG weight, bool italic, std::string_view face);

// Text of the game's strings to code points: UTF-8 sequences where the bytes form them,
// otherwise each byte as Windows-1252.
std::vector<uint32_t> DecodeText(std::string_view text);

struct FontMetrics {
    int height = 0; // ascent + descent: one line
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

struct Glyph {
    int width = 0, height = 0; // the coverage bitmap
    int left = 0, top = 0;     // bitmap origin relative to the pen on the baseline (top up)
    int advance = 0;           // whole pixels
    std::vector<uint8_t> alpha;
};

// A realised font: one face at one size, with its glyphs cached.
class Font {
public:
    static std::shared_ptr<Font> Create(const LOGFONTA& lf, std::string& error);
    ~Font();

    const FontMetrics& Metrics() const { return m_metrics; }
    const Glyph& GetGlyph(uint32_t codepoint);
    int Advance(uint32_t codepoint) { return GetGlyph(codepoint).advance; }
    const FaceMatch& Match() const { return m_match; }
    const LOGFONTA& Description() const { return m_lf; }
    bool Underline() const { return m_lf.lfUnderline != 0; }
    bool StrikeOut() const { return m_lf.lfStrikeOut != 0; }
    int UnderlinePosition() const { return m_underlinePos; } // pixels below the baseline
    int LineThickness() const { return m_lineThickness; }
    int StrikeOutPosition() const { return m_strikePos; } // pixels above the baseline

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    LOGFONTA m_lf;
    FaceMatch m_match;
    FontMetrics m_metrics;
    int m_underlinePos = 1, m_lineThickness = 1, m_strikePos = 3;
    std::unordered_map<uint32_t, Glyph> m_glyphs;
};

} // namespace platform::gfx

// The toolkit's font object: a description and the font realised from it.
class CFont {
public:
    CFont() = default;
    virtual ~CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    BOOL CreateFontIndirect(const LOGFONTA* lf);
    int GetLogFont(LOGFONTA* out) const;
    BOOL DeleteObject();
    bool IsNull() const { return !m_font; }
    platform::gfx::Font* Face() const { return m_font.get(); }
    const std::string& LastError() const { return m_error; }

private:
    LOGFONTA m_lf;
    std::shared_ptr<platform::gfx::Font> m_font;
    std::string m_error;
};

// The font dialog. There is no interactive one: DoModal asks the handler, which tests and
// tools may install; without one the dialog is cancelled.
class CFontDialog {
public:
    explicit CFontDialog(const LOGFONTA* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS);
    int DoModal(); // IDOK or IDCANCEL
    void GetCurrentFont(LOGFONTA* out) const { *out = m_lf; }

    using Handler = std::function<bool(LOGFONTA& lf, DWORD flags)>;
    static void SetHandler(Handler handler);

    LOGFONTA m_lf;
    DWORD m_flags;
};
