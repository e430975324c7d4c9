// CSurface, the one 2-D picture type of the game (menu bitmaps, control images, the primary
// chain, textures), and CD3DSurface, the primary chain the 3-D device renders into.
#pragma once

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Surface.h"
#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// The device context lent by CSurface::GetDC and the surface that gave it.
struct CSurfaceDC {
    CDC* pDC = nullptr;
    platform::gfx::Surface* pSurface = nullptr; // null: a context that draws nowhere
    int nNesting = 0;
};

class CSurface {
public:
    explicit CSurface(int nBitmapID = 0);
    virtual ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // The primary surface, with a flipping chain of nBackBuffers when above 0 (fewer when
    // the display refuses them). 1 on success.
    virtual int CreatePrimary(int nBackBuffers);
    virtual int CreateOffscreen(int nWidth, int nHeight, int nBackBuffers, int bSystemMemory);
    virtual void Release();
    // 0 or the display's result code.
    virtual HRESULT CreateFromDesc(platform::gfx::SurfaceDesc& desc);

    // Replaces the contents by a bitmap (a resource id or an image-file id), sized to it.
    // 1 when it was copied in through the surface's own device context. Raises the integer 1
    // for an id that is neither a resource nor a readable image file.
    int LoadBitmap(int nID, int bSystemMemory);

    SIZE GetSize() const { return SIZE{m_nWidth, m_nHeight}; }
    RECT GetRect() const { return RECT{0, 0, m_nWidth, m_nHeight}; }

    // 0 when done or when there was nothing to do, else the display's error.
    HRESULT BltFast(CSurface* pSource, const RECT& rcSource, int x, int y);
    HRESULT Blt(CSurface* pSource, const RECT& rcSource, const RECT& rcDest);
    HRESULT Flip();
    void CopyFrontToBack(int bAllBuffers);

    void SetColorKey(COLORREF color);
    void Fill(COLORREF color);
    DWORD FillRect(const RECT& rc, COLORREF color);

    // A device context on the drawing surface; a surface that holds nothing lends one that
    // draws nowhere. Nested calls share one context until the last ReleaseDC.
    CDC* GetDC();
    void ReleaseDC();
    void DrawText(std::string_view text, const RECT& rc, UINT nFormat, COLORREF color, CFont* pFont);

    // For the renderers and the video: the surfaces themselves (no reference added).
    platform::gfx::Surface* GetFront() const { return m_pFront; }
    platform::gfx::Surface* GetBack() const { return m_pBack; }
    // The back buffer when there is one, else the front surface.
    platform::gfx::Surface* GetDrawSurface() const { return m_pBack ? m_pBack : m_pFront; }
    const platform::gfx::SurfaceDesc& GetDesc() const { return m_desc; }
    int HasColorKey() const { return m_bColorKey; }
    int GetBackBufferCount() const { return m_nBackBuffers; }
    bool IsEmpty() const { return m_pFront == nullptr; }

    // The primary chain made last by CreatePrimary (null when there is none).
    static CSurface* GetPrimaryChain();

protected:
    platform::gfx::Surface* m_pFront = nullptr;
    platform::gfx::Surface* m_pBack = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CSurfaceDC* m_pDC = nullptr;
    int m_bColorKey = 0;
    int m_nBackBuffers = 0;
    platform::gfx::SurfaceDesc m_desc;

    // The description of a primary surface with that many back buffers and extra caps.
    static platform::gfx::SurfaceDesc PrimaryDesc(int nBackBuffers, DWORD extraCaps);
    int CreatePrimaryWithCaps(int nBackBuffers, DWORD extraCaps);
};

// The primary chain with its Z buffer, the 3-D device's render target.
class CD3DSurface : public CSurface {
public:
    CD3DSurface() = default;
    ~CD3DSurface() override;

    int CreatePrimary(int nBackBuffers) override;
    void CreateZBuffer(int nWidth, int nHeight);

    // The Z buffer attached to the render target, or null.
    platform::gfx::Surface* GetZBuffer() const { return m_pZBuffer; }
    // Where the 3-D device draws: the back buffer, or the front surface without one.
    platform::gfx::Surface* GetRenderTarget() const { return GetDrawSurface(); }

protected:
    platform::gfx::Surface* m_pZBuffer = nullptr;
};

// The pixel value a surface stores for a colour; CLR_INVALID reads the pixel at (0, 0).
// 0xFFFFFFFF when the surface cannot be read.
DWORD ColorMatch(platform::gfx::Surface* pSurface, COLORREF color);

// The Z-buffer bit mask found by the first Z-buffer format enumeration (0 until then).
DWORD GetZBufferBitMask();
