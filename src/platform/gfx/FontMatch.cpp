#include "platform/gfx/FontMatch.h"

#include "platform/Text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::gfx {
namespace {

// The free face whose metrics match a classic one, or null.
const char* MetricTwin(std::string_view face) {
    static const struct {
        const char* classic;
        const char* twin;
    } kTwins[] = {
        {"ms sans serif", "Liberation Sans"},    {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},     {"ms shell dlg 2", "Liberation Sans"},
        {"system", "Liberation Sans"},           {"tahoma", "Liberation Sans"},
        {"arial", "Liberation Sans"},            {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"ms serif", "Liberation Serif"},
        {"times", "Liberation Serif"},           {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},          {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
    };
    for (auto& t : kTwins)
        if (EqualsNoCase(face, t.classic)) return t.twin;
    return nullptr;
}

// One candidate face: the file fontconfig picked for a family, weight and slant.
struct Candidate {
    FcPattern* pattern = nullptr; // the substituted request
    FcPattern* match = nullptr;
    Candidate() = default;
    Candidate(const Candidate&) = delete;
    Candidate& operator=(const Candidate&) = delete;
    ~Candidate() {
        if (pattern) FcPatternDestroy(pattern);
        if (match) FcPatternDestroy(match);
    }
};

bool Query(const char* family, int weight, bool italic, Candidate& c) {
    c.pattern = FcPatternCreate();
    if (!c.pattern) return false;
    if (family && *family) FcPatternAddString(c.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(c.pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? std::min(weight, 1000) : 400));
    FcPatternAddInteger(c.pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(c.pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, c.pattern, FcMatchPattern);
    FcDefaultSubstitute(c.pattern);
    FcResult result = FcResultNoMatch;
    c.match = FcFontMatch(nullptr, c.pattern, &result);
    return c.match != nullptr;
}

std::vector<std::string> Families(FcPattern* p) {
    std::vector<std::string> out;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        out.emplace_back(reinterpret_cast<const char*>(s));
    return out;
}

// The families the request names or that fontconfig binds firmly to it (the name itself and
// its metric-compatible aliases), as opposed to the defaults added to every request.
std::vector<std::string> StrongFamilies(FcPattern* p) {
    std::vector<std::string> out;
    FcPatternIter it;
    FcPatternIterStart(p, &it);
    if (!FcPatternIterIsValid(p, &it)) return out;
    do {
        if (std::strcmp(FcPatternIterGetObject(p, &it), FC_FAMILY) != 0) continue;
        int n = FcPatternIterValueCount(p, &it);
        for (int i = 0; i < n; ++i) {
            FcValue v;
            FcValueBinding b;
            if (FcPatternIterGetValue(p, &it, i, &v, &b) != FcResultMatch) continue;
            if (v.type == FcTypeString && b != FcValueBindingWeak)
                out.emplace_back(reinterpret_cast<const char*>(v.u.s));
        }
    } while (FcPatternIterNext(p, &it));
    return out;
}

bool Fill(const Candidate& c, FaceMatch& out) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(c.match, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    out.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(c.match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    out.index = index;
    auto fams = Families(c.match);
    out.family = fams.empty() ? std::string() : fams.front();
    int w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(c.match, FC_WEIGHT, 0, &w);
    FcPatternGetInteger(c.match, FC_SLANT, 0, &slant);
    out.bold = w >= FC_WEIGHT_DEMIBOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    return true;
}

// The face fontconfig picks for a family, taken only when it is that family itself or, with
// firm set, one that fontconfig binds firmly to the name.
bool Pick(const std::string& family, int weight, bool italic, bool firm, FaceMatch& out) {
    if (family.empty()) return false;
    Candidate c;
    if (!Query(family.c_str(), weight, italic, c)) return false;
    const auto wanted = firm ? StrongFamilies(c.pattern) : std::vector<std::string>{family};
    const auto got = Families(c.match);
    const bool taken = std::any_of(got.begin(), got.end(), [&](const std::string& g) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return EqualsNoCase(g, w); });
    });
    return taken && Fill(c, out);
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

bool MatchFace(std::string_view face, int weight, bool italic, FaceMatch& out, std::string& error) {
    if (!FontconfigReady()) {
        error = "fontconfig could not be initialised";
        return false;
    }
    const std::string name(face);
    out.fallback = false;
    if (const char* twin = MetricTwin(name))
        if (Pick(name, weight, italic, false, out) || Pick(twin, weight, italic, false, out)) return true;
    if (Pick(name, weight, italic, true, out)) return true;
    // An unknown face: a sans face in its place.
    out.fallback = true;
    if (Pick("Liberation Sans", weight, italic, false, out) || Pick("DejaVu Sans", weight, italic, false, out))
        return true;
    Candidate c;
    if (Query("sans-serif", weight, italic, c) && Fill(c, out)) return true;
    error = "no font face found for \"" + name + "\"";
    return false;
}

} // namespace platform::gfx
