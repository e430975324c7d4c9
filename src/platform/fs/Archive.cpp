/*
 * Reads and writes little-endian values over a file or a block of memory. The typed calls all end
 * in Read or Write, which move bytes through one buffer window and count the position; fill
 * refills that window from the file and Flush empties it. A memory reader uses the caller's block
 * as its window, while a memory writer appends straight to the sink. Errors are raised as
 * ArchiveException, and a writer should be closed explicitly, since the destructor swallows them.
 */
#include "platform/fs/Archive.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char* causeText(ArchiveException::Cause cause) {
    switch (cause) {
    case ArchiveException::none: return "no error";
    case ArchiveException::generic: return "cannot be opened, read or written";
    case ArchiveException::readOnly: return "is open for reading only";
    case ArchiveException::endOfFile: return "ends too early";
    case ArchiveException::writeOnly: return "is open for writing only";
    case ArchiveException::badIndex: return "holds a bad index";
    case ArchiveException::badClass: return "is not of the expected kind or is damaged";
    case ArchiveException::badSchema: return "has an unknown version";
    }
    return "has an unknown fault";
}

} // namespace

// The base class is initialised before the members, so the message is built from fileName before
// the name is moved away.
ArchiveException::ArchiveException(Cause cause, std::string fileName)
    : std::runtime_error("the file \"" + fileName + "\" " + causeText(cause)), m_cause(cause),
      m_strFileName(std::move(fileName)) {}

Archive::Archive(const std::string& hostPath, Mode mode, size_t bufferSize)
    : m_mode(mode), m_source(file), m_strName(hostPath) {
    // With an empty buffer the loop in Write would take 0 bytes each time and never end.
    if (bufferSize == 0) bufferSize = kDefaultBufferSize;
    int flags = mode == load ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    m_fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0644);
    if (m_fd < 0) fail(ArchiveException::generic);
    if (mode == load) {
        struct stat st;
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            // The destructor does not run when a constructor throws, so the descriptor has to be
            // closed by hand before fail.
            m_fd = -1;
            fail(ArchiveException::generic);
        }
        m_nFileSize = static_cast<uint64_t>(st.st_size);
    }
    m_buffer.resize(bufferSize);
    // The buffer is not resized after this, which keeps m_pData valid.
    m_pData = m_buffer.data();
}

Archive::Archive(const void* data, size_t size, std::string name)
    : m_mode(load), m_source(memory), m_strName(std::move(name)) {
    m_pData = static_cast<const uint8_t*>(data);
    // A null block counts as empty whatever size says, so the first read of a byte raises
    // endOfFile.
    m_nEnd = m_pData ? size : 0;
}

Archive::Archive(std::vector<uint8_t>& sink, std::string name)
    : m_mode(store), m_source(memory), m_strName(std::move(name)), m_pSink(&sink) {}

Archive::~Archive() {
    // An exception that left a destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

void Archive::fail(ArchiveException::Cause cause) const { throw ArchiveException(cause, m_strName); }

uint64_t Archive::BytesLeft() const {
    if (m_mode != load || m_bClosed) return 0;
    if (m_source == memory) return m_nEnd - m_nAt;
    // A file that grew after opening can be read past its recorded size; the comparison keeps the
    // unsigned difference from wrapping.
    return m_nFileSize > m_nPosition ? m_nFileSize - m_nPosition : 0;
}

void Archive::fill() {
    if (m_source == memory || m_bClosed) fail(ArchiveException::endOfFile);
    ssize_t got;
    do {
        // read may return less than asked for. That is no error: m_nEnd records what came and Read
        // calls again for the rest.
        got = ::read(m_fd, m_buffer.data(), m_buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) fail(ArchiveException::generic);
    if (got == 0) fail(ArchiveException::endOfFile);
    m_nAt = 0;
    m_nEnd = static_cast<size_t>(got);
}

void Archive::Read(void* dst, size_t n) {
    if (m_mode != load) fail(ArchiveException::writeOnly);
    if (m_bClosed) fail(ArchiveException::generic);
    auto* out = static_cast<uint8_t*>(dst);
    while (n > 0) {
        // A read of 10 bytes with 3 buffered copies 3, refills, then copies up to 7 more. A read
        // of 0 bytes never refills, so it succeeds even at the end of the file.
        if (m_nAt == m_nEnd) fill();
        size_t take = std::min(n, m_nEnd - m_nAt);
        std::memcpy(out, m_pData + m_nAt, take);
        m_nAt += take;
        m_nPosition += take;
        out += take;
        n -= take;
    }
}

uint8_t Archive::ReadUInt8() {
    uint8_t b;
    Read(&b, 1);
    return b;
}

uint32_t Archive::ReadUInt32() {
    uint8_t b[4];
    Read(b, 4);
    // Shifting makes the result independent of the host's byte order: 78 56 34 12 gives
    // 0x12345678. The casts keep a high top byte from being shifted into the sign of an int.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int32_t Archive::ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

float Archive::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

std::string Archive::ReadBytes(uint64_t n) {
    if (m_mode != load) fail(ArchiveException::writeOnly);
    if (n > BytesLeft()) fail(ArchiveException::endOfFile);
    std::string s(static_cast<size_t>(n), '\0');
    Read(s.data(), s.size());
    return s;
}

void Archive::Write(const void* src, size_t n) {
    if (m_mode != store) fail(ArchiveException::readOnly);
    if (m_bClosed) fail(ArchiveException::generic);
    const auto* in = static_cast<const uint8_t*>(src);
    if (m_source == memory) {
        m_pSink->insert(m_pSink->end(), in, in + n);
        m_nPosition += n;
        return;
    }
    while (n > 0) {
        // The buffer is flushed when it is full and more bytes arrive, so one filled exactly stays
        // pending until the next Write, Flush or Close.
        if (m_nEnd == m_buffer.size()) Flush();
        size_t take = std::min(n, m_buffer.size() - m_nEnd);
        std::memcpy(m_buffer.data() + m_nEnd, in, take);
        m_nEnd += take;
        m_nPosition += take;
        in += take;
        n -= take;
    }
}

void Archive::WriteUInt8(uint8_t v) { Write(&v, 1); }

void Archive::WriteUInt32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
}

void Archive::WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }

void Archive::WriteFloat(float v) { WriteUInt32(std::bit_cast<uint32_t>(v)); }

void Archive::WriteBytes(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

void Archive::Flush() {
    // For a reader m_nEnd marks the bytes buffered for reading, so clearing it here would lose
    // them.
    if (m_mode != store || m_source != file || m_bClosed) return;
    size_t done = 0;
    while (done < m_nEnd) {
        ssize_t put = ::write(m_fd, m_buffer.data() + done, m_nEnd - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            m_nEnd = 0; // what could not be written is dropped; the error says so
            fail(ArchiveException::generic);
        }
        done += static_cast<size_t>(put);
    }
    m_nEnd = 0;
}

void Archive::Close() {
    if (m_bClosed) return;
    if (m_source == file) {
        // After a failed flush the archive is still marked closed before the error goes on; the
        // destructor's own Close then returns at once instead of closing the descriptor again.
        try {
            Flush();
        } catch (...) {
            ::close(m_fd);
            m_fd = -1;
            m_bClosed = true;
            throw;
        }
        // A failed close matters to a writer, whose data may not have arrived, but not to a
        // reader.
        bool ok = ::close(m_fd) == 0 || m_mode == load;
        m_fd = -1;
        m_bClosed = true;
        if (!ok) fail(ArchiveException::generic);
        return;
    }
    m_bClosed = true;
}

} // namespace platform
