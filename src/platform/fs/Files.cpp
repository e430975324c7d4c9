/*
 * Turns the game's file names into host paths and runs the basic file, folder and drive calls on
 * the result. HostPath picks a starting point (a mounted disc's folder, the working folder or the
 * host's root), and resolveFrom walks the name from there, one component at a time. When the
 * working folder lacks a name, the read-through roots are searched in their order. The disc roots,
 * the read-through roots and the folder in front of them are shared by the whole process, so a
 * change affects the names resolved after it.
 */
#include "platform/fs/Files.h"
#include "platform/Text.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fs {
namespace {

// Index 0 stands for 'a' and 25 for 'z'; an empty string means that no disc is on the letter.
std::array<std::string, 26>& discRoots() {
    static std::array<std::string, 26> roots;
    return roots;
}

bool isDriveName(std::string_view s) {
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// lstat also counts a link whose target is missing, so such a name is taken as present and keeps
// its spelling.
bool hostExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 || ::stat(p.c_str(), &st) == 0;
}

// Finds a directory entry of dir matching name ignoring case; empty if none.
std::string matchInDir(const std::string& dir, std::string_view name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    // The first match in directory order wins, so when "Data" and "DATA" both exist, the file
    // system decides which one "data" finds.
    while (dirent* e = ::readdir(d)) {
        if (platform::EqualsNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

namespace {

std::string resolveFrom(std::string cur, bool absolute, const std::string& name, size_t pos);

std::vector<std::string>& readThroughRoots() {
    static std::vector<std::string> roots;
    return roots;
}

// The folder the roots stand behind (the working folder when they were set), with a '/'.
std::string& readThroughFront() {
    static std::string front;
    return front;
}

// The first root holding rel, or "" when none does.
std::string findBehind(const std::string& rel) {
    // Each root is tried with the whole of rel, so a path is not pieced together from two roots.
    for (const std::string& root : readThroughRoots()) {
        std::string there = resolveFrom(root, true, rel, 0);
        if (hostExists(there)) return there;
    }
    return {};
}

// Resolves name's components from cur (a folder, "" for the working folder) on.
std::string resolveFrom(std::string cur, bool absolute, const std::string& name, size_t pos) {
    // An empty cur means that nothing has been joined yet; only then does absolute decide whether
    // a slash goes in front.
    auto join = [&](const std::string& comp) {
        if (cur.empty()) return absolute ? "/" + comp : comp;
        if (cur.back() == '/') return cur + comp;
        return cur + "/" + comp;
    };

    bool resolving = true;
    while (pos < name.size()) {
        size_t next = name.find('/', pos);
        if (next == std::string::npos) next = name.size();
        std::string comp = name.substr(pos, next - pos);
        pos = next + 1;
        if (comp.empty()) continue;
        std::string candidate = join(comp);
        // "." and ".." are joined as given, without a lookup, and the system resolves them when
        // the path is used.
        if (resolving && comp != "." && comp != "..") {
            if (!hostExists(candidate)) {
                std::string parent = cur.empty() ? (absolute ? "/" : ".") : cur;
                std::string m = matchInDir(parent, comp);
                // A match takes the spelling on the disk. The first component without one ends the
                // lookups, as nothing can exist below it, and the rest keeps the spelling given:
                // with only "Saves" on the disk, "saves/New/A.dat" becomes "Saves/New/A.dat".
                if (!m.empty())
                    candidate = join(m);
                else
                    resolving = false;
            }
        }
        cur = candidate;
    }
    if (cur.empty()) cur = absolute ? "/" : ".";
    // Keep a trailing separator the caller gave (a folder name).
    if (!name.empty() && name.back() == '/' && cur.back() != '/') cur += '/';
    return cur;
}

} // namespace

std::string HostPath(std::string_view gameName) {
    std::string name(gameName);
    for (char& c : name)
        if (c == '\\') c = '/';

    if (isDriveName(name)) {
        int letter = std::tolower(static_cast<unsigned char>(name[0])) - 'a';
        const std::string& root = discRoots()[letter];
        // An unmounted drive maps to a folder that cannot exist.
        std::string cur = root.empty() ? std::string("/nonexistent-drive-") + char('a' + letter) : root;
        while (cur.size() > 1 && cur.back() == '/') cur.pop_back();
        // Position 2 skips the letter and the colon. Empty components are skipped as well, so
        // "d:maps" and "d:\maps" both start at the disc's root.
        return resolveFrom(cur, true, name, 2);
    }
    const bool absolute = !name.empty() && name[0] == '/';
    // What the working folder lacks is read from the content folders behind it, whether the
    // name is relative or starts with the working folder's own path. That path is matched
    // ignoring case (the file manager's folders are the working folder's path lower-cased),
    // and what follows it is found from the working folder itself, so a folder whose name
    // differs only in case elsewhere on the way is never taken for it.
    const std::string& front = readThroughFront();
    if (absolute && !front.empty() && name.size() >= front.size() &&
        EqualsNoCase(std::string_view(name).substr(0, front.size()), front)) {
        // front ends in '/', so with "/home/u/" in front a name under "/home/u2" does not get
        // here.
        const std::string rel = name.substr(front.size());
        // The final slash is dropped for join to add again; a front of "/" becomes "", and
        // absolute then supplies the slash.
        std::string here = resolveFrom(front.substr(0, front.size() - 1), true, rel, 0);
        if (hostExists(here)) return here;
        std::string there = findBehind(rel);
        // When no folder holds the name, the working folder's path is returned, which is where a
        // new file belongs.
        return there.empty() ? here : there;
    }
    std::string here = resolveFrom("", absolute, name, 0);
    if (readThroughRoots().empty() || absolute || hostExists(here)) return here;
    std::string there = findBehind(name);
    return there.empty() ? here : there;
}

void SetReadThroughRoots(std::vector<std::string> hostFolders) {
    readThroughRoots() = std::move(hostFolders);
    // The front is fixed at this moment and a later SetCurrentDirectory does not move it, so
    // choose the working folder first.
    std::string front = GetCurrentDirectory();
    if (front.empty() || front.back() != '/') front += '/';
    readThroughFront() = readThroughRoots().empty() ? std::string() : front;
}

const std::vector<std::string>& ReadThroughRoots() { return readThroughRoots(); }

uint32_t GetFileAttributes(std::string_view gameName) {
    std::string p = HostPath(gameName);
    struct stat st;
    // stat follows links: a link to a folder reports as a folder, and one with a missing target as
    // not existing.
    if (::stat(p.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool Exists(std::string_view gameName) {
    return GetFileAttributes(gameName) != INVALID_FILE_ATTRIBUTES;
}

bool DeleteFile(std::string_view gameName) { return ::unlink(HostPath(gameName).c_str()) == 0; }

bool CreateDirectory(std::string_view gameName) {
    return ::mkdir(HostPath(gameName).c_str(), 0777) == 0;
}

std::string GetCurrentDirectory() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return ".";
    return buf.data();
}

bool SetCurrentDirectory(std::string_view hostPath) {
    return ::chdir(std::string(hostPath).c_str()) == 0;
}

std::string GetTempPath() {
    const char* t = std::getenv("TMPDIR");
    std::string p = (t && *t) ? t : "/tmp";
    if (p.back() != '/') p += '/';
    return p;
}

std::string GetTempFileName(std::string_view folder, std::string_view prefix) {
    std::string tmpl = HostPath(folder);
    if (tmpl.empty() || tmpl.back() != '/') tmpl += '/';
    tmpl += std::string(prefix) + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkstemp fills in the six X's inside buf and creates the file, so the name is already taken
    // when it is returned. The file stays on the disk until the caller removes it.
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return {};
    ::close(fd);
    return buf.data();
}

void MountDisc(char letter, std::string_view hostFolder) {
    // Either case of a letter works and other characters are ignored. An empty hostFolder leaves
    // the letter unmounted.
    int i = std::tolower(static_cast<unsigned char>(letter)) - 'a';
    if (i < 0 || i >= 26) return;
    discRoots()[i] = std::string(hostFolder);
}

void UnmountAllDiscs() {
    for (auto& r : discRoots()) r.clear();
}

uint32_t GetLogicalDrives() {
    uint32_t bits = 0;
    // Discs on 'd' and 'e' set bits 3 and 4, which gives 0x18.
    for (int i = 0; i < 26; ++i)
        if (!discRoots()[i].empty()) bits |= 1u << i;
    return bits;
}

int GetDriveType(std::string_view root) {
    if (!isDriveName(root)) return DRIVE_NO_ROOT_DIR;
    int i = std::tolower(static_cast<unsigned char>(root[0])) - 'a';
    return discRoots()[i].empty() ? DRIVE_NO_ROOT_DIR : DRIVE_CDROM;
}

void MountDiscsFromEnvironment() {
    const char* env = std::getenv("MARROWFIN_DISCS");
    if (!env) return;
    std::string s(env);
    char next = 'd';
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t end = s.find(':', pos);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        char letter = next;
        // A letter given by name does not use up the next free one: "/mnt/a:f=/mnt/b:/mnt/c"
        // mounts on d, f and e.
        if (item.size() > 2 && item[1] == '=' && std::isalpha(static_cast<unsigned char>(item[0]))) {
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(item[0])));
            item = item.substr(2);
        } else {
            ++next;
        }
        // Plain folders left over after 'z' are dropped.
        if (letter >= 'a' && letter <= 'z') MountDisc(letter, item);
    }
}

} // namespace platform::fs
