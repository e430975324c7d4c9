/*
 * Maps sound files into memory, finds the samples in PCM WAV data and lays out new 16-bit WAV
 * files. A mapping supplies the bytes; the parser walks the chunks in them and returns a pointer
 * into the same bytes, so the mapping must stay open as long as the result is used. In the other
 * direction, the writer saves the bytes that the builder puts together.
 */
#include "platform/audio/Wav.h"
#include "platform/Log.h"
#include "platform/Bytes.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wav {

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& hostPath) {
    // Dropping the old mapping first means that a failed Open leaves the object empty, and that
    // pointers into the previous file are no longer valid.
    Close();
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // A zero length is refused here because mmap rejects it; folders and devices are refused as
    // well.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    // The mapping outlives the descriptor, which can therefore be closed at once.
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    log::Verbose("read " + hostPath);
    if (p == MAP_FAILED) return false;
    m_data = static_cast<const uint8_t*>(p);
    m_size = static_cast<size_t>(st.st_size);
    return true;
}

void MappedFile::Close() {
    if (m_data) ::munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xFFFE;
// The PCM sub-format's identifier, 00000001-0000-0010-8000-00AA00389B71, as stored.
constexpr uint8_t kSubFormatPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

} // namespace

bool Parse(const uint8_t* bytes, size_t size, PcmInfo& out, std::string* error) {
    out = PcmInfo{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    bool haveFmt = false;
    int tag = 0;
    size_t pos = 12;
    // A chunk needs its 8-byte header. pos never passes size, so the subtraction for avail cannot
    // wrap.
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes + pos;
        uint64_t len = platform::GetLE32(chunk + 4);
        const uint8_t* body = chunk + 8;
        size_t avail = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) return fail(error, "short format chunk");
            tag = platform::GetLE16(body);
            out.channels = platform::GetLE16(body + 2);
            out.samplesPerSec = static_cast<int>(platform::GetLE32(body + 4));
            out.bitsPerSample = platform::GetLE16(body + 14);
            haveFmt = true;
            // The extensible header: PCM when its sub-format is, with every bit of the
            // container used (as other tools write 8- and 16-bit files).
            if (tag == kFormatExtensible) {
                // 40 is the 16 basic bytes, the 2-byte extension length and the 22 bytes of
                // extension that hold the sub-format.
                if (len < 40 || avail < 40 || platform::GetLE16(body + 16) < 22)
                    return fail(error, "short extensible format chunk");
                const int valid = platform::GetLE16(body + 18);
                if (std::memcmp(body + 24, kSubFormatPcm, 16) == 0 &&
                    (valid == 0 || valid == out.bitsPerSample))
                    tag = kFormatPcm;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The frame size used below comes from the format chunk, so the samples make no sense
            // before it.
            if (!haveFmt) return fail(error, "data before the format chunk");
            if (tag != kFormatPcm) return fail(error, "not PCM samples");
            if (out.channels < 1 || out.channels > 2) return fail(error, "only mono and stereo play");
            if (out.bitsPerSample != 8 && out.bitsPerSample != 16) return fail(error, "only 8 and 16 bits play");
            if (out.samplesPerSec < 1000 || out.samplesPerSec > 200000) return fail(error, "odd sample rate");
            // With len 1000 but 403 bytes available in 16-bit stereo, n is 403, the frame is 4
            // bytes and dataSize becomes 400.
            size_t n = static_cast<size_t>(len < avail ? len : avail);
            size_t frame = static_cast<size_t>(out.channels) * (out.bitsPerSample / 8);
            out.data = body;
            out.dataSize = n - n % frame;
            return true;
        }
        // Chunks start on even offsets: one at 12 with len 5 is followed by one at 12 + 8 + 5 + 1
        // = 26. The 64-bit sum cannot overflow with a 32-bit len.
        uint64_t next = static_cast<uint64_t>(pos) + 8 + len + (len & 1);
        if (next > size) break;
        pos = static_cast<size_t>(next);
    }
    return fail(error, "no data chunk");
}

std::vector<uint8_t> Build16(const int16_t* samples, size_t frames, int channels, int samplesPerSec) {
    std::vector<uint8_t> v;
    uint32_t dataBytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * 2);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36.
    platform::AppendLE32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    platform::AppendLE32(v, 16);
    platform::AppendLE16(v, 1);
    platform::AppendLE16(v, static_cast<uint16_t>(channels));
    platform::AppendLE32(v, static_cast<uint32_t>(samplesPerSec));
    platform::AppendLE32(v, static_cast<uint32_t>(samplesPerSec * channels * 2));
    platform::AppendLE16(v, static_cast<uint16_t>(channels * 2));
    platform::AppendLE16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    platform::AppendLE32(v, dataBytes);
    size_t n = frames * static_cast<size_t>(channels);
    for (size_t i = 0; i < n; ++i) platform::AppendLE16(v, static_cast<uint16_t>(samples[i]));
    return v;
}

bool Write16(const std::string& hostPath, const int16_t* samples, size_t frames, int channels, int samplesPerSec) {
    std::vector<uint8_t> v = Build16(samples, frames, channels, samplesPerSec);
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
    // fclose comes first in the condition so that it runs even after a short write; it can also
    // report buffered bytes that failed to reach the file.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace platform::wav
