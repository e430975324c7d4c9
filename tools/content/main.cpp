// mfcontent: writes the game's default content into a game root.
//   mfcontent --out DIR [--seed N] [--only NAME[,NAME...]] [--list] [--preview PNGDIR] [--pictures PNGDIR]
#include "content/lib/Content.h"
#include "content/lib/world/World.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Printed on standard output with exit code 0 for --help, and on standard error with exit code 2
// when an option is unknown, lacks its value or --out is missing.
const char kUsage[] =
    "usage: mfcontent --out DIR [--seed N] [--only NAME[,NAME...]] [--list] [--preview PNGDIR] [--pictures PNGDIR]\n"
    "  --out DIR    the game root to write (folders are created)\n"
    "  --seed N     the seed of every generator (default 1); one seed gives identical files\n"
    "  --only NAME  run only the generators of this group or name (may be repeated)\n"
    "  --list       list the generators and stop\n"
    "  --preview PNGDIR  afterwards draw each dive location from DIR into PNGDIR/<location>.png\n"
    "  --pictures PNGDIR afterwards draw the divers, the pier and the dive panel into PNGDIR\n";

// Appends to out without clearing it, so a repeated --only adds to the names already collected.
// Empty names are dropped: "a,,b," adds just "a" and "b".
void SplitInto(const std::string& s, std::vector<std::string>& out) {
    std::string cur;
    for (char c : s) {
        if (c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir;
    uint64_t seed = 1;
    std::vector<std::string> only;
    bool list = false;
    std::string previewDir, picturesDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop doesn't
        // read the value as an option. It holds i and a by reference and ends the process with
        // code 2 when no argument is left.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mfcontent: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") {
            outDir = value();
        } else if (a == "--seed") {
            std::string v = value();
            char* end = nullptr;
            // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. The whole text
            // must be used up, so "12x" leaves end at the "x" and is refused.
            seed = std::strtoull(v.c_str(), &end, 0);
            if (v.empty() || *end) {
                std::fprintf(stderr, "mfcontent: bad seed '%s'\n", v.c_str());
                return 2;
            }
        } else if (a == "--only") {
            SplitInto(value(), only);
        } else if (a == "--preview") {
            previewDir = value();
        } else if (a == "--pictures") {
            picturesDir = value();
        } else if (a == "--list") {
            list = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "mfcontent: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Comes before the --out check, because listing writes nothing and needs no game root.
    if (list) {
        for (const content::Generator& g : content::Generators())
            std::printf("%-8s %-10s %s\n", g.group, g.name, g.what);
        return 0;
    }
    if (outDir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A failure in the generators or the pictures ends with code 1, apart from code 2 for a wrong
    // command line.
    try {
        auto start = std::chrono::steady_clock::now();
        content::Output out(outDir);
        content::RunGenerators(out, seed, only);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("mfcontent: wrote %zu files (%llu bytes) into %s in %.1f s\n", out.Written().size(),
                    (unsigned long long)out.BytesWritten(), outDir.c_str(), secs);
        // Both kinds of pictures are drawn from outDir, so they must come after RunGenerators has
        // written it. The time printed above doesn't include them.
        if (!previewDir.empty()) {
            content::world::WritePreviews(outDir, previewDir);
            std::printf("mfcontent: location pictures in %s\n", previewDir.c_str());
        }
        if (!picturesDir.empty()) {
            content::world::WriteContentPictures(outDir, picturesDir);
            std::printf("mfcontent: content pictures in %s\n", picturesDir.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mfcontent: %s\n", e.what());
        return 1;
    }
    return 0;
}
