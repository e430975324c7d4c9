#include "app/CommandLine.h"
#include "app/Run.h"

#include <cstdio>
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
    return RunMarrowfin(options);
}
