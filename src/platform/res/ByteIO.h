// Little-endian byte writing and bounds-checked reading for the resource bundle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform::res::bytes {

// Writer appends to one growing buffer and Reader walks over bytes it doesn't own, with the same
// field forms on both sides, so what Str or Blob writes the matching read takes back.
class Writer {
public:
    void U32(uint32_t v) {
        // Lowest byte first by shifting, so the host's byte order plays no part: 0x01020304 goes
        // out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Raw(const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    // Length (u32) then the bytes.
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Blob(const std::vector<uint8_t>& v) {
        U32(static_cast<uint32_t>(v.size()));
        Raw(v.data(), v.size());
    }
    // Overwrites four bytes already written, for values known only at the end; at + 4 must not
    // exceed Size(), as nothing is checked or grown here.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t Size() const { return m_out.size(); }
    std::vector<uint8_t>& Bytes() { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

// Every read checks the bytes that remain; the first failure sticks, later reads give zeros.
class Reader {
public:
    // Only the pointer is kept, so the bytes must outlive this reader and any taken from it with
    // Sub.
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    size_t Pos() const { return m_pos; }
    // Zero after a failure too, so a loop on Left() > 0 ends.
    size_t Left() const { return m_ok ? m_size - m_pos : 0; }

    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool Raw(void* out, size_t n) {
        if (!Need(n)) return false;
        if (n) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    std::string Str() {
        uint32_t n = U32();
        // A length beyond the remaining bytes fails here, before anything is allocated for it.
        if (!Need(n)) return {};
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    std::vector<uint8_t> Blob() {
        uint32_t n = U32();
        if (!Need(n)) return {};
        std::vector<uint8_t> v(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return v;
    }
    // A reader over the next n bytes; this one moves past them.
    Reader Sub(size_t n) {
        // Both readers end up failed: this one through Need, the returned one through Failed.
        if (!Need(n)) return Reader(nullptr, 0).Failed();
        Reader r(m_data + m_pos, n);
        m_pos += n;
        return r;
    }

private:
    // Compares with what is left instead of adding n to m_pos, which could wrap; m_pos never
    // passes m_size, so the subtraction can't.
    bool Need(size_t n) {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    Reader Failed() {
        m_ok = false;
        return *this;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace platform::res::bytes
