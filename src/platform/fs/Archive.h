// A buffered binary archive over a file or a block of memory: the reader and writer the game's
// own file formats go through. Values are little-endian; every read is checked against the
// bytes there are, and a read past the end raises ArchiveException(endOfFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ArchiveException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        generic = 1,   // the file could not be opened, read or written
        readOnly = 2,  // writing to an archive that reads
        endOfFile = 3, // reading past the end
        writeOnly = 4, // reading from an archive that writes
        badIndex = 5,
        badClass = 6,  // unknown tag or damaged contents
        badSchema = 7,
    };

    ArchiveException(Cause cause, std::string fileName);

    Cause m_cause;
    std::string m_strFileName;
};

class Archive {
public:
    enum Mode { load, store };
    static constexpr size_t kDefaultBufferSize = 4096;

    // Opens a host file for reading (load) or creates/truncates it for writing (store).
    // Raises ArchiveException(generic) when the file cannot be opened.
    Archive(const std::string& hostPath, Mode mode, size_t bufferSize = kDefaultBufferSize);
    // Reads the given bytes, which must outlive the archive.
    Archive(const void* data, size_t size, std::string name = "(memory)");
    // Appends everything written to sink.
    explicit Archive(std::vector<uint8_t>& sink, std::string name = "(memory)");
    ~Archive(); // flushes a writing archive, ignoring errors: call Close to see them

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    const std::string& GetFileName() const { return m_strName; }
    // Bytes read or written so far.
    uint64_t GetPosition() const { return m_nPosition; }
    // Reading: the bytes not yet read (0 when writing).
    uint64_t BytesLeft() const;

    // Reads exactly n bytes; fewer left raises endOfFile (what was there is consumed).
    void Read(void* dst, size_t n);
    uint8_t ReadUInt8();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    float ReadFloat();
    // n bytes as a string; n beyond the bytes left raises endOfFile before anything is allocated.
    std::string ReadBytes(uint64_t n);

    void Write(const void* src, size_t n);
    void WriteUInt8(uint8_t v);
    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteFloat(float v);
    void WriteBytes(std::string_view bytes);

    // Writes out the buffer; raises generic when the file cannot take it.
    void Flush();
    // Flushes and closes the file; later use is an error.
    void Close();

private:
    enum Source { file, memory };

    void fill();
    [[noreturn]] void fail(ArchiveException::Cause cause) const;

    Mode m_mode;
    Source m_source;
    std::string m_strName;
    int m_fd = -1;
    uint64_t m_nFileSize = 0; // reading a file: its size at opening
    uint64_t m_nPosition = 0;

    // Reading: m_pData[m_nAt .. m_nEnd) is what is buffered (the memory block itself, or the
    // file buffer). Writing a file: m_buffer[0 .. m_nEnd) is pending.
    std::vector<uint8_t> m_buffer;
    const uint8_t* m_pData = nullptr;
    size_t m_nAt = 0;
    size_t m_nEnd = 0;
    std::vector<uint8_t>* m_pSink = nullptr;
    bool m_bClosed = false;
};

} // namespace platform
