// A problem the player should know of that does not stop the game: one line on stderr.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

inline void ReportProblem(std::string_view text) {
    std::fprintf(stderr, "marrowfin: %.*s\n", static_cast<int>(text.size()), text.data());
}

} // namespace platform
