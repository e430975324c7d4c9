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

DWORD RasterObject::Release() {
    int n = --m_nRefs;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return static_cast<DWORD>(n);
}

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
    if ((v & 0xFF) == (v >> 8)) {
        std::memset(p, v & 0xFF, n * sizeof(uint16_t));
        return;
    }
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(static_cast<short>(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), w);
#endif
    for (; i < n; ++i) p[i] = v;
}

// Fills the rectangle [x1, x2) x [y1, y2), as one run when it spans whole rows.
void FillRect16(uint16_t* base, int pitch, int x1, int y1, int x2, int y2, uint16_t v) {
    if (x1 == 0 && x2 == pitch) {
        Fill16(base + static_cast<std::ptrdiff_t>(y1) * pitch, static_cast<size_t>(y2 - y1) * static_cast<size_t>(pitch), v);
        return;
    }
    for (int y = y1; y < y2; ++y) Fill16(base + static_cast<std::ptrdiff_t>(y) * pitch + x1, static_cast<size_t>(x2 - x1), v);
}

inline bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

// ---------------------------------------------------------------------------------------------

RasterViewport::~RasterViewport() = default;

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

HRESULT RasterViewport::Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z) {
    if (!m_pDevice || (count && !rects)) return D3DERR_INVALIDPARAMS;
    RenderTarget t = m_pDevice->Target();
    const uint16_t px = Pixel565FromRgb(color);
    const uint16_t zv = static_cast<uint16_t>(ClampF(z, 0.0f, 1.0f) * 65535.0f + 0.5f);
    for (DWORD i = 0; i < count; ++i) {
        int x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
        int x2 = std::min<LONG>(rects[i].x2, t.width), y2 = std::min<LONG>(rects[i].y2, t.height);
        if (x1 >= x2 || y1 >= y2) continue;
        if ((flags & D3DCLEAR_TARGET) && t.color) FillRect16(t.color, t.colorPitch, x1, y1, x2, y2, px);
        if ((flags & D3DCLEAR_ZBUFFER) && t.z) FillRect16(t.z, t.zPitch, x1, y1, x2, y2, zv);
    }
    return D3D_OK;
}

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

RasterDevice::~RasterDevice() {
    for (RasterViewport* vp : m_viewports) {
        vp->m_pDevice = nullptr;
        vp->Release();
    }
    if (m_pTexture) m_pTexture->Release();
}

HRESULT RasterDevice::AddViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice) return D3DERR_INVALIDPARAMS;
    vp->AddRef();
    vp->m_pDevice = this;
    m_viewports.push_back(vp);
    return D3D_OK;
}

HRESULT RasterDevice::DeleteViewport(RasterViewport* vp) {
    auto it = std::find(m_viewports.begin(), m_viewports.end(), vp);
    if (it == m_viewports.end()) return D3DERR_INVALIDPARAMS;
    m_viewports.erase(it);
    if (m_pViewport == vp) m_pViewport = nullptr;
    vp->m_pDevice = nullptr;
    vp->Release();
    return D3D_OK;
}

HRESULT RasterDevice::SetCurrentViewport(RasterViewport* vp) {
    if (!vp || vp->m_pDevice != this) return D3DERR_INVALIDPARAMS;
    m_pViewport = vp;
    return D3D_OK;
}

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

HRESULT RasterDevice::SetTransform(DWORD state, const D3DMATRIX* m) {
    if (!m) return D3DERR_INVALIDPARAMS;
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
    if (texture) texture->AddRef();
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = texture;
    return D3D_OK;
}

HRESULT RasterDevice::DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags) {
    if (!m_bInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (fvf != D3DFVF_LVERTEX || (count && !vertices)) return D3DERR_INVALIDPARAMS;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
        return D3DERR_INVALIDPARAMS;
    if (!m_pViewport || !m_pViewport->m_bSet) return D3DERR_INVALIDPARAMS;
    ++m_stats.drawCalls;
    const int nTris = type == D3DPT_TRIANGLELIST ? static_cast<int>(count / 3)
                                                 : (count >= 3 ? static_cast<int>(count) - 2 : 0);
    m_stats.trianglesIn += static_cast<uint64_t>(nTris);
    const RenderTarget& t = m_sceneTarget;
    if (nTris == 0 || !t.color || t.width <= 0 || t.height <= 0) return D3D_OK;

    // Draw constants from the viewport and the states.
    const D3DVIEWPORT2& vp = m_pViewport->m_desc;
    DrawCtx c;
    c.color = t.color;
    c.colorPitch = t.colorPitch;
    c.zbuf = t.z;
    c.zPitch = t.zPitch;
    c.scX0 = std::max<int>(0, static_cast<int>(vp.dwX));
    c.scY0 = std::max<int>(0, static_cast<int>(vp.dwY));
    c.scX1 = std::min<int>(t.width, static_cast<int>(vp.dwX + vp.dwWidth)) - 1;
    c.scY1 = std::min<int>(t.height, static_cast<int>(vp.dwY + vp.dwHeight)) - 1;
    if (c.scX0 > c.scX1 || c.scY0 > c.scY1 || vp.dwWidth == 0 || vp.dwHeight == 0) return D3D_OK;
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
    const float gx = kGuardPixels / std::fabs(c.scaleX), gy = kGuardPixels / std::fabs(c.scaleY);
    c.gL = c.clipL - gx;
    c.gR = c.clipR + gx;
    c.gB = c.clipB - gy;
    c.gT = c.clipT + gy;
    c.cull = m_renderStates[D3DRENDERSTATE_CULLMODE];
    c.stats = &m_stats;

    int zm = kZOff;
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

    const bool fog = m_renderStates[D3DRENDERSTATE_FOGENABLE] &&
                     m_renderStates[D3DRENDERSTATE_FOGTABLEMODE] == D3DFOG_LINEAR;
    if (fog) {
        float start = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLESTART]);
        float end = BitsFloat(m_renderStates[D3DRENDERSTATE_FOGTABLEEND]);
        float range = std::max(end - start, 1e-6f);
        if (!std::isfinite(start) || !std::isfinite(end)) start = end = 0, range = 1e-6f;
        c.fogScale = -256.0f / range;
        c.fogBias = 256.0f * end / range;
        c.fogSpread = Spread(Pixel565FromRgb(m_renderStates[D3DRENDERSTATE_FOGCOLOR]));
    }
    const bool blend = m_renderStates[D3DRENDERSTATE_ALPHABLENDENABLE] &&
                       !(m_renderStates[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_ONE &&
                         m_renderStates[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ZERO);
    c.dither = m_renderStates[D3DRENDERSTATE_DITHERENABLE] ? kDither.ordered : kDither.round;
    const RasterFn flatFn = PickRaster(zm, tm, fog, blend, false);
    const RasterFn shadeFn = PickRaster(zm, tm, fog, blend, true);
    // An opaque flat colour blends to exactly its own value: the loop without blending.
    const RasterFn opaqueFn = PickRaster(zm, tm, fog, false, false);

    // The whole transform, then the vertices through it. Lists go in chunks so that the
    // transformed vertices stay in the cache; strips and fans share vertices across the call.
    auto mul = [](const D3DMATRIX& a, const D3DMATRIX& b) {
        D3DMATRIX r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
                r.at(i, j) = sum;
            }
        return r;
    };
    const D3DMATRIX m = mul(mul(m_world, m_view), m_projection);
    const auto* src = static_cast<const D3DLVERTEX*>(vertices);
    const bool list = type == D3DPT_TRIANGLELIST;
    constexpr int kChunkTris = 256;
    const int chunkTris = list ? kChunkTris : nTris;
    const size_t need = list ? static_cast<size_t>(3 * std::min(nTris, kChunkTris)) : count;
    if (m_outcodes.size() < need) m_outcodes.resize(need);
    if (m_screen.size() < need) m_screen.resize(need);
    uint16_t* const oc = m_outcodes.data();
    RasterScreenVertex* const scr = m_screen.data();

    DWORD lastColour = 0;
    bool haveColour = false;
    for (int t0 = 0; t0 < nTris; t0 += chunkTris) {
        const int t1 = std::min(nTris, t0 + chunkTris);
        const int base = list ? 3 * t0 : 0;
        TransformVertices(src + base, list ? 3 * (t1 - t0) : static_cast<int>(count), m, c, oc, scr);
        for (int tri = t0; tri < t1; ++tri) {
            int i0, i1, i2;
            if (list) {
                i0 = tri * 3, i1 = i0 + 1, i2 = i0 + 2;
            } else if (type == D3DPT_TRIANGLESTRIP) {
                if (tri & 1)
                    i0 = tri + 1, i1 = tri, i2 = tri + 2;
                else
                    i0 = tri, i1 = tri + 1, i2 = tri + 2;
            } else {
                i0 = 0, i1 = tri + 1, i2 = tri + 2;
            }
            const int l0 = i0 - base, l1 = i1 - base, l2 = i2 - base;
            const uint16_t o0 = oc[l0], o1 = oc[l1], o2 = oc[l2];
            if ((o0 | o1 | o2) & kBad) continue;
            if (o0 & o1 & o2) continue; // wholly outside one plane

            // Flat colour: the three corners agree, so no colour needs interpolating.
            const DWORD d0 = src[i0].color;
            const bool sameColour = d0 == src[i1].color && d0 == src[i2].color;
            bool shade;
            if (sameColour) {
                const bool white = (d0 & 0x00FFFFFFu) == 0x00FFFFFFu;
                shade = tm != kTexOff && !white;
                if (!haveColour || d0 != lastColour) {
                    haveColour = true;
                    lastColour = d0;
                    c.flatAlpha = Alpha256(d0 >> 24);
                    c.flat565 = Pixel565FromRgb(d0 & 0x00FFFFFFu);
                }
            } else {
                shade = true;
            }
            const RasterFn fn = shade ? shadeFn : (c.flatAlpha == 256 ? opaqueFn : flatFn);

            // Texture coordinates are shifted by whole repeats so that they stay small.
            float uShift = 0, vShift = 0;
            if (tm != kTexOff) {
                uShift = FloorF(src[i0].tu);
                vShift = FloorF(src[i0].tv);
                if (!std::isfinite(uShift) || !std::isfinite(vShift)) continue;
            }

            TriSetup s;
            if (!((o0 | o1 | o2) & kNeedsClip)) {
                ScreenVert a = Corner(scr[l0], src[i0], shade, uShift, vShift);
                ScreenVert b = Corner(scr[l1], src[i1], shade, uShift, vShift);
                ScreenVert d = Corner(scr[l2], src[i2], shade, uShift, vShift);
                if (Setup(c, &a, &b, &d, shade, s)) {
                    ++m_stats.trianglesDrawn;
                    fn(c, s);
                }
                continue;
            }
            RasterClipVertex poly[16] = {ToClip(src[i0], m), ToClip(src[i1], m), ToClip(src[i2], m)};
            int n = ClipPolygon(poly, 3, static_cast<uint16_t>((o0 | o1 | o2) & kNeedsClip), c);
            if (n < 3) continue;
            ScreenVert sv[16];
            for (int k = 0; k < n; ++k) sv[k] = Project(poly[k], c, uShift, vShift);
            for (int k = 1; k + 1 < n; ++k) {
                if (Setup(c, &sv[0], &sv[k], &sv[k + 1], shade, s)) {
                    ++m_stats.trianglesDrawn;
                    fn(c, s);
                }
            }
        }
    }
    return D3D_OK;
}

Raster3D* Raster3D::Create() { return new Raster3D; }

HRESULT Raster3D::CreateDevice(RenderTargetSource target, RasterDevice** device) {
    if (!device) return D3DERR_INVALIDPARAMS;
    *device = new RasterDevice(std::move(target));
    return D3D_OK;
}

HRESULT Raster3D::CreateViewport(RasterViewport** viewport) {
    if (!viewport) return D3DERR_INVALIDPARAMS;
    *viewport = new RasterViewport;
    return D3D_OK;
}

} // namespace platform
