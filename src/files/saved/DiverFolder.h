// The current diver and the diver's folder below "save": safe file names, the folder, and
// replacing one of its files atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The current diver: remembered once read from the store's default value of "Divers"
// (empty when there is none).
std::string GetCurrentDiver();
// Remembers (and stores in the settings) the current diver; empty forgets it.
void SetCurrentDiver(std::string_view name);
// Forgets the remembered name, so the next GetCurrentDiver reads the settings again (tests).
void ForgetCurrentDiver();

// A name as one safe file-name component: '%', '/', '\', ':', control characters, DEL and a
// leading '.' are written %HH; everything else is kept. Empty when the result would be empty
// or longer than a file name may be (255 bytes).
std::string SafeFileName(std::string_view name);
// Turns %HH back into the byte (SafeFileName's inverse; other text is kept).
std::string UnsafeFileName(std::string_view name);
// The folder name of a diver (SafeFileName of the name).
std::string DiverFolderName(std::string_view diver);
// The current diver's folder as a game name, "save\<folder>"; empty when no diver is current
// (or the name cannot be a folder). Files are never read or written for an empty folder.
std::string DiverFolder();
// Creates "save" and the current diver's folder when missing; the folder, or empty.
std::string MakeDiverFolder();
// Replaces a file of the diver's folder with bytes, atomically (a crash or a full disk leaves
// the old file whole). An existing file that isWhole refuses (or that cannot be read) is first
// kept as NAME.bad (or .bad.1, ...); when no copy can be made nothing is written. Failures are
// reported on stderr; true when the file was written.
bool WriteDiverFile(const std::string& gameName, const std::vector<uint8_t>& bytes,
                    bool (*isWhole)(std::string_view bytes));
