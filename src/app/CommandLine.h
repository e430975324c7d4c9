// The program's own options (words starting with "--") and the rest of the command line,
// which the game compares whole with "/record" and "/play".
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CommandLineOptions {
    bool help = false;
    bool version = false;
    bool listDirs = false;                           // print the folders in use, then end
    bool verbose = false;                            // log start-up, loaded files and timings
    bool headless = false;
    bool fullscreen = false;
    long frames = -1;                                // end after this many frames; -1 = no limit
    std::string root;                                // one folder for the content and what is written
    std::string dataDir;                             // the game content (read only)
    std::string userDir;                             // one folder for everything written
    std::vector<std::pair<long, std::string>> shots; // write the picture after frame N
    std::string inputScript;                         // headless input script
    std::string trace;                               // a line a frame: frame, section, random state, picture hash
    int dive = -1;                                   // start a single dive at this location (0-5); -1 = the menus
    std::string gameLine;                            // what remains, words joined by one blank
};

// Raises std::runtime_error with a plain message for an unknown or malformed option.
CommandLineOptions ParseCommandLine(int argc, const char* const* argv);
const char* CommandLineHelp();
const char* VersionText();
