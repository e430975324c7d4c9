#include "app/CommandLine.h"
#include "app/Run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    CommandLineOptions options;
    try {
        options = ParseCommandLine(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "marrowfin: %s\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLineHelp(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText(), stdout);
        return 0;
    }
    int code = RunMarrowfin(options);
    if (code != 0) {
        // An error ended the game: leave without running the destructors of what is still
        // alive, so nothing half-finished is written out.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return 0;
}
