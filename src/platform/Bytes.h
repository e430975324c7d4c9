// Little-endian integers in file bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Reads and writes integers one byte at a time, least significant first, so neither the host's
// byte order nor the pointer's alignment matters. The pointer versions check no length: the caller
// provides two or four bytes.
inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit in an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetLEI32(const uint8_t* p) { return static_cast<int32_t>(GetLE32(p)); }

inline void PutLE32(uint8_t* p, uint32_t v) {
    // 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLEI32(uint8_t* p, int32_t v) { PutLE32(p, static_cast<uint32_t>(v)); }

inline void AppendLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace platform
