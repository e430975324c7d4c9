// WAV files: a read-only mapping of a file, a tolerant reader of PCM WAV files and a writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::wav {

// A whole file mapped read-only; empty (Data() null, Size() 0) when closed or on failure.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False for a missing, unreadable or empty file.
    bool Open(const std::string& hostPath);
    void Close();
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The sound of a PCM WAV file.
struct PcmInfo {
    int channels = 0;
    int samplesPerSec = 0;
    int bitsPerSample = 0;
    const uint8_t* data = nullptr; // inside the bytes given to Parse
    size_t dataSize = 0;           // whole frames only
};

// Reads a RIFF WAVE file of PCM samples (8 or 16 bits, 1 or 2 channels) with its chunks in
// any order (padding bytes after odd chunks honoured). A data chunk longer than the file is
// cut to the bytes there are. False with a reason for anything else.
bool Parse(const uint8_t* bytes, size_t size, PcmInfo& out, std::string* error = nullptr);

// A 16-bit PCM WAV file of interleaved samples.
std::vector<uint8_t> Build16(const int16_t* samples, size_t frames, int channels, int samplesPerSec);
bool Write16(const std::string& hostPath, const int16_t* samples, size_t frames, int channels,
             int samplesPerSec);

} // namespace platform::wav
