/*
 * Loads a regular file into a caller's string or byte vector, with one template doing the work for
 * both overloads. A call opens the path, inspects the open descriptor, then reads blocks until end
 * of file. Each failure goes through one lambda that reports the cause and empties the output, so
 * callers never see partial contents.
 */
#include "platform/fs/WholeFile.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

template <class Bytes>
bool readHost(const std::string& path, Bytes& out, size_t maxBytes, std::string* error,
              int* errnoOut) {
    out.clear();
    auto failWith = [&](int err) {
        if (errnoOut) *errnoOut = err;
        if (error) {
            *error = "cannot read \"" + path + "\": ";
            *error += err == EFBIG ? "larger than " + std::to_string(maxBytes) + " bytes"
                                   : std::string(std::strerror(err));
        }
        out.clear();
        return false;
    };
    // Not blocking: a pipe where a file should be is refused below instead of waiting for a
    // writer (reads of a regular file are not affected).
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failWith(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may change errno.
        int err = errno;
        ::close(fd);
        return failWith(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failWith(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // Refuses an oversized file before reserving memory for it; exactly maxBytes is accepted.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return failWith(EFBIG);
    }
    log::Verbose("read " + path);
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return failWith(err);
        }
        if (n == 0) break;
        // The size from fstat is only a snapshot: the file may grow while it is read, so the limit
        // is enforced again on the bytes received.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return failWith(EFBIG);
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    if (errnoOut) *errnoOut = 0;
    return true;
}

} // namespace

bool ReadHostFile(const std::string& hostPath, std::string& out, size_t maxBytes,
                  std::string* error, int* errnoOut) {
    return readHost(hostPath, out, maxBytes, error, errnoOut);
}

bool ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& out, size_t maxBytes,
                  std::string* error, int* errnoOut) {
    return readHost(hostPath, out, maxBytes, error, errnoOut);
}

} // namespace platform::fs
