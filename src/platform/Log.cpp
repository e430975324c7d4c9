/*
 * Sends each message to stderr, to a log file, or to both, through one shared state. Notice and
 * Verbose differ only in whether stderr gets the line, and Step goes through Verbose after adding
 * the elapsed time. One mutex covers the output and the opening and closing of the file, so a line
 * is never written to a file that is being closed.
 */
#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace platform::log {
namespace {

struct State {
    std::mutex mutex;
    bool verbose = false;
    std::FILE* file = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

State& state() {
    static State s;
    return s;
}

void write(const std::string& line, bool toStderr) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (toStderr) std::fprintf(stderr, "marrowfin: %s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        // Flushing after each line keeps the file current even if the program ends abruptly.
        std::fflush(s.file);
    }
}

} // namespace

bool Start(bool verbose, const std::string& file, std::string& error) {
    // Stop locks the same non-recursive mutex, so it has to finish before the lock below is taken.
    Stop();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.verbose = verbose;
    s.start = std::chrono::steady_clock::now();
    if (file.empty()) return true;
    s.file = std::fopen(file.c_str(), "w");
    if (!s.file) {
        error = "cannot write the log file " + file;
        return false;
    }
    return true;
}

void Stop() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

bool IsVerbose() { return state().verbose; }

void Notice(const std::string& line) { write(line, true); }

void Verbose(const std::string& line) { write(line, state().verbose); }

void Step(const std::string& line) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                    state().start)
                  .count();
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[%6lld ms] ", static_cast<long long>(ms));
    Verbose(prefix + line);
}

} // namespace platform::log
