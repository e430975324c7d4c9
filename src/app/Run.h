// Runs the game with the parsed options; reports an error that escapes in plain words
// (stderr, and a message box when a window exists) and returns the process's exit code.
#pragma once

#include "app/CommandLine.h"

int RunMarrowfin(const CommandLineOptions& options);
