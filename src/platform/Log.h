// The program's messages. Notice: one line a user needs to see (stderr). Verbose: start-up
// steps, loaded files and timings (stderr only with --verbose). Both go to the log file of
// the run when one is open, so the last run can be looked at afterwards.
#pragma once

#include <string>

namespace platform::log {

// Starts the log: verbose lines to stderr or not, and a file (replaced) to keep the run in;
// "" for none. False with a reason when the file cannot be opened (messages still go to stderr).
bool Start(bool verbose, const std::string& file, std::string& error);
void Stop();
bool IsVerbose();

void Notice(const std::string& line);
void Verbose(const std::string& line);
// A verbose line with the milliseconds since Start: "[  123 ms] line".
void Step(const std::string& line);

} // namespace platform::log
