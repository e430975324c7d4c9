/*
 * Decides which folders the game reads from and writes to, and checks that they can be used.
 * ResolveFolders only works out paths and creates nothing; PrepareWritableFolder makes and tests a
 * folder. MissingContent looks up the needed subfolders through HostPath, so their case may
 * differ. CurrentFolders is one instance for the process, and ResolveFolders returns its result
 * without storing it there.
 */
#include "platform/fs/Folders.h"

#include "platform/fs/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

bool isFolder(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute path without "." and ".." parts.
std::string absolute(const std::string& p) {
    if (p.empty()) return p;
    std::filesystem::path a = p[0] == '/' ? std::filesystem::path(p) : std::filesystem::path(GetCurrentDirectory()) / p;
    // The cleaning works on the text alone: "/a/b/../c/" becomes "/a/c" even when b is a link to
    // another place.
    std::string s = a.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string home() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// $VAR/marrowfin when VAR holds an absolute path, else ~/fallback/marrowfin.
std::string xdgFolder(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && v[0] == '/') return std::string(v) + "/marrowfin";
    return home() + "/" + fallback + "/marrowfin";
}

// The game's content folders, checked at start-up; any case is accepted.
constexpr const char* kContentFolders[] = {"Terrain", "data", "Sounds"};

} // namespace

Folders& CurrentFolders() {
    static Folders folders;
    return folders;
}

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the length comes from n.
    std::string p(buf, size_t(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash == 0 ? 1 : slash);
}

Folders ResolveFolders(const FolderRequest& request, const std::string& exeDir) {
    Folders f;
    if (!request.dataDir.empty()) {
        f.data = absolute(request.dataDir);
    } else if (!request.root.empty()) {
        f.data = absolute(request.root);
    } else {
        std::string installed = absolute(exeDir + "/../share/marrowfin"), built = absolute(exeDir + "/game");
        // The built folder is taken only when it exists and the installed one does not; with
        // neither, the installed path is returned.
        f.data = isFolder(installed) || !isFolder(built) ? installed : built;
    }
    const char* configDir = std::getenv("MARROWFIN_CONFIG_DIR");
    // A folder from the request takes the settings and the state with it, userDir before root.
    // With root "/r" and dataDir "/d" the game reads from "/d" and writes to "/r".
    if (!request.userDir.empty() || !request.root.empty()) {
        f.user = absolute(request.userDir.empty() ? request.root : request.userDir);
        f.config = f.state = f.user;
    } else {
        f.user = xdgFolder("XDG_DATA_HOME", ".local/share");
        f.config = xdgFolder("XDG_CONFIG_HOME", ".config");
        f.state = xdgFolder("XDG_STATE_HOME", ".local/state");
    }
    // This comes last so that the variable also overrides a folder from the request.
    if (configDir && *configDir) f.config = absolute(configDir);
    f.screenshots = f.user + "/screenshots";
    return f;
}

std::string PrepareWritableFolder(const std::string& path) {
    if (path.empty()) return "no folder given";
    // Make the missing parents first, then the folder itself.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // For "/a/b" this makes "/a" and then "/a/b". EEXIST is accepted even when a plain file
        // has the name, which is why the type is checked after the loop.
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return "cannot make the folder " + part + ": " + std::strerror(errno);
        }
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    // Creating files in a folder takes both write and search permission.
    if (::access(path.c_str(), W_OK | X_OK) != 0) return std::string("it cannot be written: ") + std::strerror(errno);
    return {};
}

std::vector<std::string> MissingContent(const std::string& dataDir) {
    std::vector<std::string> missing;
    for (const char* name : kContentFolders) {
        std::string base = dataDir.empty() ? "." : dataDir;
        // HostPath matches the name ignoring case.
        std::string p = HostPath(base + "/" + name);
        if (!isFolder(p)) missing.push_back(std::string(name) + "/");
    }
    return missing;
}

} // namespace platform::fs
