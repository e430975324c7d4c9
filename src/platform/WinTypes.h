// Small value types the game's code passes around: integers of fixed width as the game's
// formats and messages use them, rectangles, points, sizes and colours.
#pragma once

#include <cstdint>

using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using COLORREF = uint32_t; // 0x00BBGGRR

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// Each channel is cut to its low eight bits, with red lowest: RGB(0x11, 0x22, 0x33) is 0x00332211.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Going through uint32_t keeps a set top bit from spreading into the upper half of a 64-bit
// LPARAM. A negative coordinate is kept as its low 16 bits: -5 is stored as 0xFFFB, and LOWORD
// returns 65531 until it is cast to a signed 16-bit type.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}

struct POINT {
    LONG x = 0, y = 0;
};

struct SIZE {
    LONG cx = 0, cy = 0;
};

// The right and bottom edges lie outside: a rectangle from 0 to 10 is 10 wide and contains x = 9
// but not x = 10.
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// Result codes of the device services.
constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED holds for it; compare with S_OK to tell the two apart.
constexpr HRESULT S_FALSE = 1;
// The top bit makes this negative as an HRESULT, which is what FAILED tests.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
