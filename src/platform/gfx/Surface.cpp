/*
 * Emulates DirectDraw-style displays and surfaces in ordinary memory, with 16-bit pixels
 * throughout. A Display validates requests and creates surfaces; these copy, fill, flip and lock
 * their own pixel vectors, and a primary surface hands its pixels to the backend. Display and
 * surfaces share one DisplayState, which carries the mode and the count of video memory in use and
 * lives until the last of them is gone. Surfaces and displays are reference counted, and
 * attachments hold references while the flipping chain list holds plain pointers.
 */
#include "platform/gfx/Surface.h"

#include "platform/Backend.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {

// Until SetDisplayMode is called, a primary surface takes the default size given here. videoUsed
// is in bytes: CreateSurface adds to it and the surface destructor subtracts.
struct DisplayState {
    DWORD modeWidth = 640, modeHeight = 480, modeBpp = 16;
    bool modeSet = false;
    DWORD coop = DDSCL_NORMAL;
    uint64_t videoUsed = 0;
};

namespace {

constexpr int kMaxSize = 16384;

// Right and bottom are exclusive, so a rectangle ending exactly at w or h fits. Empty and inverted
// rectangles are refused, which lets callers use the width and height as positive numbers.
bool InBounds(const RECT& r, int w, int h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right &&
           r.top < r.bottom;
}

// Rectangles that do not overlap give an empty or inverted result, so it must be tested before its
// size is used.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return r;
}

// Both ends belong to the key; low equal to high keys out a single colour.
bool Keyed(uint16_t p, const ColorKey& k) { return p >= k.low && p <= k.high; }

} // namespace

// Needs 16 readable bytes. The first three fields are little-endian, so E0 3D E6 84 gives data1 =
// 0x84E63DE0; the last eight bytes are copied in order.
Guid Guid::FromBytes(const uint8_t* b) {
    Guid g;
    g.data1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    g.data2 = uint16_t(b[4] | (b[5] << 8));
    g.data3 = uint16_t(b[6] | (b[7] << 8));
    std::memcpy(g.data4, b + 8, 8);
    return g;
}

bool Guid::IsNull() const { return *this == Guid{}; }

bool Guid::operator==(const Guid& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 &&
           std::memcmp(data4, o.data4, 8) == 0;
}

const Guid kHalDeviceGuid{0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
const Guid kRgbDeviceGuid{0xA4665C60, 0x2673, 0x11CF, {0xA3, 0x1A, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
// The one non-null driver identifier that Display::Create accepts.
const Guid kDisplayDriverGuid{0x6D617266, 0x696E, 0x4449, {0x53, 0x50, 0x4C, 0x41, 0x59, 0x30, 0x30, 0x31}};

PixelFormat Format565() {
    PixelFormat pf;
    pf.flags = DDPF_RGB;
    pf.bitCount = 16;
    pf.rMask = 0xF800;
    pf.gMask = 0x07E0;
    pf.bMask = 0x001F;
    return pf;
}

// Returns the one shared instance by reference, so changed settings apply to the next call that
// reads them.
DisplaySettings& DisplayConfig() {
    static DisplaySettings s;
    return s;
}

// ---- Surface ----

Surface::Surface(std::shared_ptr<DisplayState> state) : m_state(std::move(state)) {}

// Releasing the attachments can destroy back buffers, and each of those removes itself from this
// surface's m_chain. The loop over m_chain must therefore come second: it then sees only buffers
// kept alive by other references and clears their pointer to this front.
Surface::~Surface() {
    for (Surface* s : m_attached) s->Release();
    for (Surface* s : m_chain)
        if (s->m_chainFront == this) s->m_chainFront = nullptr;
    if (m_chainFront) {
        auto& c = m_chainFront->m_chain;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    // Flipping swaps vectors of equal size, so the size here still matches what was charged at
    // creation.
    if (m_videoMemory) m_state->videoUsed -= uint64_t(m_pixels.size()) * 2;
}

uint32_t Surface::AddRef() { return ++m_refs; }

uint32_t Surface::Release() {
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT Surface::GetSurfaceDesc(SurfaceDesc& desc) const {
    desc = m_desc;
    // The pixel address is given out only by Lock.
    desc.surface = nullptr;
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(PixelFormat& pf) const {
    pf = m_desc.pixelFormat;
    return DD_OK;
}

// The returned pointer addresses the rectangle's top left pixel, but the pitch stays that of the
// whole surface. With 640 pixels per row, a rectangle starting at (10, 2) begins 2 * 640 + 10 =
// 1290 pixels in.
HRESULT Surface::Lock(const RECT* rect, SurfaceDesc& desc, DWORD) {
    RECT r{0, 0, Width(), Height()};
    if (rect) {
        if (!InBounds(*rect, Width(), Height())) return DDERR_INVALIDRECT;
        r = *rect;
    }
    desc = m_desc;
    desc.flags |= DDSD_LPSURFACE | DDSD_PITCH;
    desc.surface = m_pixels.data() + size_t(r.top) * PitchPixels() + r.left;
    // Locks are counted, so each successful Lock needs its own Unlock; the rectangle passed to
    // Unlock plays no part.
    ++m_locks;
    return DD_OK;
}

HRESULT Surface::Unlock(const RECT*) {
    if (m_locks == 0) return DDERR_NOTLOCKED;
    --m_locks;
    return DD_OK;
}

// The destination may reach past the surface and is clipped, whereas the source rectangle must lie
// fully inside its surface. Scaling is worked out from the unclipped destination d, so clipping
// does not change which source pixel lands where.
HRESULT Surface::Blt(const RECT* dst, Surface* src, const RECT* srcRect, DWORD flags,
                     DWORD fillColor) {
    const RECT bounds{0, 0, Width(), Height()};
    RECT d = dst ? *dst : bounds;
    if (d.right <= d.left || d.bottom <= d.top) return DDERR_INVALIDRECT;
    const RECT c = Intersect(d, bounds);
    const int pitch = PitchPixels();

    if (flags & DDBLT_COLORFILL) {
        if (c.IsEmpty()) return DD_OK;
        const uint16_t v = static_cast<uint16_t>(fillColor);
        for (LONG y = c.top; y < c.bottom; ++y)
            std::fill_n(&m_pixels[size_t(y) * pitch + c.left], c.right - c.left, v);
        return DD_OK;
    }
    if (!src) return DDERR_INVALIDPARAMS;
    RECT s = srcRect ? *srcRect : RECT{0, 0, src->Width(), src->Height()};
    if (!InBounds(s, src->Width(), src->Height())) return DDERR_INVALIDRECT;
    if (c.IsEmpty()) return DD_OK;

    // Asking for keying on a source without a colour key gives a plain copy.
    const bool key = (flags & DDBLT_KEYSRC) && src->m_hasKey;
    const ColorKey k = src->m_key;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const int64_t dw = d.right - d.left, dh = d.bottom - d.top;

    // Reading and writing the same memory: take a copy of the source first.
    std::vector<uint16_t> copy;
    const uint16_t* sp = src->m_pixels.data();
    int spitch = src->PitchPixels();
    if (src == this) {
        copy.resize(size_t(sw) * size_t(sh));
        for (int64_t y = 0; y < sh; ++y)
            std::copy_n(&m_pixels[size_t(s.top + y) * pitch + s.left], sw, &copy[size_t(y * sw)]);
        sp = copy.data();
        spitch = int(sw);
        // The copy holds only the source rectangle, so its coordinates now start at 0, 0.
        s = RECT{0, 0, LONG(sw), LONG(sh)};
    }
    // Each destination pixel takes the source pixel under its centre.
    const bool same = sw == dw;
    std::vector<int32_t> columns;
    // The column lookup is built once and reused for each row. Stretching 2 pixels to 4 gives (2x
    // + 1) * 2 / 8, which is 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3. The result stays below sw
    // because 2x + 1 is less than 2 * dw.
    if (!same) {
        columns.resize(size_t(c.right - c.left));
        for (LONG x = c.left; x < c.right; ++x)
            columns[size_t(x - c.left)] =
                int32_t(s.left + ((2 * int64_t(x - d.left) + 1) * sw) / (2 * dw));
    }
    // Used when the widths match: columns clipped off the left are skipped in the source too. With
    // d.left = -3 and c.left = 0, copying starts at the source's fourth column.
    const LONG firstColumn = s.left + (c.left - d.left);
    for (LONG y = c.top; y < c.bottom; ++y) {
        // The same centre rule applied to rows; with equal heights it reduces to y - d.top.
        const int64_t sy = s.top + ((2 * int64_t(y - d.top) + 1) * sh) / (2 * dh);
        const uint16_t* srow = sp + size_t(sy) * spitch;
        uint16_t* drow = &m_pixels[size_t(y) * pitch + c.left];
        const LONG n = c.right - c.left;
        if (same && !key) {
            std::copy_n(srow + firstColumn, n, drow);
            continue;
        }
        for (LONG i = 0; i < n; ++i) {
            const uint16_t p = same ? srow[firstColumn + i] : srow[columns[size_t(i)]];
            if (!key || !Keyed(p, k)) drow[i] = p;
        }
    }
    return DD_OK;
}

// Unlike Blt, this neither scales nor clips: a destination that sticks out of the surface is an
// error and nothing is drawn.
HRESULT Surface::BltFast(LONG x, LONG y, Surface* src, const RECT* srcRect, DWORD flags) {
    if (!src) return DDERR_INVALIDPARAMS;
    const RECT s = srcRect ? *srcRect : RECT{0, 0, src->Width(), src->Height()};
    if (!InBounds(s, src->Width(), src->Height())) return DDERR_INVALIDRECT;
    const RECT d{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    if (!InBounds(d, Width(), Height())) return DDERR_INVALIDRECT;
    if (src == this) {
        // Same memory: Blt takes care of the overlap.
        return Blt(&d, src, &s, (flags & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0);
    }
    const bool key = (flags & DDBLTFAST_SRCCOLORKEY) && src->m_hasKey;
    const ColorKey k = src->m_key;
    const LONG w = s.right - s.left;
    for (LONG row = 0; row < s.bottom - s.top; ++row) {
        const uint16_t* sp = &src->m_pixels[size_t(s.top + row) * src->PitchPixels() + s.left];
        uint16_t* dp = &m_pixels[size_t(d.top + row) * PitchPixels() + d.left];
        if (!key) {
            std::copy_n(sp, w, dp);
        } else {
            for (LONG i = 0; i < w; ++i)
                if (!Keyed(sp[i], k)) dp[i] = sp[i];
        }
    }
    return DD_OK;
}

// Only the front surface has a chain, so flipping a back buffer fails. An override is accepted
// only if it names the first back buffer, which is the one shown next anyway.
HRESULT Surface::Flip(Surface* override, DWORD) {
    if (m_chain.empty()) return DDERR_NOTFLIPPABLE;
    if (override && override != m_chain.front()) return DDERR_INVALIDPARAMS;
    Surface* prev = this;
    for (Surface* s : m_chain) {
        // Swapping down the chain rotates the buffers: with front F and backs A, B holding pixels
        // f, a, b, the result is a, b, f. Surface objects keep their identity and only the vectors
        // move, so a pixel pointer obtained before the flip now belongs to another surface.
        std::swap(prev->m_pixels, s->m_pixels);
        prev = s;
    }
    if (IsPrimary()) Present();
    return DD_OK;
}

// Blt, BltFast and Unlock change pixels without calling this; Flip calls it once the new front
// pixels are in place.
void Surface::Present() {
    if (!IsPrimary() || m_pixels.empty()) return;
    platform::GetBackend().Present(m_pixels.data(), Width(), Height(), PitchPixels());
}

// A null key removes keying. The key is kept both in m_key, which the copies use, and in the
// description handed to callers, so the two must change together.
HRESULT Surface::SetColorKey(DWORD flags, const ColorKey* key) {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!key) {
        m_hasKey = false;
        m_desc.flags &= ~DDSD_CKSRCBLT;
        return DD_OK;
    }
    m_hasKey = true;
    m_key = *key;
    m_desc.srcColorKey = *key;
    m_desc.flags |= DDSD_CKSRCBLT;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, ColorKey& key) const {
    if (!(flags & DDCKEY_SRCBLT) || !m_hasKey) return DDERR_INVALIDPARAMS;
    key = m_key;
    return DD_OK;
}

// Takes a reference that DeleteAttachedSurface or the destructor gives back. A surface can be
// attached only once, and a depth buffer must match this surface's size exactly.
HRESULT Surface::AddAttachedSurface(Surface* s) {
    if (!s || s == this) return DDERR_INVALIDPARAMS;
    if (std::find(m_attached.begin(), m_attached.end(), s) != m_attached.end())
        return DDERR_INVALIDPARAMS;
    if ((s->CapsBits() & DDSCAPS_ZBUFFER) && (s->Width() != Width() || s->Height() != Height()))
        return DDERR_INVALIDPARAMS;
    s->AddRef();
    m_attached.push_back(s);
    return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(Surface* s) {
    auto it = std::find(m_attached.begin(), m_attached.end(), s);
    if (it == m_attached.end()) return DDERR_INVALIDPARAMS;
    // The buffers of a flipping chain stay together.
    if (s->m_chainFront || !s->m_chain.empty()) return DDERR_INVALIDPARAMS;
    m_attached.erase(it);
    s->Release();
    return DD_OK;
}

// Each surface passed to the callback carries a reference that the callback must release. All
// references are taken up front, so detaching a surface during the walk cannot destroy one still
// waiting in the list.
HRESULT Surface::EnumAttachedSurfaces(const std::function<bool(Surface*, const SurfaceDesc&)>& fn) {
    std::vector<Surface*> list = m_attached; // the callee may change attachments
    for (Surface* s : list) s->AddRef();
    size_t i = 0;
    for (; i < list.size(); ++i) {
        SurfaceDesc d;
        list[i]->GetSurfaceDesc(d);
        if (!fn(list[i], d)) {
            ++i;
            break;
        }
    }
    // References of the surfaces not handed out.
    for (; i < list.size(); ++i) list[i]->Release();
    return DD_OK;
}

// Returns the first attachment having all the requested bits; extra bits do not matter. The caller
// owns the added reference.
HRESULT Surface::GetAttachedSurface(const Caps& caps, Surface** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    for (Surface* s : m_attached)
        if ((s->m_desc.caps.caps & caps.caps) == caps.caps &&
            (s->m_desc.caps.caps2 & caps.caps2) == caps.caps2) {
            s->AddRef();
            *out = s;
            return DD_OK;
        }
    return DDERR_INVALIDPARAMS;
}

// The pointer is borrowed: no reference is added.
Surface* Surface::AttachedZBuffer() const {
    for (Surface* s : m_attached)
        if (s->m_desc.caps.caps & DDSCAPS_ZBUFFER) return s;
    return nullptr;
}

HRESULT Surface::GetDC(CDC** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // Depth buffers have no device context, and neither do surfaces with any capability listed in
    // noDCCaps.
    if ((CapsBits() & DDSCAPS_ZBUFFER) || (CapsBits() & DisplayConfig().noDCCaps))
        return DDERR_GENERIC;
    *out = new CDC(this);
    return DD_OK;
}

// Accepts only a context made for this surface. The context holds a reference to the surface, so
// no member is touched after the delete.
HRESULT Surface::ReleaseDC(CDC* dc) {
    if (!dc || dc->m_surface != this) return DDERR_INVALIDPARAMS;
    delete dc;
    return DD_OK;
}

// ---- Display ----

Display::Display() : m_state(std::make_shared<DisplayState>()) {}
Display::~Display() = default;

HRESULT Display::Create(const Guid* driver, Display** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (driver && !driver->IsNull() && !(*driver == kDisplayDriverGuid)) return DDERR_INVALIDPARAMS;
    *out = new Display();
    return DD_OK;
}

uint32_t Display::AddRef() { return ++m_refs; }

uint32_t Display::Release() {
    uint32_t left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Full screen and exclusive must be given together, and exactly one of normal and exclusive must
// be set. Normal alone passes, while full screen alone is refused.
HRESULT Display::SetCooperativeLevel(void*, DWORD flags) {
    const bool full = flags & DDSCL_FULLSCREEN, excl = flags & DDSCL_EXCLUSIVE;
    const bool normal = flags & DDSCL_NORMAL;
    if (full != excl || (normal && excl) || (!normal && !excl)) return DDERR_INVALIDPARAMS;
    m_state->coop = flags;
    return DD_OK;
}

HRESULT Display::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD) {
    if (bpp != 16 || width == 0 || height == 0 || width > 4096 || height > 4096)
        return DDERR_INVALIDPARAMS;
    m_state->modeWidth = width;
    m_state->modeHeight = height;
    m_state->modeBpp = bpp;
    m_state->modeSet = true;
    return DD_OK;
}

HRESULT Display::RestoreDisplayMode() {
    m_state->modeSet = false;
    return DD_OK;
}

HRESULT Display::FlipToGDISurface() { return DD_OK; }

// The total is capped to what a DWORD can hold, and the used amount is capped to that total so the
// subtraction cannot wrap.
HRESULT Display::GetAvailableVidMem(const Caps*, DWORD* total, DWORD* free) {
    const uint64_t all = std::min<uint64_t>(DisplayConfig().videoMemory, 0xFFFFFFFFu);
    const uint64_t used = std::min(m_state->videoUsed, all);
    if (total) *total = DWORD(all);
    if (free) *free = DWORD(all - used);
    return DD_OK;
}

DWORD Display::ModeWidth() const { return m_state->modeWidth; }
DWORD Display::ModeHeight() const { return m_state->modeHeight; }
DWORD Display::CooperativeLevel() const { return m_state->coop; }

// Everything is checked before the first allocation, so a refused request leaves the memory count
// and the caller's description unchanged.
HRESULT Display::CreateSurface(SurfaceDesc& desc, Surface** out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const DWORD caps = (desc.flags & DDSD_CAPS) ? desc.caps.caps : DDSCAPS_OFFSCREENPLAIN;
    const DWORD caps2 = (desc.flags & DDSD_CAPS) ? desc.caps.caps2 : 0;
    const bool primary = caps & DDSCAPS_PRIMARYSURFACE;
    const bool zbuffer = caps & DDSCAPS_ZBUFFER;
    const bool texture = caps & DDSCAPS_TEXTURE;

    DWORD w, h;
    if (primary) {
        // A primary surface takes its size from the display mode, so giving one is an error; other
        // surfaces must state both dimensions.
        if (desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        w = m_state->modeWidth;
        h = m_state->modeHeight;
    } else {
        if ((desc.flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        w = desc.width;
        h = desc.height;
        if (w == 0 || h == 0 || w > kMaxSize || h > kMaxSize) return DDERR_INVALIDPARAMS;
    }
    const DWORD backs = (desc.flags & DDSD_BACKBUFFERCOUNT) ? desc.backBufferCount : 0;
    const bool flipping = caps & DDSCAPS_FLIP;
    // Back buffers need both the flip and complex capabilities, and a flipping surface needs at
    // least one back buffer.
    if (backs > 0 && (!flipping || !(caps & DDSCAPS_COMPLEX))) return DDERR_INVALIDPARAMS;
    if (flipping && backs == 0) return DDERR_INVALIDPARAMS;
    if (zbuffer && (backs > 0 || primary || texture)) return DDERR_INVALIDPARAMS;
    // A chain longer than the driver takes.
    if (backs > 0 && int64_t(backs) > DisplayConfig().maxBackBuffers) return DDERR_INVALIDPARAMS;

    PixelFormat pf = Format565();
    if (zbuffer) {
        if (!(desc.flags & DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
        const PixelFormat& want = desc.pixelFormat;
        if (!(want.flags & DDPF_ZBUFFER) || want.bitCount != 16) return DDERR_INVALIDPARAMS;
        pf = PixelFormat{};
        pf.flags = DDPF_ZBUFFER;
        pf.bitCount = 16;
        pf.zMask = want.zMask ? want.zMask : 0xFFFF;
    } else if (desc.flags & DDSD_PIXELFORMAT) {
        const PixelFormat& want = desc.pixelFormat;
        // All-zero masks are accepted and mean 5-6-5, like a missing pixel format; other layouts
        // are refused.
        const bool masksOk = (want.rMask == 0 && want.gMask == 0 && want.bMask == 0) ||
                             (want.rMask == 0xF800 && want.gMask == 0x07E0 && want.bMask == 0x001F);
        if (!(want.flags & DDPF_RGB) || want.bitCount != 16 || !masksOk) return DDERR_INVALIDPARAMS;
    }

    const bool sys = caps & DDSCAPS_SYSTEMMEMORY, vid = caps & DDSCAPS_VIDEOMEMORY;
    if (sys && vid) return DDERR_INVALIDPARAMS;
    // Managed textures live in system memory and are copied to the device as needed.
    const bool managed = texture && (caps2 & DDSCAPS2_TEXTUREMANAGE);
    const bool inVideo = !sys && !managed;
    // The whole chain is charged at 2 bytes per pixel: 640 by 480 with one back buffer needs
    // 1,228,800 bytes. Testing videoUsed against the total first keeps the subtraction below from
    // wrapping.
    const uint64_t bytes = uint64_t(w) * h * 2 * (1 + backs);
    const uint64_t total = DisplayConfig().videoMemory;
    if (inVideo && (m_state->videoUsed > total || bytes > total - m_state->videoUsed))
        return DDERR_OUTOFVIDEOMEMORY;

    const DWORD memCaps = inVideo ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
    const DWORD baseCaps = (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) | memCaps;
    // Creates one zero-filled surface and charges its memory to the shared count. The caller takes
    // over its first reference.
    auto make = [&](DWORD surfaceCaps, DWORD count) {
        Surface* s = new Surface(m_state);
        s->m_desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT |
                          (count ? DDSD_BACKBUFFERCOUNT : 0);
        s->m_desc.width = w;
        s->m_desc.height = h;
        s->m_desc.pitch = LONG(w * 2);
        s->m_desc.backBufferCount = count;
        s->m_desc.caps = Caps{surfaceCaps, caps2};
        s->m_desc.pixelFormat = pf;
        s->m_pixels.assign(size_t(w) * h, 0);
        s->m_videoMemory = inVideo;
        if (inVideo) m_state->videoUsed += uint64_t(w) * h * 2;
        return s;
    };

    Surface* front = make(backs ? (baseCaps | DDSCAPS_FRONTBUFFER) : baseCaps, backs);
    Surface* prev = front;
    // Each buffer is attached to the one before it, so with two backs the front owns the first and
    // the first owns the second. Only the first gets DDSCAPS_BACKBUFFER. The front's m_chain lists
    // them all without references, in the order Flip rotates them.
    for (DWORD i = 0; i < backs; ++i) {
        DWORD bc = baseCaps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER);
        if (i == 0) bc |= DDSCAPS_BACKBUFFER;
        Surface* b = make(bc, 0);
        prev->m_attached.push_back(b); // the reference made by make()
        b->m_chainFront = front;
        front->m_chain.push_back(b);
        prev = b;
    }
    // The caller gets back the capabilities actually used, including the memory kind chosen above.
    desc.caps.caps = front->m_desc.caps.caps;
    *out = front;
    return DD_OK;
}

// The callback returns false to stop. The two descriptions are hardware first, then software, and
// the side that does not apply is left at its defaults.
HRESULT Display::EnumDevices(
    const std::function<bool(const Guid&, const std::string&, const DeviceDesc&, const DeviceDesc&)>&
        fn) {
    const DeviceDesc none{};
    const DeviceDesc rgb{D3DCOLOR_RGB, DDBD_16 | DDBD_24 | DDBD_32};
    const DeviceDesc hal{D3DCOLOR_RGB, DDBD_16 | DDBD_32};
    if (!fn(kRgbDeviceGuid, "RGB Emulation", none, rgb)) return DD_OK;
    fn(kHalDeviceGuid, "Direct3D HAL", hal, none);
    return DD_OK;
}

// Both devices offer the same single 16-bit depth format, so the callback's return value has
// nothing left to stop.
HRESULT Display::EnumZBufferFormats(const Guid& device,
                                    const std::function<bool(const PixelFormat&)>& fn) {
    if (!(device == kHalDeviceGuid) && !(device == kRgbDeviceGuid)) return DDERR_INVALIDPARAMS;
    PixelFormat z;
    z.flags = DDPF_ZBUFFER;
    z.bitCount = 16;
    z.zMask = 0xFFFF;
    fn(z);
    return DD_OK;
}

} // namespace platform::gfx
