/*
 * Holds the process's one backend in a function-local static; asking for it while empty installs a
 * headless one, and setting another destroys its predecessor.
 */
#include "platform/Backend.h"

namespace platform {
namespace {
std::unique_ptr<Backend>& current() {
    static std::unique_ptr<Backend> b;
    return b;
}
} // namespace

void SetBackend(std::unique_ptr<Backend> backend) { current() = std::move(backend); }
bool HasBackend() { return current() != nullptr; }
Backend& GetBackend() {
    if (!current()) current() = CreateHeadlessBackend();
    return *current();
}

} // namespace platform
