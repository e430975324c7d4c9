/*
 * Turns API-style calls into triangles for the span loops that PickRaster supplies. Setters only
 * store state; each draw has PlanDraw condense that state into a DrawPlan, transforms its vertices
 * into outcodes and screen positions, then passes each triangle through Visible to DrawTriangle,
 * which picks a loop and clips where needed. A draw needs a scene begun and a current viewport
 * that has been added and set; BeginScene fixes the buffers that every draw of the scene writes
 * to. Indexed draws also keep transformed vertices from call to call, marked by a generation
 * number. Objects are reference counted, and the device holds references to its viewports and
 * texture.
 */
#include "platform/raster/RasterDevice.h"

#include "platform/raster/RasterInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace platform {

DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

float BitsFloat(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Each product is at most 255 * 0xF800 = 16189440, below 2^24, so the conversion to float is
// exact. The factor lies just above 1/255, so a full channel reaches its whole mask and white
// gives 0xFFFF. Blue 0x80 gives 128 * 31 / 255 = 15.56, cut to 15; for red and green the mask also
// removes the bits left below the field.
uint16_t Pixel565FromRgb(DWORD rgb) {
    const float inv255 = BitsFloat(0x3B808081u);
    const uint32_t masks[3] = {0xF800u, 0x07E0u, 0x001Fu};
    const int shifts[3] = {16, 8, 0};
    uint32_t px = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t prod = ((rgb >> shifts[i]) & 0xFFu) * masks[i];
        px |= static_cast<uint32_t>(static_cast<float>(prod) * inv255) & masks[i];
    }
    return static_cast<uint16_t>(px);
}

// Objects start with a count of one, which belongs to whoever created them. The count is copied to
// a local because the member is gone once the object has deleted itself.
DWORD RasterObject::Release() {
    int n = --m_nRefs;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return static_cast<DWORD>(n);
}

// Returns null for an empty size, null pixels or a pitch shorter than a row. Rows are packed as
// they are copied, so the stored pitch equals the width; PlanDraw relies on that when it sets
// texPitch. The caller owns the first reference.
RasterTexture* RasterTexture::Create(const uint16_t* pixels, int width, int height, int pitch,
                                     bool colorKey, uint16_t keyValue) {
    if (width <= 0 || height <= 0 || !pixels || pitch < width) return nullptr;
    auto* t = new RasterTexture;
    t->m_nWidth = width;
    t->m_nHeight = height;
    t->m_bColorKey = colorKey;
    t->m_nKey = keyValue;
    t->m_pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&t->m_pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                    sizeof(uint16_t) * width);
    return t;
}

using namespace raster;

namespace {

// Fills n 16-bit values.
void Fill16(uint16_t* p, size_t n, uint16_t v) {
    // A value whose two bytes are equal can be written bytewise by memset. This covers the common
    // clears: black 0x0000, and the far depth 1.0, which is stored as 0xFFFF.
    if ((v & 0xFF) == (v >> 8)) {
        std::memset(p, v & 0xFF, n * sizeof(uint16_t));
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    // The stores are unaligned because a rectangle may begin at any pixel. The loop after this one
    // writes the last 0 to 7 values, or all of them without SSE2.
    const __m128i w = _mm_set1_epi16(static_cast<short>(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
#endif
    for (; i < n; ++i) p[i] = v;
}

// Fills the rectangle [x1, x2) x [y1, y2), as one run when it spans whole rows.
void FillRect16(uint16_t* base, int pitch, int x1, int y1, int x2, int y2, uint16_t v) {
    // The test is against the pitch, not the target width: when rows have padding, they are filled
    // one by one and the padding keeps its contents.
    if (x1 == 0 && x2 == pitch) {
        Fill16(base + static_cast<std::ptrdiff_t>(y1) * pitch, static_cast<size_t>(y2 - y1) * static_cast<size_t>(pitch), v);
        return;
    }
    for (int y = y1; y < y2; ++y) Fill16(base + static_cast<std::ptrdiff_t>(y) * pitch + x1, static_cast<size_t>(x2 - x1), v);
}

// v & (v - 1) clears the lowest set bit, so a power of two leaves nothing: 64 & 63 is 0, while 96
// & 95 is 64.
inline bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

// ---------------------------------------------------------------------------------------------

RasterViewport::~RasterViewport() = default;

// Clip width and height must not be zero because PlanDraw divides by them. The description is
// copied, so later changes to the caller's structure have no effect until it is set again. Setting
// m_bSet is what lets draws through this viewport.
HRESULT RasterViewport::SetViewport2(const D3DVIEWPORT2* vp) {
    if (!vp || vp->dwSize != sizeof(D3DVIEWPORT2) || vp->dvClipWidth == 0 || vp->dvClipHeight == 0)
        return D3DERR_INVALIDPARAMS;
    m_desc = *vp;
    m_bSet = true;
    return D3D_OK;
}

HRESULT RasterViewport::GetViewport2(D3DVIEWPORT2* vp) const {
    if (!vp) return D3DERR_INVALIDPARAMS;
    *vp = m_desc;
    return D3D_OK;
}

HRESULT RasterViewport::Clear(DWORD count, const D3DRECT* rects, DWORD flags) {
    return Clear2(count, rects, flags, 0, 1.0f);
}

// Works outside a scene too, since it needs only the device that AddViewport links. A count of
// zero succeeds and clears nothing; there is no implied whole-target rectangle.
HRESULT RasterViewport::Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z) {
    if (!m_pDevice || (count && !rects)) return D3DERR_INVALIDPARAMS;
    // The buffers are asked for afresh here, whereas draws use those captured by BeginScene.
    RenderTarget t = m_pDevice->Target();
    const uint16_t px = Pixel565FromRgb(color);
    // Rounds to the nearest step: 0.5 gives 32767.5 + 0.5 = 32768, and 1.0 gives 65535.5, cut to
    // 65535. Clamping first keeps the result within 16 bits.
    const uint16_t zv = static_cast<uint16_t>(ClampF(z, 0.0f, 1.0f) * 65535.0f + 0.5f);
    for (DWORD i = 0; i < count; ++i) {
        // Rectangles are half-open and are cut to the target, not to the viewport. On a target 640
        // wide, x from -10 to 700 becomes 0 to 640; one that ends up empty is skipped, so the
        // fills get positive sizes.
        int x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
        int x2 = std::min<LONG>(rects[i].x2, t.width), y2 = std::min<LONG>(rects[i].y2, t.height);
        if (x1 >= x2 || y1 >= y2) continue;
        if ((flags & D3DCLEAR_TARGET) && t.color) FillRect16(t.color, t.colorPitch, x1, y1, x2, y2, px);
        if ((flags & D3DCLEAR_ZBUFFER) && t.z) FillRect16(t.z, t.zPitch, x1, y1, x2, y2, zv);
    }
    return D3D_OK;
}

// States not set here keep the zero of the array, which leaves fog, blending, dithering and colour
// keying off. The identity sets just the diagonal, so it depends on D3DMATRIX starting out as
// zeros.
RasterDevice::RasterDevice(RenderTargetSource target) : m_target(std::move(target)) {
    D3DMATRIX id;
    id._11 = id._22 = id._33 = id._44 = 1.0f;
    m_world = m_view = m_projection = id;
    m_renderStates[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
    m_renderStates[D3DRENDERSTATE_ZENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    m_renderStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    m_renderStates[D3DRENDERSTATE_FOGTABLESTART] = FloatBits(0.0f);
    m_renderStates[D3DRENDERSTATE_FOGTABLEEND] = FloatBits(1.0f);
    m_renderStates[D3DRENDERSTATE_FOGTABLEDENSITY] = FloatBits(1.0f);
}

// A viewport can outlive the device when someone else holds a reference. Its back pointer is
// cleared before the release, so a later Clear2 on it returns an error instead of reaching a
// deleted device.
RasterDevice::~RasterDevice() {
    for (RasterViewport* vp : m_viewports) {
        vp->m_pDevice = nullptr;
        vp->Release();
    }
    if (m_pTexture) m_pTexture->Release();
}

// A viewport belongs to one device at a time, and adding it twice fails as well. The reference
// taken here is given back by DeleteViewport or by the destructor.
HRESULT RasterDevice::AddViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice) return D3DERR_INVALIDPARAMS;
    vp->AddRef();
    vp->m_pDevice = this;
    m_viewports.push_back(vp);
    return D3D_OK;
}

// Release comes last because it may delete the viewport. The current viewport pointer holds no
// reference of its own, so it has to be cleared here or it would dangle.
HRESULT RasterDevice::DeleteViewport(RasterViewport* vp) {
    auto it = std::find(m_viewports.begin(), m_viewports.end(), vp);
    if (it == m_viewports.end()) return D3DERR_INVALIDPARAMS;
    m_viewports.erase(it);
    if (m_pViewport == vp) m_pViewport = nullptr;
    vp->m_pDevice = nullptr;
    vp->Release();
    return D3D_OK;
}

// Takes no reference: the viewport must already be in this device's list, and the list's reference
// keeps it alive.
HRESULT RasterDevice::SetCurrentViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice != this) return D3DERR_INVALIDPARAMS;
    m_pViewport = vp;
    return D3D_OK;
}

// The target is captured once, so all draws up to EndScene go to the same buffers even if the
// source would by then return others.
HRESULT RasterDevice::BeginScene() {
    if (m_bInScene) return D3DERR_SCENE_IN_SCENE;
    m_sceneTarget = Target();
    m_bInScene = true;
    return D3D_OK;
}

HRESULT RasterDevice::EndScene() {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    m_bInScene = false;
    return D3D_OK;
}

// Vertices are row vectors (x * _11 + y * _21 + z * _31 + _41), so the product is taken in the
// order they pass through: world, view, projection. The cache is mutable so that the const
// IsBoxOutside can fill it.
const D3DMATRIX& RasterDevice::Combined() const {
    if (!m_bCombinedKnown) {
        m_combined = MatrixMultiply(MatrixMultiply(m_world, m_view), m_projection);
        m_bCombinedKnown = true;
    }
    return m_combined;
}

HRESULT RasterDevice::SetTransform(DWORD state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDPARAMS;
    // Cleared before the state is checked; an unknown state then costs one needless recalculation
    // but cannot leave a stale product.
    m_bCombinedKnown = false;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: m_world = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: m_view = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: m_projection = *m; return D3D_OK;
    default: return D3DERR_INVALIDPARAMS;
    }
}

HRESULT RasterDevice::GetTransform(DWORD state, D3DMATRIX* m) const {
    if (!m) return D3DERR_INVALIDPARAMS;
    switch (state) {
    case D3DTRANSFORMSTATE_WORLD: *m = m_world; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *m = m_view; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *m = m_projection; return D3D_OK;
    default: return D3DERR_INVALIDPARAMS;
    }
}

// Values are stored unchecked and take effect at the next draw, when PlanDraw reads them. The
// range check keeps the index inside the array.
HRESULT RasterDevice::SetRenderState(DWORD state, DWORD value) {
    if (state >= D3DRENDERSTATE_MAX) return D3DERR_INVALIDPARAMS;
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT RasterDevice::GetRenderState(DWORD state, DWORD* value) const {
    if (state >= D3DRENDERSTATE_MAX || !value) return D3DERR_INVALIDPARAMS;
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT RasterDevice::SetLightState(DWORD state, DWORD value) {
    if (state >= D3DLIGHTSTATE_MAX) return D3DERR_INVALIDPARAMS;
    m_lightStates[state] = value;
    return D3D_OK;
}

HRESULT RasterDevice::GetLightState(DWORD state, DWORD* value) const {
    if (state >= D3DLIGHTSTATE_MAX || !value) return D3DERR_INVALIDPARAMS;
    *value = m_lightStates[state];
    return D3D_OK;
}

HRESULT RasterDevice::SetTexture(DWORD stage, RasterTexture* texture) {
    if (stage != 0) return D3DERR_INVALIDPARAMS;
    ++m_stats.textureChanges;
    // The new reference is taken before the old one is dropped. If the same texture is set again
    // while the device holds its last reference, the count goes 1, 2, 1; the other order would
    // delete it. Null leaves the device untextured.
    if (texture) texture->AddRef();
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = texture;
    return D3D_OK;
}

namespace raster {

// What a draw takes from the device's states, worked out once per call.
struct DrawPlan {
    DrawCtx c;
    int tm = kTexOff;
    // flatFn draws one colour with the blending the states ask for, shadeFn works with
    // interpolated colours, and opaqueFn is flatFn without blending. DrawTriangle chooses among
    // them for each triangle.
    RasterFn flatFn = nullptr, shadeFn = nullptr, opaqueFn = nullptr;
    D3DMATRIX m; // world, view and projection in one
};

} // namespace raster

namespace {

// Leftover vertices of a list are ignored: 7 make 2 triangles. In a strip or fan each vertex after
// the second adds one, so 5 make 3, and fewer than 3 make none.
int TriangleCount(DWORD type, DWORD count) {
    if (type == D3DPT_TRIANGLELIST) return static_cast<int>(count / 3);
    return count >= 3 ? static_cast<int>(count) - 2 : 0;
}

// The corners of triangle tri of a list, strip or fan, as positions in its vertex sequence.
inline void Corners(DWORD type, int tri, int& i0, int& i1, int& i2) {
    if (type == D3DPT_TRIANGLELIST) {
        i0 = tri * 3, i1 = i0 + 1, i2 = i0 + 2;
    } else if (type == D3DPT_TRIANGLESTRIP) {
        // Odd strip triangles exchange their first two corners so that the whole strip keeps one
        // winding: triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3. Without this, culling would
        // drop every other triangle.
        if (tri & 1)
            i0 = tri + 1, i1 = tri, i2 = tri + 2;
        else
            i0 = tri, i1 = tri + 1, i2 = tri + 2;
    } else {
        i0 = 0, i1 = tri + 1, i2 = tri + 2;
    }
}

// The flat colour last worked out in a draw (the next triangle of that colour reuses it).
struct FlatColour {
    DWORD last = 0;
    // Needed because 0 is a valid colour: without the flag, a first triangle of colour 0 would
    // match the initial value and SetFlat would be skipped.
    bool have = false;
};

// Whether triangle i0, i1, i2 (outcodes oc[i], screen positions scr[i]) may draw anything: not
// with a bad corner, nor wholly outside one plane; one that needs no clipping (no plane in clip)
// not as a back face or edge-on either (Setup's own test, done before any set-up), and its
// corners come back clockwise. Inlined into the draw loops, so that most of what is dropped
// costs no call.
inline bool Visible(const DrawCtx& c, const uint16_t* oc, const RasterScreenVertex* scr, int i0, int& i1, int& i2,
                    uint16_t& clip) {
    const uint16_t o0 = oc[i0], o1 = oc[i1], o2 = oc[i2];
    if ((o0 | o1 | o2) & kBad) return false;
    if (o0 & o1 & o2) return false;
    clip = (o0 | o1 | o2) & kNeedsClip;
    // Culling is left to Setup, which sees the pieces once they are clipped and projected.
    if (clip) return true;
    const RasterScreenVertex &a = scr[i0], &b = scr[i1], &d = scr[i2];
    // Twice the signed area. With y running down, positive means clockwise: (0,0), (16,0), (0,16)
    // gives 16 * 16 - 0 = 256. The differences are taken in 32 bits and the products in 64, where
    // they cannot overflow.
    const int64_t area =
        static_cast<int64_t>(b.fx - a.fx) * (d.fy - a.fy) - static_cast<int64_t>(d.fx - a.fx) * (b.fy - a.fy);
    if (area == 0 || (area < 0 ? c.cull == D3DCULL_CCW : c.cull == D3DCULL_CW)) return false;
    // Swapping two corners turns the winding round, which SetupClockwise depends on. i1 and i2 are
    // references, so the caller passes the new order on to DrawTriangle.
    if (area < 0) std::swap(i1, i2);
    return true;
}

// One triangle that Visible kept, of vertices src[i0], src[i1], src[i2], with the planes it
// must be clipped against.
void DrawTriangle(DrawPlan& p, FlatColour& fc, const D3DLVERTEX* src, const RasterScreenVertex* scr, int i0, int i1,
                  int i2, uint16_t clip) {
    DrawCtx& c = p.c;
    // Flat colour: the three corners agree, so no colour needs interpolating.
    const DWORD d0 = src[i0].color;
    const bool sameColour = d0 == src[i1].color && d0 == src[i2].color;
    bool shade;
    if (sameColour) {
        // White leaves texels unchanged when it modulates them, so a textured triangle in
        // 0x80FFFFFF can use the flat loop, with just its alpha applied. Any other flat colour
        // over a texture needs the shading loop.
        const bool white = (d0 & 0x00FFFFFFu) == 0x00FFFFFFu;
        shade = p.tm != kTexOff && !white;
        // The plan's context keeps the colour last set, so p and fc must be used together for the
        // same draw; a new plan needs a new FlatColour.
        if (!fc.have || d0 != fc.last) {
            fc.have = true;
            fc.last = d0;
            c.SetFlat(Pixel565FromRgb(d0 & 0x00FFFFFFu), Alpha256(d0 >> 24));
        }
    } else {
        shade = true;
    }
    // Read after SetFlat, so flatAlpha belongs to this triangle. At 256 the colour is fully opaque
    // and blending can be skipped.
    const RasterFn fn = shade ? p.shadeFn : (c.flatAlpha == 256 ? p.opaqueFn : p.flatFn);

    // Texture coordinates are shifted by whole repeats so that they stay small.
    float uShift = 0, vShift = 0;
    // All corners get the shift of the first one, which keeps their differences: 17.25 and 18.5
    // become 0.25 and 1.5, and wrapping finds the same texels. An infinite or NaN coordinate in
    // the first corner drops the triangle.
    if (p.tm != kTexOff) {
        uShift = FloorF(src[i0].tu);
        vShift = FloorF(src[i0].tv);
        if (!std::isfinite(uShift) || !std::isfinite(vShift)) return;
    }

    TriSetup s;
    // Visible has already culled and ordered this triangle, and its screen positions are ready, so
    // the general Setup is not needed.
    if (!clip) {
        ScreenVert a = Corner(scr[i0], src[i0], shade, uShift, vShift);
        ScreenVert b = Corner(scr[i1], src[i1], shade, uShift, vShift);
        ScreenVert d = Corner(scr[i2], src[i2], shade, uShift, vShift);
        if (SetupClockwise(c, &a, &b, &d, shade, s)) {
            ++c.stats->trianglesDrawn;
            fn(c, s);
        }
        return;
    }
    // Clipping has to happen before the division by w, so the corners are transformed again into
    // clip space. A convex polygon gains at most one corner for each plane, and the array leaves
    // room for 13 more than the first three.
    RasterClipVertex poly[16] = {ToClip(src[i0], p.m), ToClip(src[i1], p.m), ToClip(src[i2], p.m)};
    int n = ClipPolygon(poly, 3, clip, c);
    if (n < 3) return;
    ScreenVert sv[16];
    for (int k = 0; k < n; ++k)
        if (!Project(poly[k], c, uShift, vShift, sv[k])) return;
    // The clipped polygon is convex and is drawn as a fan around its first corner: 5 corners give
    // 0 1 2, 0 2 3 and 0 3 4. Each piece that Setup accepts counts as a drawn triangle.
    for (int k = 1; k + 1 < n; ++k) {
        if (Setup(c, &sv[0], &sv[k], &sv[k + 1], shade, s)) {
            ++c.stats->trianglesDrawn;
            fn(c, s);
        }
    }
}

// Floats are compared by their bits, so a NaN equals itself and does not force a new transform at
// every draw. 0 and -0 count as different, which costs no more than an extra transform. dwSize is
// left out because it does not affect the mapping.
bool SameViewport(const D3DVIEWPORT2& a, const D3DVIEWPORT2& b) {
    return a.dwX == b.dwX && a.dwY == b.dwY && a.dwWidth == b.dwWidth && a.dwHeight == b.dwHeight &&
           FloatBits(a.dvClipX) == FloatBits(b.dvClipX) && FloatBits(a.dvClipY) == FloatBits(b.dvClipY) &&
           FloatBits(a.dvClipWidth) == FloatBits(b.dvClipWidth) && FloatBits(a.dvClipHeight) == FloatBits(b.dvClipHeight) &&
           FloatBits(a.dvMinZ) == FloatBits(b.dvMinZ) && FloatBits(a.dvMaxZ) == FloatBits(b.dvMaxZ);
}

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (FloatBits(a.at(i, j)) != FloatBits(b.at(i, j))) return false;
    return true;
}

} // namespace

// Callers must check both results: D3D_OK with drawable false means there is no colour buffer or
// no visible viewport area, and the plan is then incomplete.
HRESULT RasterDevice::PlanDraw(DrawPlan& p, bool& drawable) {
    drawable = false;
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!m_pViewport || !m_pViewport->m_bSet) return D3DERR_INVALIDPARAMS;
    const RenderTarget& t = m_sceneTarget;
    if (!t.color || t.width <= 0 || t.height <= 0) return D3D_OK;

    // Draw constants from the viewport and the states.
    const D3DVIEWPORT2& vp = m_pViewport->m_desc;
    DrawCtx& c = p.c;
    c.color = t.color;
    c.colorPitch = t.colorPitch;
    c.zbuf = t.z;
    c.zPitch = t.zPitch;
    // The pixel bounds include both ends: X 10 and width 100 on a target 640 wide give 10 to 109.
    c.scX0 = std::max<int>(0, static_cast<int>(vp.dwX));
    c.scY0 = std::max<int>(0, static_cast<int>(vp.dwY));
    c.scX1 = std::min<int>(t.width, static_cast<int>(vp.dwX + vp.dwWidth)) - 1;
    c.scY1 = std::min<int>(t.height, static_cast<int>(vp.dwY + vp.dwHeight)) - 1;
    if (c.scX0 > c.scX1 || c.scY0 > c.scY1 || vp.dwWidth == 0 || vp.dwHeight == 0) return D3D_OK;
    // For a clip range starting at -1 and 2 wide on 640 pixels at X 0, the scale is 320 and the
    // offset 320, so x/w = 0 lands on 320. The y scale is negative because clip space points up:
    // with height 480, clipY 1 and clip height 2, y/w = 1 lands on 240 - 240 = 0.
    c.scaleX = static_cast<float>(vp.dwWidth) / vp.dvClipWidth;
    c.offX = static_cast<float>(vp.dwX) - vp.dvClipX * c.scaleX;
    c.scaleY = -static_cast<float>(vp.dwHeight) / vp.dvClipHeight;
    c.offY = static_cast<float>(vp.dwY) + vp.dvClipY * static_cast<float>(vp.dwHeight) / vp.dvClipHeight;
    c.zScale = vp.dvMaxZ - vp.dvMinZ;
    c.zOff = vp.dvMinZ;
    c.clipL = vp.dvClipX;
    c.clipR = vp.dvClipX + vp.dvClipWidth;
    c.clipB = vp.dvClipY - vp.dvClipHeight;
    c.clipT = vp.dvClipY;
    // Converts the guard width from pixels to clip units; at a scale of 320, 320 pixels are one
    // unit. The absolute value is needed since scaleY is normally negative.
    const float gx = kGuardPixels / std::fabs(c.scaleX), gy = kGuardPixels / std::fabs(c.scaleY);
    c.gL = c.clipL - gx;
    c.gR = c.clipR + gx;
    c.gB = c.clipB - gy;
    c.gT = c.clipT + gy;
    // Twice the guard band around the viewport: room for rounding, and far from the limits of
    // the fixed-point set-up.
    c.limL = static_cast<float>(vp.dwX) - 2 * kGuardPixels;
    c.limR = static_cast<float>(vp.dwX + vp.dwWidth) + 2 * kGuardPixels;
    c.limT = static_cast<float>(vp.dwY) - 2 * kGuardPixels;
    c.limB = static_cast<float>(vp.dwY + vp.dwHeight) + 2 * kGuardPixels;
    c.cull = m_renderStates[D3DRENDERSTATE_CULLMODE];
    c.tinyCover = m_bShortcuts;
    c.stats = &m_stats;

    int zm = kZOff;
    // Without a Z buffer the test is off whatever the states say, so no loop is chosen that would
    // touch a null buffer.
    if (m_renderStates[D3DRENDERSTATE_ZENABLE] && t.z)
        zm = m_renderStates[D3DRENDERSTATE_ZWRITEENABLE] ? kZTestWrite : kZTest;

    int tm = kTexOff;
    if (m_pTexture) {
        c.tex = m_pTexture->Pixels();
        c.texW = m_pTexture->Width();
        c.texH = m_pTexture->Height();
        c.texPitch = c.texW;
        c.texScaleU = static_cast<float>(c.texW) * 256.0f;
        c.texScaleV = static_cast<float>(c.texH) * 256.0f;
        // With power-of-two sizes, wrapping is a bit mask: for width 64, texel 70 & 63 is 6. Both
        // sides must qualify; otherwise the general mode is used.
        if (IsPow2(c.texW) && IsPow2(c.texH)) {
            tm = kTexPow2;
            c.maskU = static_cast<unsigned>(c.texW - 1);
            c.maskV = static_cast<unsigned>(c.texH - 1);
        } else {
            tm = kTexAny;
        }
        if (m_renderStates[D3DRENDERSTATE_COLORKEYENABLE] && m_pTexture->HasColorKey())
            c.key = m_pTexture->ColorKey();
    }
    p.tm = tm;

    const bool fog = m_renderStates[D3DRENDERSTATE_FOGENABLE] &&
                     m_renderStates[D3DRENDERSTATE_FOGTABLEMODE] == D3DFOG_LINEAR;
    if (fog) {
        float start = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLESTART]);
        float end = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLEEND]);
        // The lower bound avoids a division by zero when the end does not lie beyond the start.
        // Non-finite distances are replaced on the next line so that the constants stay finite.
        float range = std::max(end - start, 1e-6f);
        if (!std::isfinite(start) || !std::isfinite(end)) start = end = 0, range = 1e-6f;
        // Together these give 256 * (end - w) / range. From 10 to 50 the scale is -6.4 and the
        // bias 320, so the factor is 256 at w = 10, 128 at 30 and 0 at 50.
        c.fogScale = -256.0f / range;
        c.fogBias = 256.0f * end / range;
        c.fogSpread = Spread(Pixel565FromRgb(m_renderStates[D3DRENDERSTATE_FOGCOLOR]));
    }
    // ONE / ZERO replaces the destination outright, so it is treated as no blending and avoids
    // reading the buffer back.
    const bool blend = m_renderStates[D3DRENDERSTATE_ALPHABLENDENABLE] &&
                       !(m_renderStates[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ONE &&
                         m_renderStates[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ZERO);
    c.dither = m_renderStates[D3DRENDERSTATE_DITHERENABLE] ? kDither.ordered : kDither.round;
    c.FillLanes();
    p.flatFn = PickRaster(zm, tm, fog, blend, false);
    p.shadeFn = PickRaster(zm, tm, fog, blend, true);
    // An opaque flat colour blends to exactly its own value: the loop without blending.
    p.opaqueFn = PickRaster(zm, tm, fog, false, false);
    p.m = Combined();
    drawable = true;
    return D3D_OK;
}

// The checks repeat some of PlanDraw's so that a rejected call returns before the counters change.
// A call with too few vertices for a triangle still counts as a draw.
HRESULT RasterDevice::DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags) {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (fvf != D3DFVF_LVERTEX || (count && !vertices)) return D3DERR_INVALIDPARAMS;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPARAMS;
    if (!m_pViewport || !m_pViewport->m_bSet) return D3DERR_INVALIDPARAMS;
    ++m_stats.drawCalls;
    const int nTris = TriangleCount(type, count);
    m_stats.trianglesIn += static_cast<uint64_t>(nTris);
    if (nTris == 0) return D3D_OK;
    DrawPlan p;
    bool drawable;
    const HRESULT hr = PlanDraw(p, drawable);
    if (hr != D3D_OK || !drawable) return hr;

    // Lists go in chunks so that the transformed vertices stay in the cache; strips and fans
    // share vertices across the call.
    const auto* src = static_cast<const D3DLVERTEX*>(vertices);
    const bool list = type == D3DPT_TRIANGLELIST;
    constexpr int kChunkTris = 256;
    const int chunkTris = list ? kChunkTris : nTris;
    // The buffers grow but do not shrink, and their pointers are taken after the resize, which may
    // move them. 600 list triangles go as 256, 256 and 88, needing room for 768 vertices.
    const size_t need = list ? static_cast<size_t>(3 * std::min(nTris, kChunkTris)) : count;
    if (m_outcodes.size() < need) m_outcodes.resize(need);
    if (m_screen.size() < need) m_screen.resize(need);
    uint16_t* const oc = m_outcodes.data();
    RasterScreenVertex* const scr = m_screen.data();

    FlatColour fc;
    for (int t0 = 0; t0 < nTris; t0 += chunkTris) {
        const int t1 = std::min(nTris, t0 + chunkTris);
        // Corners counts from the start of the call, while the buffers hold one chunk. In the
        // second chunk base is 768, so triangle 256 with corners 768 to 770 reads entries 0 to 2.
        // The same base is added to src.
        const int base = list ? 3 * t0 : 0;
        TransformVertices(src + base, list ? 3 * (t1 - t0) : static_cast<int>(count), p.m, p.c, oc, scr);
        for (int tri = t0; tri < t1; ++tri) {
            int i0, i1, i2;
            Corners(type, tri, i0, i1, i2);
            i0 -= base, i1 -= base, i2 -= base;
            uint16_t clip;
            if (Visible(p.c, oc, scr, i0, i1, i2, clip)) DrawTriangle(p, fc, src + base, scr, i0, i1, i2, clip);
        }
    }
    return D3D_OK;
}

// Transforms nothing yet. Clearing the flag makes the next indexed draw start a new generation
// even for the same pointer, which is how edited vertices are picked up. The array must stay alive
// while draws use it.
HRESULT RasterDevice::SetIndexedVertices(const D3DLVERTEX* vertices, DWORD count) {
    if (count && !vertices) return D3DERR_INVALIDPARAMS;
    m_pIndexed = vertices;
    m_nIndexed = count;
    m_bIndexedKnown = false;
    return D3D_OK;
}

HRESULT RasterDevice::DrawIndexedPrimitive(DWORD type, const uint32_t* indices, DWORD count) {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (count && !indices) return D3DERR_INVALIDPARAMS;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPARAMS;
    if (!m_pViewport || !m_pViewport->m_bSet) return D3DERR_INVALIDPARAMS;
    ++m_stats.drawCalls;
    const int nTris = TriangleCount(type, count);
    m_stats.trianglesIn += static_cast<uint64_t>(nTris);
    if (nTris == 0 || m_nIndexed == 0) return D3D_OK;
    DrawPlan p;
    bool drawable;
    const HRESULT hr = PlanDraw(p, drawable);
    if (hr != D3D_OK || !drawable) return hr;

    // The vertices transformed so far stay good while the transform and the mapping do.
    const D3DVIEWPORT2& vp = m_pViewport->m_desc;
    if (!m_bIndexedKnown || !SameMatrix(p.m, m_indexedMatrix) || !SameViewport(vp, m_indexedViewport)) {
        m_bIndexedKnown = true;
        m_indexedMatrix = p.m;
        m_indexedViewport = vp;
        // Generations start at 1, so the zero of a new stamp matches none. The extra entry is the
        // slot for indices past the end.
        if (m_indexedStamp.size() <= m_nIndexed) m_indexedStamp.resize(m_nIndexed + 1, 0);
        if (m_indexedOutcodes.size() < m_nIndexed) m_indexedOutcodes.resize(m_nIndexed);
        if (m_indexedScreen.size() < m_nIndexed) m_indexedScreen.resize(m_nIndexed);
        // Raising the generation makes all old stamps stale without touching them. When the
        // counter wraps to 0, the stamps are cleared, or ones left from an earlier cycle could
        // match again.
        if (++m_nIndexedGeneration == 0) {
            std::fill(m_indexedStamp.begin(), m_indexedStamp.end(), 0);
            m_nIndexedGeneration = 1;
        }
        m_bIndexedAll = false;
    }
    const uint32_t gen = m_nIndexedGeneration;
    uint32_t* const stamp = m_indexedStamp.data();
    uint16_t* const oc = m_indexedOutcodes.data();
    RasterScreenVertex* const scr = m_indexedScreen.data();
    const DWORD nv = m_nIndexed;
    stamp[nv] = gen; // an index past the vertices meets this stamp and is never transformed
    // A draw of at least four indices a vertex (a whole model: its vertices are used some six
    // times each) has every vertex transformed at once, in order, and no first use looked for.
    if (!m_bIndexedAll && count >= 4 * static_cast<uint64_t>(nv)) {
        TransformVertices(m_pIndexed, static_cast<int>(nv), p.m, p.c, oc, scr);
        m_bIndexedAll = true;
    }

    // In chunks of triangles: the new vertices of a chunk are transformed together, then its
    // triangles drawn. A triangle with a corner past the vertices is left out.
    constexpr int kChunkTris = 256;
    const bool list = type == D3DPT_TRIANGLELIST;
    const int chunkTris = list ? kChunkTris : nTris;
    const size_t need = list ? static_cast<size_t>(3 * std::min(nTris, kChunkTris)) : count;
    if (m_todo.size() < need) m_todo.resize(need);
    uint32_t* const todo = m_todo.data();
    FlatColour fc;
    for (int t0 = 0; t0 < nTris; t0 += chunkTris) {
        const int t1 = std::min(nTris, t0 + chunkTris);
        const DWORD first = list ? static_cast<DWORD>(3 * t0) : 0;
        const DWORD last = list ? static_cast<DWORD>(3 * t1) : count;
        if (!m_bIndexedAll) {
            // Without a branch: a vertex's first use is as likely as not, so a branch would miss.
            int n = 0;
            for (DWORD k = first; k < last; ++k) {
                const uint32_t v = std::min<uint32_t>(indices[k], nv);
                // The write happens each time, but n moves on just for a first use, so a repeat is
                // overwritten by the next entry: 5, 5, 7 leaves 5, 7 with n = 2. The list
                // therefore needs no more room than the chunk has indices.
                todo[n] = v;
                n += stamp[v] != gen;
                stamp[v] = gen;
            }
            TransformIndexed(m_pIndexed, todo, n, p.m, p.c, oc, scr);
        }
        for (int tri = t0; tri < t1; ++tri) {
            int i0, i1, i2;
            Corners(type, tri, i0, i1, i2);
            // Corners yields positions in the index list; these are looked up to get vertex
            // numbers, which Visible and DrawTriangle then use. The range check must come before
            // any read of oc or scr.
            const uint32_t v0 = indices[i0], v1 = indices[i1], v2 = indices[i2];
            if (v0 >= nv || v1 >= nv || v2 >= nv) continue;
            i0 = static_cast<int>(v0), i1 = static_cast<int>(v1), i2 = static_cast<int>(v2);
            uint16_t clip;
            if (Visible(p.c, oc, scr, i0, i1, i2, clip)) DrawTriangle(p, fc, m_pIndexed, scr, i0, i1, i2, clip);
        }
    }
    return D3D_OK;
}

// False means "not known to be outside", so it is also the answer without a usable viewport, for a
// reversed or NaN box, and when the bounds are not finite. A caller that skips geometry on true
// then loses nothing visible.
bool RasterDevice::IsBoxOutside(const D3DVECTOR& mn, const D3DVECTOR& mx) const {
    if (!m_pViewport || !m_pViewport->m_bSet) return false;
    if (!(mn.x <= mx.x && mn.y <= mx.y && mn.z <= mx.z)) return false; // also NaN
    const D3DVIEWPORT2& vp = m_pViewport->m_desc;
    const D3DMATRIX& m = Combined();
    const float clipL = vp.dvClipX, clipR = vp.dvClipX + vp.dvClipWidth;
    const float clipB = vp.dvClipY - vp.dvClipHeight, clipT = vp.dvClipY;
    // A corner counts as outside a plane only by more than the rounding of any point of the box
    // through the matrix (bounded by its largest coordinate and the matrix's entries), so every
    // vertex in the box, transformed with its own rounding, is outside that plane too.
    const float r = std::max({std::fabs(mn.x), std::fabs(mn.y), std::fabs(mn.z), std::fabs(mx.x), std::fabs(mx.y),
                              std::fabs(mx.z)});
    // The largest size one transformed coordinate can reach, used to scale the tolerances. With r
    // = 10, column entries 1, 0, 0 and a translation of 5, it is 15.
    auto bound = [&](int col) {
        return r * (std::fabs(m.at(0, col)) + std::fabs(m.at(1, col)) + std::fabs(m.at(2, col))) + std::fabs(m.at(3, col));
    };
    const float sx = bound(0), sy = bound(1), sz = bound(2), sw = bound(3);
    constexpr float kTol = 1e-5f;
    const float tL = kTol * (sx + std::fabs(clipL) * sw), tR = kTol * (sx + std::fabs(clipR) * sw);
    const float tB = kTol * (sy + std::fabs(clipB) * sw), tT = kTol * (sy + std::fabs(clipT) * sw);
    const float tN = kTol * sz, tF = kTol * (sz + sw);
    if (!std::isfinite(tL + tR + tB + tT + tF)) return false;
#if defined(__SSE2__)
    // Four corners at a time (x and y vary across the lanes, z between the two passes), lane
    // for lane the arithmetic of the loop below.
    const __m128 xs = _mm_setr_ps(mn.x, mx.x, mn.x, mx.x), ys = _mm_setr_ps(mn.y, mn.y, mx.y, mx.y);
    auto row = [&](__m128 z, float a, float b, float d, float e) {
        // The order of the additions matters: floating-point sums depend on it, and it has to
        // match the scalar loop for the same bits.
        return _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(xs, _mm_set1_ps(a)), _mm_mul_ps(ys, _mm_set1_ps(b))), _mm_mul_ps(z, _mm_set1_ps(d))),
            _mm_set1_ps(e));
    };
    __m128 outside[6];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m128 z = _mm_set1_ps(h ? mx.z : mn.z);
        const __m128 cx = row(z, m._11, m._21, m._31, m._41), cy = row(z, m._12, m._22, m._32, m._42);
        const __m128 cz = row(z, m._13, m._23, m._33, m._43), cw = row(z, m._14, m._24, m._34, m._44);
        const __m128 o[6] = {
            _mm_cmplt_ps(cz, _mm_set1_ps(-tN)),
            _mm_cmpgt_ps(_mm_sub_ps(cz, cw), _mm_set1_ps(tF)),
            _mm_cmplt_ps(_mm_sub_ps(cx, _mm_mul_ps(_mm_set1_ps(clipL), cw)), _mm_set1_ps(-tL)),
            _mm_cmpgt_ps(_mm_sub_ps(cx, _mm_mul_ps(_mm_set1_ps(clipR), cw)), _mm_set1_ps(tR)),
            _mm_cmplt_ps(_mm_sub_ps(cy, _mm_mul_ps(_mm_set1_ps(clipB), cw)), _mm_set1_ps(-tB)),
            _mm_cmpgt_ps(_mm_sub_ps(cy, _mm_mul_ps(_mm_set1_ps(clipT), cw)), _mm_set1_ps(tT)),
        };
        // The first pass stores its masks and the second combines with them, so a lane stays set
        // when both its corners, at low and high z, are outside that plane.
        for (int i = 0; i < 6; ++i) outside[i] = h ? _mm_and_ps(outside[i], o[i]) : o[i];
    }
    // A plane with all eight corners outside has all four lanes set: 0xF + 1 >> 4 is 1.
    unsigned any = 0;
    for (const __m128& o : outside) any |= (static_cast<unsigned>(_mm_movemask_ps(o)) + 1) >> 4;
    return any != 0;
#else
    // One bit for each plane, kept while every corner so far is outside it. Corners outside
    // different planes leave no common bit, and the loop stops early.
    unsigned all = 63;
    for (int k = 0; k < 8 && all; ++k) {
        // The bits of k choose the corner: k = 5 takes the high x, low y and high z.
        const float x = (k & 1) ? mx.x : mn.x, y = (k & 2) ? mx.y : mn.y, z = (k & 4) ? mx.z : mn.z;
        const float cx = x * m._11 + y * m._21 + z * m._31 + m._41;
        const float cy = x * m._12 + y * m._22 + z * m._32 + m._42;
        const float cz = x * m._13 + y * m._23 + z * m._33 + m._43;
        const float cw = x * m._14 + y * m._24 + z * m._34 + m._44;
        unsigned code = 0;
        // The tests multiply by w instead of dividing, so they are linear in the position and hold
        // for any sign of w. That is why eight corners outside one plane put the whole box outside
        // it.
        if (cz < -tN) code |= 1;
        if (cz - cw > tF) code |= 2;
        if (cx - clipL * cw < -tL) code |= 4;
        if (cx - clipR * cw > tR) code |= 8;
        if (cy - clipB * cw < -tB) code |= 16;
        if (cy - clipT * cw > tT) code |= 32;
        all &= code;
    }
    return all != 0;
#endif
}

Raster3D* Raster3D::Create() { return new Raster3D; }

// The caller receives the device's first reference and must release it; the factory keeps no link
// to it.
HRESULT Raster3D::CreateDevice(RenderTargetSource target, RasterDevice** device) {
    if (!device) return D3DERR_INVALIDPARAMS;
    *device = new RasterDevice(std::move(target));
    return D3D_OK;
}

// The viewport starts unattached and unset: Clear2 refuses it until AddViewport, and draws refuse
// it until SetViewport2 has succeeded and it has been made current.
HRESULT Raster3D::CreateViewport(RasterViewport** viewport) {
    if (!viewport) return D3DERR_INVALIDPARAMS;
    *viewport = new RasterViewport;
    return D3D_OK;
}

} // namespace platform
