/*
 * Replaces a game file by writing a temporary file beside it and renaming that over the target, so
 * a write that fails or stops before the rename leaves the old contents in place. An optional hook
 * is asked after each stage and can break the write off there, as a crash would. The other half
 * keeps copies of files under numbered names without overwriting what is there. Names are turned
 * into host paths by HostPath, and failures come back as text in the optional error string.
 */
#include "platform/fs/AtomicFile.h"

#include "platform/fs/Files.h"
#include "platform/fs/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fs {
namespace {

// A plain pointer: records are written while static objects are being destroyed.
AtomicWriteHook g_hook = nullptr;

bool stageOk(AtomicWriteStage stage) {
    return !g_hook || g_hook(stage);
}

std::string errorText(const std::string& what, const std::string& path, int err) {
    return what + " \"" + path + "\": " + std::strerror(err);
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Gives "." for "a.dat", "/" for "/a.dat" and "/save" for "/save/a.dat", so the result can be
// opened as a folder in each case.
std::string folderOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return hostPath.substr(0, slash);
}

std::string baseOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

bool writeAll(int fd, const char* p, size_t n) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. On
    // failure errno is left for the caller's message.
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

mode_t defaultMode() {
    // The mask can only be read by setting it, so it is put back at once. The mask belongs to the
    // whole process.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void SetAtomicWriteHook(AtomicWriteHook hook) {
    g_hook = hook;
}

bool WriteFileAtomically(std::string_view gameName, std::string_view bytes, std::string* error) {
    const std::string target = HostPath(gameName);
    if (target.empty() || target.back() == '/') {
        setError(error, "cannot write \"" + target + "\": not a file name");
        return false;
    }
    const std::string folder = folderOf(target);

    mode_t mode = defaultMode();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            setError(error, errorText("cannot replace", target, EISDIR));
            return false;
        }
        // A replaced file keeps its permission bits; the mask drops the file type from st_mode.
        mode = st.st_mode & 07777;
    }

    // The temporary file sits in the target's own folder because rename does not work across file
    // systems. "/save/a.dat" gives "/save/.a.dat.tmp-XXXXXX"; the root folder becomes empty here
    // to avoid a double slash.
    std::string tmpl = (folder == "/" ? "" : folder) + "/." + baseOf(target) + ".tmp-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated array.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        setError(error, errorText("cannot create a temporary file for", target, errno));
        return false;
    }
    const std::string temp = name.data();
    auto fail = [&](const char* what) {
        // errno is saved first, since close and unlink may change it.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        setError(error, errorText(what, target, err));
        return false;
    };
    auto crashed = [&]() {
        // As a crash would: the temporary file stays, the old file is untouched.
        ::close(fd);
        setError(error, "writing \"" + target + "\" was interrupted");
        return false;
    };

    if (!stageOk(AtomicWriteStage::TempCreated)) return crashed();
    // Two writes give the hook a point in the middle of the contents: 5 bytes go out as 2 and then
    // 3, and a single byte goes out wholly in the second write.
    size_t half = bytes.size() / 2;
    if (!writeAll(fd, bytes.data(), half)) return fail("cannot write");
    if (!stageOk(AtomicWriteStage::HalfWritten)) return crashed();
    if (!writeAll(fd, bytes.data() + half, bytes.size() - half)) return fail("cannot write");
    if (!stageOk(AtomicWriteStage::Written)) return crashed();
    // mkstemp creates the file for its owner alone, so the wanted mode has to be set before the
    // file takes the target's name.
    if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of");
    // The contents must be on disk before the rename; otherwise a power loss could leave the new
    // name on incomplete data.
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (!stageOk(AtomicWriteStage::Synced)) return crashed();
    // This does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, errorText("cannot write", target, err));
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, errorText("cannot replace", target, err));
        return false;
    }
    // The rename itself reaches the disk when the folder is flushed.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The target has already been replaced by now, so a folder that cannot be opened or flushed
    // does not turn the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileAtomically(std::string_view gameName, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    return WriteFileAtomically(
        gameName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        error);
}

bool ReadWholeFile(std::string_view gameName, std::string& out, size_t maxBytes, int* errnoOut) {
    return ReadHostFile(HostPath(gameName), out, maxBytes, nullptr, errnoOut);
}

namespace {
// Counts the plain name too: base, then base.1 up to base.99.
constexpr int kCopyNames = 100;

std::string copyName(std::string_view base, int i) {
    std::string candidate(base);
    if (i > 0) candidate += "." + std::to_string(i);
    return candidate;
}
} // namespace

std::string NextCopyName(std::string_view base) {
    for (int i = 0; i < kCopyNames; ++i) {
        const std::string dest = HostPath(copyName(base, i));
        struct stat st;
        // lstat does not follow links, so a dangling link counts as taken. So does a name that
        // cannot be examined for a reason other than ENOENT.
        if (::lstat(dest.c_str(), &st) != 0 && errno == ENOENT) return dest;
    }
    return {};
}

// Nothing is reserved here: the name was free when looked up, and KeepCopyAside makes its own
// search, so it can end up with a later number.
std::string KeptAsideText(std::string_view base, std::string_view when) {
    std::string dest = NextCopyName(base);
    if (dest.empty())
        return "No name is free for a copy of the file (\"" + HostPath(base) +
               "\" and its numbered names are taken), so it will not be replaced.";
    return "The file is kept as \"" + dest + "\" when " + std::string(when) + ".";
}

std::string KeepCopyAside(std::string_view gameName, std::string_view base, std::string* error) {
    const std::string source = HostPath(gameName);
    int in = ::open(source.c_str(), O_RDONLY);
    if (in < 0) {
        setError(error, errorText("cannot read", source, errno));
        return {};
    }
    for (int i = 0; i < kCopyNames; ++i) {
        const std::string dest = HostPath(copyName(base, i));
        // O_EXCL checks and creates in one step, so an existing file is not overwritten even if it
        // appears during the search. A taken name moves on to the next number; other errors end
        // the attempt.
        int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (out < 0) {
            if (errno == EEXIST) continue;
            setError(error, errorText("cannot create", dest, errno));
            ::close(in);
            return {};
        }
        char buf[65536];
        bool ok = true;
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (!writeAll(out, buf, static_cast<size_t>(n))) {
                ok = false;
                break;
            }
        }
        // Keeps the error of the failed read or write before the calls below can change errno.
        int err = errno;
        if (ok && ::fsync(out) != 0) {
            ok = false;
            err = errno;
        }
        // The copy is closed in either case, but a close error is reported only when nothing
        // failed earlier, so the first cause is the one shown.
        if (::close(out) != 0 && ok) {
            ok = false;
            err = errno;
        }
        ::close(in);
        if (!ok) {
            ::unlink(dest.c_str());
            setError(error, errorText("cannot copy to", dest, err));
            return {};
        }
        return dest;
    }
    ::close(in);
    setError(error, "cannot keep a copy of \"" + source + "\": " + std::string(base) +
                        " and its numbered names are all taken");
    return {};
}

} // namespace platform::fs
