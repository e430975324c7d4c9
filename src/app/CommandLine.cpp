/*
 * Turns the command line into a CommandLineOptions and holds the help and version texts. One pass
 * over the words sends those starting with "--" through a chain of name comparisons, with numbers
 * checked by parseCount, and gathers the others, which are joined at the end into gameLine. A
 * value may follow its option after "=" or as the next word. When an option with a value is
 * repeated the last one stands, but --shot adds to a list. The first mistake raises
 * std::runtime_error, so no half-read options come back.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// strtol sets errno on overflow but doesn't clear it, hence the 0 before the call. The test of
// *end refuses a tail, as in "12x"; "-1" is read whole and then refused by v < 0.
long parseCount(const std::string& option, const std::string& text) {
    if (text.empty()) throw std::runtime_error(option + " needs a number");
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < 0)
        throw std::runtime_error(option + " needs a number of 0 or more, not \"" + text + "\"");
    return v;
}

} // namespace

CommandLineOptions ParseCommandLine(int argc, const char* const* argv) {
    CommandLineOptions o;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h") a = "--help";
        if (a.rfind("--", 0) != 0) {
            rest.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool hasValue = false;
        // Splits at the first "=", so "--trace=a=b" names the file "a=b". --shot is left whole
        // because its own value holds a "=", as in "--shot=5=a.png", and is taken apart further
        // down.
        if (auto eq = a.find('='); eq != std::string::npos && a.rfind("--shot", 0) != 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        // Taking the next word also moves i past it, so the loop doesn't read it again as an
        // option. It is taken even if it starts with "--".
        auto need = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw std::runtime_error(name + " needs a value");
            return argv[++i];
        };
        if (name == "--help") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--list-dirs") {
            o.listDirs = true;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else if (name == "--data-dir") {
            o.dataDir = need();
        } else if (name == "--user-dir") {
            o.userDir = need();
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--frames") {
            o.frames = parseCount(name, need());
        } else if (name == "--root") {
            o.root = need();
        } else if (name == "--dive") {
            const long v = parseCount(name, need());
            if (v > 5) throw std::runtime_error("--dive needs a location from 0 to 5, not " + std::to_string(v));
            o.dive = static_cast<int>(v);
        } else if (name == "--input") {
            o.inputScript = need();
        } else if (name == "--trace") {
            o.trace = need();
        } else if (name == "--shot" || a.rfind("--shot=", 0) == 0) {
            std::string v = a.rfind("--shot=", 0) == 0 ? a.substr(7) : need();
            auto eq = v.find('=');
            // "5=a=b.png" gives frame 5 and the file "a=b.png"; "5=" is refused here, "=a.png" by
            // parseCount.
            if (eq == std::string::npos || eq + 1 >= v.size())
                throw std::runtime_error("--shot needs N=FILE.png, not \"" + v + "\"");
            o.shots.emplace_back(parseCount("--shot", v.substr(0, eq)), v.substr(eq + 1));
        } else {
            throw std::runtime_error("unknown option " + a + " (try --help)");
        }
    }
    // "/play" followed by "x" becomes "/play x", which DemoModeFromCommandLine matches with
    // neither of its words.
    for (size_t i = 0; i < rest.size(); ++i) o.gameLine += (i ? " " : "") + rest[i];
    return o;
}

const char* CommandLineHelp() {
    return "usage: marrowfin [options] [/record | /play]\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "  --data-dir DIR   read the game content from DIR\n"
           "  --user-dir DIR   write everything (saves, records, settings, screenshots) in DIR\n"
           "  --list-dirs      show the folders the game reads and writes, then end\n"
           "  --verbose        log start-up, loaded files and timings on stderr\n"
           "  --headless       run without a window, sound or real time (for tests)\n"
           "  --fullscreen     start full screen (Alt+Enter toggles)\n"
           "  --frames N       end after N frames\n"
           "  --root DIR       one folder for the content and everything written (development)\n"
           "  --shot N=FILE    write the picture shown after frame N as a PNG file\n"
           "  --dive N         start a single dive at location N (0-5) without the menus\n"
           "  --input FILE     headless input script (lines: FRAME key DIK down|up, ...)\n"
           "  --trace FILE     write a line a frame: frame, section, random state, picture hash\n"
           "  /record, /play   record the dive input to mfn.qdr, or play it back\n";
}

const char* VersionText() { return "Marrowfin 0.1\n"; }
