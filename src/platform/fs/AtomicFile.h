// Writing a whole file so that it is never seen half written: the bytes go to a temporary file
// in the same folder, are flushed to the disk, and the temporary file is renamed over the old
// name (then the folder is flushed too). A failure or a crash at any point leaves the old file
// whole; at worst a stale ".NAME.tmp-XXXXXX" file stays beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// Replaces (or creates) the file of a game name with bytes. The folder must exist. A new file
// gets the usual permissions (0666 less the umask); a replaced file keeps its own (a symbolic
// link at the name is replaced by the file, not followed). Returns false
// and sets *error (when given) to a message naming the file and the cause on failure.
bool WriteFileAtomically(std::string_view gameName, std::string_view bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(std::string_view gameName, const std::vector<uint8_t>& bytes,
                         std::string* error = nullptr);

// Reads a whole file of a game name; false when it cannot be opened or read or is larger than
// maxBytes. errnoOut (when given) receives the cause (ENOENT for a missing file, EISDIR for a
// folder, EFBIG when too big).
bool ReadWholeFile(std::string_view gameName, std::string& out, size_t maxBytes,
                   int* errnoOut = nullptr);

// ReadHostFile (WholeFile.h) does the same for a host path, with a message.

// Keeps a copy of an existing file under the first free name of base, base.1, ... base.99
// (game names; base is usually the file's name with ".bad" appended). The copy is written before
// anything else happens to the original. Returns the host path of the copy, or empty on failure.
std::string KeepCopyAside(std::string_view gameName, std::string_view base,
                          std::string* error = nullptr);
// The host path KeepCopyAside would give its copy now (the first free name of base, base.1,
// ...), for telling the player where a damaged file will go; empty when all are taken.
std::string NextCopyName(std::string_view base);
// The sentence that tells it: "The file is kept as "PATH" when WHEN." (or that it will not be
// replaced, when every name is taken).
std::string KeptAsideText(std::string_view base, std::string_view when);

// Test hook: the stages of one atomic write. A hook that returns false at a stage stops the write
// there as a crash would (nothing is cleaned up, the rename never happens) and the write returns
// false. Null (the default) runs every write to the end.
enum class AtomicWriteStage {
    TempCreated, // the temporary file exists, empty
    HalfWritten, // half of the bytes are in the temporary file
    Written,     // all bytes written, not yet flushed
    Synced,      // flushed, about to be renamed
};
using AtomicWriteHook = bool (*)(AtomicWriteStage);
void SetAtomicWriteHook(AtomicWriteHook hook);

} // namespace platform::fs
