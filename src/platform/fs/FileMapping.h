// Files mapped into memory: an open file (the "file handle") and a mapped view of it (the
// "mapping"). Files are named as the game names them (see Files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::fs {

enum class MapAccess {
    Read,      // an existing file, read only
    ReadWrite, // read and write; the file is created when it does not exist
};

// An open regular file for mapping. Folders and other non-files do not open.
class MapFile {
public:
    MapFile() = default;
    MapFile(const MapFile&) = delete;
    MapFile& operator=(const MapFile&) = delete;
    ~MapFile() { Close(); }

    bool Open(std::string_view gameName, MapAccess access);
    bool IsOpen() const { return m_fd >= 0; }
    MapAccess Access() const { return m_access; }
    // The current size in bytes, or -1 when closed.
    int64_t Size() const;
    // Sets the end of the file at size bytes (growing or shrinking it).
    bool Truncate(int64_t size);
    void Close();
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
    MapAccess m_access = MapAccess::Read;
};

// A view of a whole mapping of an open file.
class MapView {
public:
    MapView() = default;
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;
    ~MapView() { Unmap(); }

    // Maps length bytes from the start of the file. Length 0 maps the whole file, which fails
    // for an empty file. A file opened for writing that is shorter than length grows to length
    // first (its new bytes are zero); with read access only the bytes there are can be mapped,
    // so a longer length fails.
    bool Map(MapFile& file, size_t length);
    void Unmap();
    bool IsMapped() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    size_t Length() const { return m_length; }

private:
    uint8_t* m_data = nullptr;
    size_t m_length = 0;
};

} // namespace platform::fs
