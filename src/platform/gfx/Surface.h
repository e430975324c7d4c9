// The 2-D display: a display object that creates 16-bit 5-6-5 memory surfaces (a primary
// chain of a front buffer and back buffers, off-screen surfaces, textures, 16-bit Z buffers),
// and the surfaces' colour fills, blits with source colour keys, flips, locks and device
// contexts. A flip of the primary chain hands the new front buffer to the backend.
//
// The objects are reference counted (AddRef/Release) and report results as codes, the way
// the game's device layer expects of its display driver.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDC;

// Description flags (which fields of a surface description are valid).
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;

// Surface capabilities.
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_TEXTURE = 0x00001000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x00002000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_ZBUFFER = 0x00020000;
constexpr DWORD DDSCAPS2_TEXTUREMANAGE = 0x00000010;

// Pixel-format flags.
constexpr DWORD DDPF_RGB = 0x00000040;
constexpr DWORD DDPF_ZBUFFER = 0x00000400;

// Blit, fast-blit, flip, colour-key and lock flags.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDFLIP_WAIT = 0x00000001;
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_NOSYSLOCK = 0x00000800;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Render bit depths of a 3-D device and its colour models.
constexpr DWORD DDBD_16 = 0x00000400;
constexpr DWORD DDBD_24 = 0x00000200;
constexpr DWORD DDBD_32 = 0x00000100;
constexpr DWORD D3DCOLOR_MONO = 1;
constexpr DWORD D3DCOLOR_RGB = 2;

// Result codes.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082u);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x88760246u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x88760248u);

namespace platform::gfx {

// A 16-byte identifier, laid out as in memory (data1..data3 little-endian).
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    static Guid FromBytes(const uint8_t* b16);
    bool IsNull() const;
    bool operator==(const Guid& o) const;
};

// The display's own drivers and 3-D devices.
extern const Guid kHalDeviceGuid;     // the 3-D device the game renders with
extern const Guid kRgbDeviceGuid;     // its software description
extern const Guid kDisplayDriverGuid; // the one display driver

struct PixelFormat {
    DWORD size = 32;
    DWORD flags = 0;           // DDPF_RGB or DDPF_ZBUFFER
    DWORD bitCount = 0;        // bits per pixel, or the Z buffer's bit depth
    DWORD rMask = 0, gMask = 0, bMask = 0;
    DWORD zMask = 0;
};

struct ColorKey {
    DWORD low = 0, high = 0;
};

struct Caps {
    DWORD caps = 0, caps2 = 0;
};

// What a surface is or is asked to be.
struct SurfaceDesc {
    DWORD size = 124;
    DWORD flags = 0;
    DWORD height = 0, width = 0;
    LONG pitch = 0; // bytes per row
    DWORD backBufferCount = 0;
    Caps caps;
    PixelFormat pixelFormat;
    ColorKey srcColorKey;
    void* surface = nullptr; // the pixels, while locked
};

class Display;
struct DisplayState;

// One surface. Pixels are 16 bits (5-6-5, or the Z buffer's depth), rows pitch bytes apart.
class Surface {
public:
    uint32_t AddRef();
    uint32_t Release();

    HRESULT GetSurfaceDesc(SurfaceDesc& desc) const;
    HRESULT GetPixelFormat(PixelFormat& pf) const;

    // The pixels: rect null for the whole surface. desc.surface points at the rectangle's
    // first pixel, desc.pitch is the row distance in bytes.
    HRESULT Lock(const RECT* rect, SurfaceDesc& desc, DWORD flags);
    HRESULT Unlock(const RECT* rect);

    // Stretching blit or colour fill (fill value in fillColor). The destination rectangle is
    // clipped to the surface; a source rectangle outside the source is refused.
    HRESULT Blt(const RECT* dst, Surface* src, const RECT* srcRect, DWORD flags,
                DWORD fillColor = 0);
    // 1:1 copy that refuses any rectangle reaching past an edge of either surface.
    HRESULT BltFast(LONG x, LONG y, Surface* src, const RECT* srcRect, DWORD flags);
    // Front buffer of a flipping chain only: the chain's buffers move one place towards the
    // front. For the primary chain the new front buffer is presented.
    HRESULT Flip(Surface* override, DWORD flags);

    HRESULT SetColorKey(DWORD flags, const ColorKey* key);
    HRESULT GetColorKey(DWORD flags, ColorKey& key) const;

    // Attached surfaces: the first back buffer of a chain, a Z buffer added to a back buffer.
    HRESULT AddAttachedSurface(Surface* s);
    HRESULT DeleteAttachedSurface(Surface* s);
    // Calls fn for each attached surface with a reference added for the callee; fn returns
    // false to stop.
    HRESULT EnumAttachedSurfaces(const std::function<bool(Surface*, const SurfaceDesc&)>& fn);
    // The first attached surface whose caps include caps (reference added), or an error.
    HRESULT GetAttachedSurface(const Caps& caps, Surface** out);

    // A device context drawing into this surface. A Z buffer gives none.
    HRESULT GetDC(CDC** out);
    HRESULT ReleaseDC(CDC* dc);

    // Direct access for the renderers: the same memory Lock gives.
    uint16_t* Pixels() { return m_pixels.data(); }
    const uint16_t* Pixels() const { return m_pixels.data(); }
    int Width() const { return int(m_desc.width); }
    int Height() const { return int(m_desc.height); }
    int PitchPixels() const { return int(m_desc.width); }
    DWORD CapsBits() const { return m_desc.caps.caps; }
    bool HasColorKey() const { return m_hasKey; }
    uint16_t ColorKeyValue() const { return static_cast<uint16_t>(m_key.low); }
    // The Z buffer attached to this surface, or null (no reference added).
    Surface* AttachedZBuffer() const;
    bool IsPrimary() const { return (m_desc.caps.caps & DDSCAPS_PRIMARYSURFACE) != 0; }
    // Shows the front buffer of the primary surface as it is (no flip).
    void Present();

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

private:
    friend class Display;
    explicit Surface(std::shared_ptr<DisplayState> state);
    ~Surface();

    std::shared_ptr<DisplayState> m_state;
    uint32_t m_refs = 1;
    SurfaceDesc m_desc;
    std::vector<uint16_t> m_pixels;
    bool m_videoMemory = false;
    bool m_hasKey = false;
    ColorKey m_key;
    int m_locks = 0;
    std::vector<Surface*> m_attached;   // references held
    std::vector<Surface*> m_chain;      // front buffer only: the back buffers, references held
    Surface* m_chainFront = nullptr;    // back buffers: their front buffer (no reference)
};

// Refusals and limits of the display, for tests and for machines to be imitated.
struct DisplaySettings {
    uint64_t videoMemory = 16u << 20; // reported and usable video memory in bytes
    int maxBackBuffers = 3;           // a flipping chain with more back buffers is refused
    DWORD noDCCaps = 0;               // surfaces whose caps meet these bits give no DC
};
DisplaySettings& DisplayConfig();

// The device descriptions the display lists for its 3-D devices.
struct DeviceDesc {
    DWORD colorModel = 0;      // 0 when the description is empty
    DWORD renderBitDepths = 0; // DDBD_ bits
};

// The display: mode, cooperation, video memory, and the creator of all surfaces.
class Display {
public:
    // Creates the display object for a driver: null or the null GUID for the default one.
    static HRESULT Create(const Guid* driver, Display** out);

    uint32_t AddRef();
    uint32_t Release();

    HRESULT SetCooperativeLevel(void* window, DWORD flags);
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags);
    HRESULT RestoreDisplayMode();
    // Shows the window system's surface; the picture on the screen stays as it is.
    HRESULT FlipToGDISurface();
    HRESULT GetAvailableVidMem(const Caps* caps, DWORD* total, DWORD* free);
    HRESULT CreateSurface(SurfaceDesc& desc, Surface** out);

    // 3-D devices: fn(guid, name, hardware description, software description) for each;
    // Z-buffer formats of a device.
    HRESULT EnumDevices(
        const std::function<bool(const Guid&, const std::string&, const DeviceDesc&,
                                 const DeviceDesc&)>& fn);
    HRESULT EnumZBufferFormats(const Guid& device, const std::function<bool(const PixelFormat&)>& fn);

    DWORD ModeWidth() const;
    DWORD ModeHeight() const;
    DWORD CooperativeLevel() const;

    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

private:
    Display();
    ~Display();
    std::shared_ptr<DisplayState> m_state;
    uint32_t m_refs = 1;
};

// The pixel format of every colour surface.
PixelFormat Format565();

} // namespace platform::gfx
