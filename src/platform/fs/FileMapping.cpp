/*
 * Opens regular files and maps them into memory as shared views. A MapFile owns the descriptor and
 * the access it was opened with; MapView reads both, settles the length and asks the kernel for
 * the mapping. Opening or mapping again first releases what the object held, so a failed call
 * leaves it empty.
 */
#include "platform/fs/FileMapping.h"
#include "platform/Log.h"

#include "platform/fs/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

bool MapFile::Open(std::string_view gameName, MapAccess access) {
    Close();
    const std::string path = HostPath(gameName);
    int flags = access == MapAccess::Read ? O_RDONLY : (O_RDWR | O_CREAT);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st;
    // A read-only open succeeds on a folder too, so the type is checked on the open descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_access = access;
    log::Verbose("opened " + path);
    return true;
}

int64_t MapFile::Size() const {
    if (m_fd < 0) return -1;
    struct stat st;
    if (::fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool MapFile::Truncate(int64_t size) {
    if (m_fd < 0 || size < 0 || m_access != MapAccess::ReadWrite) return false;
    int r;
    do {
        r = ::ftruncate(m_fd, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

void MapFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool MapView::Map(MapFile& file, size_t length) {
    Unmap();
    if (!file.IsOpen()) return false;
    int64_t size = file.Size();
    if (size < 0) return false;
    const bool writable = file.Access() == MapAccess::ReadWrite;
    if (length == 0) {
        // mmap refuses a zero length, so an empty file cannot be mapped whole.
        if (size == 0) return false;
        length = static_cast<size_t>(size);
    } else if (static_cast<uint64_t>(size) < length) {
        // Mapping past the end would fault on use: a writable file grows, a read-only one fails.
        if (!writable || !file.Truncate(static_cast<int64_t>(length))) return false;
    }
    int prot = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    // MAP_SHARED carries writes through to the file. The mapping outlives the descriptor, so the
    // MapFile may be closed while the view is in use.
    void* p = ::mmap(nullptr, length, prot, MAP_SHARED, file.Descriptor(), 0);
    if (p == MAP_FAILED) return false;
    m_data = static_cast<uint8_t*>(p);
    m_length = length;
    return true;
}

void MapView::Unmap() {
    if (m_data) ::munmap(m_data, m_length);
    m_data = nullptr;
    m_length = 0;
}

} // namespace platform::fs
