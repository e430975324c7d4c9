// Device contexts and bitmaps: text, pixels, bitmap copies, fills and focus rectangles drawn
// into a 5-6-5 surface or into a bitmap selected into a memory device context.
#pragma once

#include "platform/gfx/Bmp.h"
#include "platform/gfx/Font.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::gfx {
class Surface;
}

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operation of a bitmap copy.
constexpr DWORD SRCCOPY = 0x00CC0020;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 16;
    void* bmBits = nullptr;
};

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
};

// A GDI bitmap: a 5-6-5 picture.
class CBitmap {
public:
    CBitmap() = default;
    virtual ~CBitmap() = default;

    // The program's bitmap resource of that id (its image file, found from the game root).
    BOOL LoadBitmap(UINT id);
    // A bitmap file by its host path.
    BOOL LoadFromFile(const std::string& hostPath);
    BOOL CreateBitmap(int width, int height);
    BOOL DeleteObject();
    int GetBitmap(BITMAP* out) const;
    bool IsNull() const { return !m_image; }
    platform::Image565* Image() const { return m_image.get(); }
    // Why the last load failed.
    const std::string& LastError() const { return m_error; }

private:
    std::shared_ptr<platform::Image565> m_image;
    std::string m_error;
};

class CDC;
using HDC = CDC*;

// A device context. One made by a surface (Surface::GetDC) draws into that surface; one
// made by CreateCompatibleDC draws into the bitmap selected into it.
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    static CDC* FromHandle(HDC hdc) { return hdc; }
    HDC GetSafeHdc() { return this; }

    BOOL CreateCompatibleDC(CDC* other);
    BOOL DeleteDC();

    // Selection returns what was selected before (the default font for a fresh context).
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CFont* GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // Text in the rectangle with the DT_ format. Returns the text's height, or with
    // DT_VCENTER / DT_BOTTOM (single line) the distance from the top to the text's bottom.
    // DT_CALCRECT measures instead: the rectangle's right and bottom are moved to bound the
    // text, nothing is drawn.
    int DrawText(std::string_view text, RECT* rect, UINT format);
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    SIZE GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    // CLR_INVALID outside the drawing area.
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF c);
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    void FillSolidRect(const RECT& rect, COLORREF c);
    // The dotted focus rectangle: every other pixel of the border inverted (drawing it twice
    // removes it).
    void DrawFocusRect(const RECT& rect);

    // The drawing area (0 by 0 for a memory context without a bitmap).
    int Width() const;
    int Height() const;

private:
    friend class platform::gfx::Surface;
    explicit CDC(platform::gfx::Surface* surface);

    struct Target {
        uint16_t* pixels = nullptr;
        int width = 0, height = 0, pitch = 0;
    };
    Target GetTarget() const;
    platform::gfx::Font* Face() const;

    platform::gfx::Surface* m_surface = nullptr; // reference held
    CBitmap* m_bitmap = nullptr;
    bool m_memory = false;
    CFont* m_font = nullptr; // null: the default font
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
};

namespace platform::gfx {

// The font a device context holds before another is selected.
CFont* DefaultFont();

} // namespace platform::gfx
