#include "platform/res/FontMetrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cctype>
#include <cstdlib>
#include <cstdint>

namespace platform::res {

namespace {

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The free face whose metrics match a classic one, or empty.
const char* MetricAlias(const std::string& face) {
    static const struct {
        const char* classic;
        const char* free;
    } kAliases[] = {
        {"ms sans serif", "Liberation Sans"},    {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},     {"ms shell dlg 2", "Liberation Sans"},
        {"system", "Liberation Sans"},           {"tahoma", "Liberation Sans"},
        {"arial", "Liberation Sans"},            {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"ms serif", "Liberation Serif"},
        {"times", "Liberation Serif"},           {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},          {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
    };
    std::string key = Lower(face);
    for (auto& a : kAliases)
        if (key == a.classic) return a.free;
    return "";
}

} // namespace

bool FontconfigReady() {
    // Once per process; closed again at exit, which also frees what its set-up keeps.
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

int PointsToPixels(int points) {
    int64_t v = int64_t(points) * 96;
    return static_cast<int>(v >= 0 ? (v + 36) / 72 : (v - 36) / 72);
}

bool FindFontFile(const std::string& face, int weight, bool italic, FontFile& out) {
    if (!FontconfigReady()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!face.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    // The named face first, so an installed original wins; then its metric twin.
    const char* alias = MetricAlias(face);
    if (*alias) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        out.index = index;
        out.family = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family
                         ? reinterpret_cast<const char*>(family)
                         : "";
    }
    FcPatternDestroy(match);
    return ok;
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
            if (ok) total += (ftFace->glyph->advance.x + 32) >> 6;
        }
        if (ok) {
            const FT_Size_Metrics& m = ftFace->size->metrics;
            out.averageCharWidth = static_cast<int>((total + 26) / 52);
            out.ascent = static_cast<int>((m.ascender + 32) >> 6);
            out.descent = static_cast<int>((-m.descender + 32) >> 6);
            out.height = out.ascent + out.descent;
            out.family = file.family;
            ok = out.averageCharWidth > 0 && out.height > 0;
        }
    }
    if (ftFace) FT_Done_Face(ftFace);
    FT_Done_FreeType(lib);
    return ok;
}

} // namespace platform::res
