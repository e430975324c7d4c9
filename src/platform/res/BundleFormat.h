// The byte layout of a resource bundle (all integers 32-bit little-endian):
//
//   0  "MFRB"                      signature
//   4  u32 version                 kBundleVersion
//   8  u32 total size              of the whole bundle, header included
//  12  u32 CRC-32                  of the bytes from offset 16 to the end
//  16  sections, each: 4-byte tag, u32 payload length, payload
//
//   "STRS": u32 count, then per string:  u32 id, str text
//   "DLGS": u32 count, then per template: i32 id, u32 style, u32 exStyle, i32 x, y, cx, cy,
//           str caption, str font face, i32 point size, u32 item count, then per item:
//           str class, str text, u32 style, u32 exStyle, i32 x, y, cx, cy, i32 id
//   "BMPS": u32 count, then per bitmap:  i32 id, str file name
//   "CUST": u32 count, then per record:  str type, i32 id, str data
//
// where str is a u32 byte count followed by that many bytes (no terminator). Sections appear
// once each, in this order; a reader skips a tag it does not know.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::res {

constexpr uint32_t kBundleVersion = 1;
constexpr size_t kBundleHeaderSize = 16;
constexpr size_t kBundleCrcOffset = 12;

// CRC-32 (the zip/PNG polynomial) of a byte range.
uint32_t Crc32(const uint8_t* data, size_t size);

} // namespace platform::res
