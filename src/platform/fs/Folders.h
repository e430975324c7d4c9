// The folders the game uses on this machine: the game content (may be read-only) and the
// user's own folders for everything the game writes.
#pragma once

#include <string>
#include <vector>

namespace platform::fs {

struct Folders {
    std::string data;        // the game content; only read
    std::string user;        // the working folder: saves, records, demo files, dialog caches
    std::string config;      // the settings file and the settings store
    std::string state;       // the log of the last run
    std::string screenshots; // numbered PNG pictures
};

// The process's folders (empty strings until start-up sets them).
Folders& CurrentFolders();

// What the command line asked for: --root (one folder for the content and everything written),
// --data-dir, --user-dir (one folder for everything written). MARROWFIN_CONFIG_DIR, when set,
// still names the settings folder.
struct FolderRequest {
    std::string root;
    std::string dataDir;
    std::string userDir;
};

// The folders from the request, the environment (XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_STATE_HOME, HOME) and the program's own place: the content is the first of
// the data folder asked for, EXEDIR/../share/marrowfin and EXEDIR/game that exists.
// Relative paths are made absolute against the current folder.
Folders ResolveFolders(const FolderRequest& request, const std::string& exeDir);

// The folder holding the running program ("" when unknown).
std::string ExecutableDir();

// Why a folder cannot be used as the working folder: "" when it is a folder we can write in
// (it is made, with its parents, when missing), else the reason in plain words.
std::string PrepareWritableFolder(const std::string& path);

// Which of the folders the game's content needs are missing under dataDir (empty: none).
std::vector<std::string> MissingContent(const std::string& dataDir);

} // namespace platform::fs
