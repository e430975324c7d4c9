// Reading a whole file in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::fs {

// Reads a whole file at a host path. On failure: false, the cause in *errnoOut (ENOENT for a
// missing file, EISDIR for a folder, EFBIG when over maxBytes) and a message in *error: it names
// the file and the cause, as in "cannot read \"/x/a.bmp\": Is a directory" (anything but a
// regular file is refused, a pipe without waiting for a writer). Every reader of a whole file
// goes through here, so a folder or an unreadable file is a plain error, never an exception.
constexpr size_t kMaxWholeFile = size_t(256) << 20;
bool ReadHostFile(const std::string& hostPath, std::string& out, size_t maxBytes = kMaxWholeFile,
                  std::string* error = nullptr, int* errnoOut = nullptr);
bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& out,
                  size_t maxBytes = kMaxWholeFile, std::string* error = nullptr,
                  int* errnoOut = nullptr);

} // namespace platform::fs
