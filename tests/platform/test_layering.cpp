// Third-party headers belong to the platform layer only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

TEST(Layering, ThirdPartyHeadersOnlyUnderPlatform) {
    namespace fs = std::filesystem;
    // The names are prefixes of the header path: SDL matches both SDL.h and SDL2/SDL.h, and libav
    // matches libavcodec/avcodec.h. Only blanks may stand before the #, so an include behind //
    // does not count.
    const std::regex include(
        R"(^\s*#\s*include\s*[<"](SDL|ft2build|freetype|fontconfig|fluidsynth|libav|libsw|zlib)[^>"]*[>"])");
    std::vector<std::string> offenders;
    int scanned = 0;
    for (const char* top : {"src", "tools"}) {
        fs::path root = fs::path(MF_SOURCE_DIR) / top;
        // The directory iterator throws on a folder that does not exist, so a missing one is
        // passed over.
        if (!fs::exists(root)) continue;
        for (auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            auto ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".hpp") continue;
            auto rel = fs::relative(e.path(), MF_SOURCE_DIR).generic_string();
            // Counted before the platform folder is skipped. Without the check on this number
            // below, a wrong source path would find no files and the test would pass.
            ++scanned;
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test.
            if (rel.rfind("src/platform/", 0) == 0) continue;
            std::ifstream in(e.path());
            std::string line;
            while (std::getline(in, line))
                if (std::regex_search(line, include)) offenders.push_back(rel + ": " + line);
        }
    }
    EXPECT_GT(scanned, 0);
    for (auto& o : offenders) ADD_FAILURE() << o;
}

namespace {

// The game's folders from the bottom up: a file may include its own folder, any folder below
// it, and the shared leaves. Tools and tests sit above everything.
struct Layer {
    const char* folder;
    int rank;
};
constexpr Layer kLayers[] = {
    {"platform", 0}, {"files", 1}, {"device", 2}, {"scene", 3},
    {"world", 4},    {"play", 5},  {"menu", 6},   {"app", 7},
};

// Small headers any folder may include; they include nothing of the game above the platform.
constexpr const char* kSharedLeaves[] = {
    "app/GameState.h",
    "device/ActionTable.h",
    "scene/Math3D.h",
    "scene/TextureSubstitution.h",
};

int RankOf(const std::string& folder) {
    for (const Layer& l : kLayers)
        if (folder == l.folder) return l.rank;
    // Ranks start at 0, so -1 marks a name that is no game folder. GameIncludes drops such
    // includes and UpwardIncludes skips such files.
    return -1;
}

bool IsSharedLeaf(const std::string& include) {
    for (const char* leaf : kSharedLeaves)
        if (include == leaf) return true;
    return false;
}

// Includes of a source text that name a game folder ("scene/Model.h" -> scene).
std::vector<std::string> GameIncludes(std::istream& in) {
    // The first group ends at the first slash: "platform/gfx/Png.h" gives platform and gfx/Png.h.
    // Includes in angle brackets or without a folder do not match.
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/([^"]+)")re");
    std::vector<std::string> out;
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, include) && RankOf(m[1]) >= 0) out.push_back(m[1].str() + "/" + m[2].str());
    return out;
}

// Every upward include of src/, as "file: include".
std::vector<std::string> UpwardIncludes(const std::filesystem::path& src) {
    namespace fs = std::filesystem;
    std::vector<std::string> offenders;
    for (auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string rel = fs::relative(e.path(), src).generic_string();
        // For a file directly in src, find returns npos and the whole file name becomes the
        // folder, which has no rank.
        std::string folder = rel.substr(0, rel.find('/'));
        int rank = RankOf(folder);
        if (rank < 0) continue; // main.cpp
        bool leaf = IsSharedLeaf(rel);
        std::ifstream in(e.path());
        for (const std::string& inc : GameIncludes(in)) {
            std::string incFolder = inc.substr(0, inc.find('/'));
            // A leaf is held to a stricter rule than its folder. app/GameState.h has rank 7 but
            // may include only platform headers and other leaves, or a low folder that includes it
            // would reach upward through it. For other files the ranks decide: scene (3) may
            // include device (2), but device may not include world (4).
            bool allowed = leaf ? (incFolder == "platform" || IsSharedLeaf(inc))
                                : (RankOf(incFolder) <= rank || IsSharedLeaf(inc));
            if (!allowed) offenders.push_back(rel + ": " + inc);
        }
    }
    return offenders;
}

} // namespace

TEST(Layering, GameFoldersIncludeOnlyDownward) {
    auto offenders = UpwardIncludes(std::filesystem::path(MF_SOURCE_DIR) / "src");
    for (auto& o : offenders) ADD_FAILURE() << "upward include " << o;
}

TEST(Layering, AnUpwardIncludeIsFound) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time apart; clearing the folder
    // first removes what an earlier run may have left.
    fs::path root = fs::temp_directory_path() / ("mf_layering_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scene");
    fs::create_directories(root / "device");
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the scan. Of the four includes only world/Level.h is an offence: one points down, one
    // is a leaf and one is platform.
    std::ofstream(root / "scene" / "Camera.h") << "#include \"device/Surface.h\"\n#include \"app/GameState.h\"\n";
    std::ofstream(root / "device" / "Surface.h") << "#include \"world/Level.h\"\n#include \"platform/Clock.h\"\n";
    auto offenders = UpwardIncludes(root);
    // Removed before the ASSERT, which would leave the test and the folder behind.
    fs::remove_all(root);
    ASSERT_EQ(offenders.size(), 1u);
    EXPECT_EQ(offenders[0], "device/Surface.h: world/Level.h");
}
