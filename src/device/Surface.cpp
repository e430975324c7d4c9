/*
 * A CSurface owns a front surface and, in a flipping chain, one attached back surface, both made
 * through CreateFromDesc and given up in Release. Bitmaps, fills, copies and text then go to the
 * draw surface, with GDI work sharing one counted device context. CD3DSurface adds a Z buffer to a
 * primary chain. The last primary chain created and the Z-buffer bit mask are shared by the whole
 * file.
 */
#include "device/Surface.h"

#include "device/DirectDraw.h"
#include "device/ImageFiles.h"
#include "platform/fs/Files.h"
#include "platform/GlobalPtr.h"

#include <algorithm>
#include <bit>
#include <cstring>

using platform::gfx::Surface;
using platform::gfx::SurfaceDesc;

namespace {

// Guards the staging path of LoadBitmap against recursion.
int s_bStaging = 0;
// The Z-buffer bit mask of the first Z-buffer format enumeration.
DWORD s_dwZBitMask = 0;
// The primary chain made last.
CSurface* s_pPrimaryChain = nullptr;

platform::gfx::Display* DD4() { return GlobalPtr<CDirectDraw>::Get()->GetDD4(); }

} // namespace

DWORD GetZBufferBitMask() { return s_dwZBitMask; }

// Finds the surface's raw value for a colour by letting GDI write it to the top left pixel and
// reading that pixel back; the old pixel is then restored. With CLR_INVALID nothing is written and
// the pixel's present value is returned. A failed lock gives 0xFFFFFFFF.
DWORD ColorMatch(Surface* pSurface, COLORREF color) {
    if (!pSurface) throw CAutoRelease<Surface>::error{};
    COLORREF old = CLR_INVALID;
    bool changed = false;
    CDC* dc = nullptr;
    if (color != CLR_INVALID && SUCCEEDED(pSurface->GetDC(&dc))) {
        old = dc->GetPixel(0, 0);
        dc->SetPixel(0, 0, color);
        pSurface->ReleaseDC(dc);
        changed = true;
    }
    DWORD value = 0xFFFFFFFFu;
    SurfaceDesc desc;
    HRESULT hr;
    while ((hr = pSurface->Lock(nullptr, desc, DDLOCK_WAIT)) == DDERR_WASSTILLDRAWING) {
    }
    if (SUCCEEDED(hr)) {
        // The first pixel, read no wider than the pixel is.
        const DWORD bits = desc.pixelFormat.bitCount;
        // Rounds up to whole bytes: 15 or 16 bits read 2 bytes, 24 bits read 3. The clamp keeps
        // the copy within raw.
        const size_t bytes = std::clamp<size_t>((bits + 7) / 8, 1, 4);
        uint8_t raw[4] = {};
        std::memcpy(raw, desc.surface, bytes);
        value = DWORD(raw[0]) | (DWORD(raw[1]) << 8) | (DWORD(raw[2]) << 16) | (DWORD(raw[3]) << 24);
        // Drops bits beyond the pixel, so 15 bits keep 0x7FFF. A depth of 32 is left out because
        // shifting a 32-bit value by 32 is undefined.
        if (bits < 32) value &= (1u << bits) - 1;
        pSurface->Unlock(nullptr);
    }
    // This comes after the Unlock, so that the context is not requested while the surface is still
    // locked.
    if (changed && old != CLR_INVALID && SUCCEEDED(pSurface->GetDC(&dc))) {
        dc->SetPixel(0, 0, old);
        pSurface->ReleaseDC(dc);
    }
    return value;
}

// ---- CSurface ----

CSurface::CSurface(int nBitmapID) {
    // Id 0 makes an empty object; for another id, a bitmap that cannot be found makes the
    // constructor throw.
    if (nBitmapID != 0) LoadBitmap(nBitmapID, 0);
}

CSurface::~CSurface() { CSurface::Release(); }

CSurface* CSurface::GetPrimaryChain() { return s_pPrimaryChain; }

void CSurface::Release() {
    // A context still lent out goes back first.
    if (m_pDC) {
        // Forcing the count to 1 makes the next call free the context however many GetDC calls are
        // open. It has to happen before the surfaces below are released.
        m_pDC->nNesting = 1;
        ReleaseDC();
    }
    if (m_pBack) {
        m_pBack->Release();
        m_pBack = nullptr;
    }
    if (m_pFront) {
        m_pFront->Release();
        m_pFront = nullptr;
    }
    m_bColorKey = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nBackBuffers = 0;
    if (s_pPrimaryChain == this) s_pPrimaryChain = nullptr;
}

// On success desc is overwritten with what was really created, and m_desc keeps a copy whose masks
// FillRect uses. On failure the object is left empty, since any earlier surfaces have already been
// released.
HRESULT CSurface::CreateFromDesc(SurfaceDesc& desc) {
    platform::gfx::Display* dd = DD4();
    if (m_pFront) Release();
    Surface* s = nullptr;
    HRESULT hr = dd->CreateSurface(desc, &s);
    if (hr != DD_OK) return hr;
    m_pFront = s;
    m_pFront->GetSurfaceDesc(desc);
    m_nWidth = int(desc.width);
    m_nHeight = int(desc.height);
    m_pFront->GetSurfaceDesc(m_desc);
    m_pFront->EnumAttachedSurfaces([this](Surface* attached, const SurfaceDesc&) {
        // The callback's reference is taken over by m_pBack. Should several surfaces be attached,
        // the last one stays and the earlier ones are released.
        if (m_pBack) m_pBack->Release();
        m_pBack = attached;
        return true;
    });
    m_nBackBuffers = int(desc.backBufferCount);
    return 0;
}

SurfaceDesc CSurface::PrimaryDesc(int nBackBuffers, DWORD extraCaps) {
    SurfaceDesc d;
    d.flags = DDSD_CAPS;
    d.caps.caps = DDSCAPS_PRIMARYSURFACE | extraCaps;
    if (nBackBuffers > 0) {
        d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.backBufferCount = DWORD(nBackBuffers);
        d.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | extraCaps;
    }
    return d;
}

int CSurface::CreatePrimaryWithCaps(int nBackBuffers, DWORD extraCaps) {
    Release();
    // Settles for fewer back buffers when creation fails: a request for 2 tries 2, then 1, then 0,
    // and only a failure at 0 returns 0.
    for (int n = std::max(0, nBackBuffers);; --n) {
        SurfaceDesc d = PrimaryDesc(n, extraCaps);
        if (CreateFromDesc(d) == 0) {
            s_pPrimaryChain = this;
            return 1;
        }
        if (n == 0) return 0;
    }
}

int CSurface::CreatePrimary(int nBackBuffers) { return CreatePrimaryWithCaps(nBackBuffers, 0); }

int CSurface::CreateOffscreen(int nWidth, int nHeight, int nBackBuffers, int bSystemMemory) {
    GlobalPtr<CDirectDraw>::Get();
    Release();
    SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    d.width = DWORD(std::max(0, nWidth));
    d.height = DWORD(std::max(0, nHeight));
    d.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    if (nBackBuffers != 0) {
        d.flags |= DDSD_BACKBUFFERCOUNT;
        d.backBufferCount = DWORD(std::max(0, nBackBuffers));
        // A flipping offscreen chain is placed in system memory whatever bSystemMemory says.
        d.caps.caps = DDSCAPS_COMPLEX | DDSCAPS_FLIP | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    }
    if (bSystemMemory) d.caps.caps |= DDSCAPS_SYSTEMMEMORY;
    HRESULT hr = CreateFromDesc(d);
    // Besides a lack of video memory, a result whose low 12 bits are 0x57 is retried;
    // E_INVALIDARG, 0x80070057, is such a result.
    if (hr == DDERR_OUTOFVIDEOMEMORY || (DWORD(hr) & 0xFFF) == 0x57) {
        // Not in video memory: once more in system memory.
        d.caps.caps &= ~DDSCAPS_VIDEOMEMORY;
        d.caps.caps |= DDSCAPS_SYSTEMMEMORY;
        hr = CreateFromDesc(d);
    }
    return hr == DD_OK ? 1 : 0;
}

// The low 16 bits of the id are tried as a resource first, then the full id in the image-file
// registry; if neither gives a bitmap, the int 1 is thrown. The previous contents are gone by
// then. Returns 1 when the picture was drawn through this surface's own context.
int CSurface::LoadBitmap(int nID, int bSystemMemory) {
    Release();
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(UINT(nID) & 0xFFFF)) {
        const std::string name = GetImageFileName(nID, 1);
        if (name.empty() || !bitmap.LoadFromFile(platform::fs::HostPath(name))) throw 1;
    }
    BITMAP info;
    bitmap.GetBitmap(&info);
    CDC memDC;
    memDC.CreateCompatibleDC(nullptr);
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    int result = 0;
    if (CreateOffscreen(info.bmWidth, info.bmHeight, 0, bSystemMemory)) {
        CDC* dc = nullptr;
        if (SUCCEEDED(m_pFront->GetDC(&dc))) {
            dc->BitBlt(0, 0, info.bmWidth, info.bmHeight, &memDC, 0, 0, SRCCOPY);
            m_pFront->ReleaseDC(dc);
            result = 1;
        } else if (!s_bStaging) {
            // No context on this surface (a texture, say): load into a plain surface and
            // copy the pixels across.
            // Cleared however the staging load ends: a file gone since the first read raises.
            struct Staging {
                Staging() { s_bStaging = 1; }
                ~Staging() { s_bStaging = 0; }
            } guard;
            CSurface staging;
            if (staging.LoadBitmap(nID, 0) == 1)
                BltFast(&staging, RECT{0, 0, info.bmWidth, info.bmHeight}, 0, 0);
        }
    }
    // GDI does not delete a bitmap that is selected into a context, so the old one goes back in
    // first.
    memDC.SelectObject(oldBitmap);
    memDC.DeleteDC();
    bitmap.DeleteObject();
    return result;
}

// Copies without scaling, honouring the source's colour key. A missing surface on either side
// counts as success with nothing drawn.
HRESULT CSurface::BltFast(CSurface* pSource, const RECT& rcSource, int x, int y) {
    if (!m_pFront || !pSource || !pSource->m_pFront) return 0;
    DWORD flags = DDBLTFAST_WAIT | (pSource->m_bColorKey ? DDBLTFAST_SRCCOLORKEY : 0);
    HRESULT hr = GetDrawSurface()->BltFast(x, y, pSource->m_pFront, &rcSource, flags);
    if (hr == DD_OK) return 0;
    // The fast copy does not clip: the picture reaches past an edge.
    RECT dest{x, y, x + (rcSource.right - rcSource.left), y + (rcSource.bottom - rcSource.top)};
    // The target rectangle has the source's size, so nothing is stretched: a 64-pixel-wide picture
    // at x 600 gets 600 to 664, past the edge of a 640-pixel target.
    return Blt(pSource, rcSource, dest);
}

HRESULT CSurface::Blt(CSurface* pSource, const RECT& rcSource, const RECT& rcDest) {
    if (!m_pFront || !pSource || !pSource->m_pFront) return 0;
    DWORD flags = DDBLT_WAIT | (pSource->m_bColorKey ? DDBLT_KEYSRC : 0);
    RECT src = rcSource, dst = rcDest;
    HRESULT hr = GetDrawSurface()->Blt(&dst, pSource->m_pFront, &src, flags);
    if (hr == DD_OK) return 0;
    // The second try limits the source to the size of both surfaces: a source rectangle 0 to 800
    // on a 640-wide target becomes 0 to 640. The destination is unchanged, so a trimmed source is
    // stretched over it.
    src.right = std::min({src.right, src.left + m_nWidth, src.left + pSource->m_nWidth});
    src.bottom = std::min({src.bottom, src.top + m_nHeight, src.top + pSource->m_nHeight});
    return GetDrawSurface()->Blt(&dst, pSource->m_pFront, &src, flags);
}

HRESULT CSurface::Flip() {
    if (m_pFront && !m_pBack) {
        // A primary surface without back buffers is the screen itself: show it as it is.
        m_pFront->Present();
        return 0;
    }
    if (!m_pFront || !m_pBack) return 0;
    HRESULT hr = m_pFront->Flip(nullptr, 0);
    // The first attempt does not wait; only when it fails is the flip repeated with waiting.
    if (FAILED(hr)) hr = m_pFront->Flip(nullptr, DDFLIP_WAIT);
    return hr;
}

void CSurface::CopyFrontToBack(int bAllBuffers) {
    if (!m_pBack) return;
    m_pBack->BltFast(0, 0, m_pFront, nullptr, DDBLTFAST_WAIT);
    if (!bAllBuffers) return;
    // Each flip brings another buffer to the back. With front A and backs B and C, A is copied to
    // B above, then B to C, then C to A, so all three end up with the same picture.
    for (int i = 0; i < m_nBackBuffers; ++i) {
        Flip();
        m_pBack->BltFast(0, 0, m_pFront, nullptr, DDBLTFAST_WAIT);
    }
}

void CSurface::SetColorKey(COLORREF color) {
    if (!m_pFront) return;
    const DWORD key = ColorMatch(m_pFront, color);
    // Both ends of the range are equal, so exactly one colour is transparent. With CLR_INVALID
    // that is the colour of the top left pixel. Later copies from this surface use the key until
    // Release clears it.
    platform::gfx::ColorKey ck{key, key};
    m_pFront->SetColorKey(DDCKEY_SRCBLT, &ck);
    m_bColorKey = 1;
}

void CSurface::Fill(COLORREF color) {
    if (!m_pFront) return;
    // Black is taken as raw value 0, which spares the write and read-back of ColorMatch.
    const DWORD value = color != 0 ? ColorMatch(m_pFront, color) : 0;
    GetDrawSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, value);
}

DWORD CSurface::FillRect(const RECT& rc, COLORREF color) {
    static const float kInv255 = std::bit_cast<float>(0x3B808081u);
    const auto& pf = m_desc.pixelFormat;
    auto channel = [](uint32_t v, uint32_t mask) {
        // Scales 0..255 to the mask and drops the fraction: 128 with mask 0xF800 gives 31868, or
        // 0x7C7C, and masking leaves 0x7800. No pixel is touched to find the value, unlike in
        // Fill.
        const float f = static_cast<float>(v * mask) * kInv255;
        return static_cast<uint32_t>(f) & mask;
    };
    const DWORD value = channel(GetRValue(color), pf.rMask) | channel(GetGValue(color), pf.gMask) |
                        channel(GetBValue(color), pf.bMask);
    if (Surface* s = GetDrawSurface()) {
        RECT r = rc;
        s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, value);
    }
    // The raw value is returned even when there was no surface to fill.
    return value;
}

// Nested calls share one context, and each needs its own ReleaseDC; only the outermost release
// gives the context back.
CDC* CSurface::GetDC() {
    if (m_pDC) {
        ++m_pDC->nNesting;
        return m_pDC->pDC;
    }
    auto* holder = new CSurfaceDC();
    holder->nNesting = 1;
    Surface* s = GetDrawSurface();
    CDC* dc = nullptr;
    if (s && SUCCEEDED(s->GetDC(&dc))) {
        holder->pDC = dc;
        holder->pSurface = s;
        // The holder keeps its own reference to the surface that lent the context, so ReleaseDC
        // returns it to that same surface.
        s->AddRef();
    } else {
        // Nothing to draw into: a context whose drawing goes nowhere.
        holder->pDC = new CDC();
        holder->pDC->CreateCompatibleDC(nullptr);
    }
    m_pDC = holder;
    return holder->pDC;
}

void CSurface::ReleaseDC() {
    if (!m_pDC) return;
    if (--m_pDC->nNesting > 0) return;
    // A null pSurface marks the stand-alone memory context made by GetDC, which is owned here and
    // deleted rather than returned.
    if (m_pDC->pSurface) {
        m_pDC->pSurface->ReleaseDC(m_pDC->pDC);
        m_pDC->pSurface->Release();
    } else {
        delete m_pDC->pDC;
    }
    delete m_pDC;
    m_pDC = nullptr;
}

void CSurface::DrawText(std::string_view text, const RECT& rc, UINT nFormat, COLORREF color,
                        CFont* pFont) {
    CDC* dc = GetDC();
    CFont* oldFont = pFont ? dc->SelectObject(pFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    RECT r = rc;
    dc->DrawText(text, &r, nFormat);
    // The caller's font is taken out before the context is released, so the context does not keep
    // a font the caller may destroy.
    if (pFont) dc->SelectObject(oldFont);
    ReleaseDC();
}

// ---- CD3DSurface ----

CD3DSurface::~CD3DSurface() {
    // Runs before the base destructor releases the chain to which the Z buffer is attached.
    if (m_pZBuffer) {
        m_pZBuffer->Release();
        m_pZBuffer = nullptr;
    }
}

int CD3DSurface::CreatePrimary(int nBackBuffers) {
    if (m_pZBuffer) {
        m_pZBuffer->Release();
        m_pZBuffer = nullptr;
    }
    if (!CreatePrimaryWithCaps(nBackBuffers, DDSCAPS_3DDEVICE)) return 0;
    // The result is not checked: a chain whose Z buffer could not be made still counts as created,
    // with m_pZBuffer null.
    CreateZBuffer(640, 480);
    return 1;
}

void CD3DSurface::CreateZBuffer(int nWidth, int nHeight) {
    platform::gfx::Display* dd = DD4();
    // The formats are asked for only while the mask is 0; later surfaces reuse it, and
    // GetZBufferBitMask returns 0 until then.
    if (s_dwZBitMask == 0) {
        const platform::gfx::Guid device = GlobalPtr<CDirectDraw>::Get()->Find3DDevice();
        dd->EnumZBufferFormats(device, [](const platform::gfx::PixelFormat& pf) {
            s_dwZBitMask = pf.zMask;
            return true;
        });
    }
    SurfaceDesc d;
    d.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    d.width = DWORD(nWidth);
    d.height = DWORD(nHeight);
    d.caps.caps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    d.pixelFormat.size = 32;
    d.pixelFormat.flags = DDPF_ZBUFFER;
    d.pixelFormat.bitCount = 16;
    d.pixelFormat.zMask = s_dwZBitMask;
    if (m_pZBuffer) {
        m_pZBuffer->Release();
        m_pZBuffer = nullptr;
    }
    Surface* z = nullptr;
    if (FAILED(dd->CreateSurface(d, &z))) return;
    m_pZBuffer = z;
    // The Z buffer belongs to the render target: the back buffer, or the front surface of a
    // chain without one.
    if (Surface* target = GetRenderTarget()) target->AddAttachedSurface(m_pZBuffer);
    // The new buffer starts with every depth value at 0.
    m_pZBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0);
}
