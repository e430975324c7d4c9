// Files as the game names them: backslash-separated, mixed case, relative to the working
// folder or rooted at a drive letter ("d:\"). HostPath turns such a name into a real path,
// matching each existing component case-insensitively (the exact spelling wins).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr int DRIVE_UNKNOWN = 0;
constexpr int DRIVE_NO_ROOT_DIR = 1;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_CDROM = 5;

// The host path for a game name. Components that exist are matched ignoring case; the rest
// keep the case given, so new files are created as named.
std::string HostPath(std::string_view gameName);

// Folders read behind the working folder: a name that does not exist in the working folder
// (relative, or absolute under the working folder as it was when the roots were set) resolves
// to the first of these folders holding it (the game's content, when the working folder is the
// user's own). New files still go to the working folder.
void SetReadThroughRoots(std::vector<std::string> hostFolders);
const std::vector<std::string>& ReadThroughRoots();

// Attributes of a file or folder, or INVALID_FILE_ATTRIBUTES when it does not exist.
uint32_t GetFileAttributes(std::string_view gameName);
bool Exists(std::string_view gameName);
bool DeleteFile(std::string_view gameName);
bool CreateDirectory(std::string_view gameName);

// The working folder as a host path (forward slashes), and changing it.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(std::string_view hostPath);

// The folder for temporary files (ends with '/'), and a new empty unique file in it whose
// name starts with prefix; empty on failure.
std::string GetTempPath();
std::string GetTempFileName(std::string_view folder, std::string_view prefix);

// Drives: none exist unless a disc root is mounted on a letter. A mounted letter reports
// DRIVE_CDROM; its root folder is the host folder given.
void MountDisc(char letter, std::string_view hostFolder);
void UnmountAllDiscs();
uint32_t GetLogicalDrives();          // bit 0 = 'a'
int GetDriveType(std::string_view root); // "d:\"
// Mounts the discs named by the MARROWFIN_DISCS environment variable ("d=/mnt/a:e=/mnt/b" or
// plain folders separated by ':', given letters from 'd' on).
void MountDiscsFromEnvironment();

} // namespace platform::fs
