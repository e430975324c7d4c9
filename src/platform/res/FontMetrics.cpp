/*
 * Turns a face name into a font file through gfx::MatchFace, then opens that file with FreeType to
 * measure it at a pixel size. Each measurement sets up and tears down its own FreeType library, so
 * no state is shared between calls.
 */
#include "platform/res/FontMetrics.h"

#include "platform/gfx/FontMatch.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace platform::res {

int PointsToPixels(int points) {
    int64_t v = int64_t(points) * 96;
    // Adding half the divisor with the sign of v rounds to nearest, as division truncates towards
    // zero: 10 points give (960 + 36) / 72 = 13.
    return static_cast<int>(v >= 0 ? (v + 36) / 72 : (v - 36) / 72);
}

bool FindFontFile(const std::string& face, int weight, bool italic, FontFile& out) {
    gfx::FaceMatch match;
    std::string error;
    if (!gfx::MatchFace(face, weight, italic, match, error)) return false;
    out.path = match.file;
    out.index = match.index;
    out.family = match.family;
    return true;
}

bool MeasureFont(const std::string& face, int emPixels, int weight, bool italic, FontMetrics& out) {
    if (emPixels <= 0) return false;
    FontFile file;
    if (!FindFontFile(face, weight, italic, file)) return false;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face ftFace = nullptr;
    bool ok = FT_New_Face(lib, file.path.c_str(), file.index, &ftFace) == 0 &&
              FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(emPixels)) == 0;
    if (ok) {
        long total = 0;
        for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; *c && ok; ++c) {
            ok = FT_Load_Char(ftFace, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT) == 0;
            // Advances are in 1/64 pixel; adding 32 before the shift rounds each glyph by itself.
            if (ok) total += (ftFace->glyph->advance.x + 32) >> 6;
        }
        if (ok) {
            const FT_Size_Metrics& m = ftFace->size->metrics;
            out.averageCharWidth = static_cast<int>((total + 26) / 52);
            out.ascent = static_cast<int>((m.ascender + 32) >> 6);
            // FreeType's descender is negative below the baseline, hence the sign change.
            out.descent = static_cast<int>((-m.descender + 32) >> 6);
            out.height = out.ascent + out.descent;
            out.family = file.family;
            out.file = file.path;
            ok = out.averageCharWidth > 0 && out.height > 0;
        }
    }
    // The face goes before the library that owns it; it is still null if opening failed.
    if (ftFace) FT_Done_Face(ftFace);
    FT_Done_FreeType(lib);
    return ok;
}

} // namespace platform::res
