// Third-party headers belong to the platform layer only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

TEST(Layering, ThirdPartyHeadersOnlyUnderPlatform) {
    namespace fs = std::filesystem;
    const std::regex include(
        R"(^\s*#\s*include\s*[<"](SDL|ft2build|freetype|fontconfig|fluidsynth|libav|libsw|zlib)[^>"]*[>"])");
    std::vector<std::string> offenders;
    int scanned = 0;
    for (const char* top : {"src", "tools"}) {
        fs::path root = fs::path(MF_SOURCE_DIR) / top;
        if (!fs::exists(root)) continue;
        for (auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            auto ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".hpp") continue;
            auto rel = fs::relative(e.path(), MF_SOURCE_DIR).generic_string();
            ++scanned;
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
