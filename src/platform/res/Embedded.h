// The bundle bytes the build compiles from res/ into the program (a generated source file).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::res::embedded {

extern const uint8_t kBundle[];
extern const size_t kBundleSize;

} // namespace platform::res::embedded
