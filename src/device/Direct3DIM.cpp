/*
 * Builds the 3-D factory, device and viewport, and uses them to blend flat rectangles over the
 * picture. Darken and Lighten only turn an alpha into a colour; FillTranslucent does the drawing
 * as a scene of its own. It leaves its transforms, texture and blend states set on the device, so
 * it must not be called inside another scene, and later drawing has to set the states it needs.
 */
#include "device/Direct3DIM.h"

#include "device/DirectDraw.h"
#include "device/Surface.h"
#include "scene/Math3D.h"

#include <cmath>

CDirect3DIM::CDirect3DIM(CD3DSurface& primary) {
    GlobalPtr<CDirectDraw>::Get();
    CD3DSurface* chain = &primary;
    // The chain is asked for its surfaces at each call, so none of their pointers are kept here.
    // The lambda holds only the chain's address, so the chain must outlive the device's use of it.
    Create([chain]() {
        platform::RenderTarget t;
        platform::gfx::Surface* rt = chain->GetRenderTarget();
        if (!rt) return t;
        t.color = rt->Pixels();
        t.colorPitch = rt->PitchPixels();
        t.width = rt->Width();
        t.height = rt->Height();
        if (platform::gfx::Surface* z = chain->GetZBuffer()) {
            t.z = z->Pixels();
            t.zPitch = z->PitchPixels();
            // A Z buffer smaller than the target would be written past its end.
            if (z->Width() < t.width || z->Height() < t.height) t.z = nullptr;
        }
        return t;
    });
    GlobalPtr<CDirect3DIM>::Register(this);
}

CDirect3DIM::CDirect3DIM(platform::RenderTargetSource target) {
    Create(std::move(target));
    // Registered only after Create, which throws on failure, so a half-built object is never
    // published.
    GlobalPtr<CDirect3DIM>::Register(this);
}

void CDirect3DIM::Create(platform::RenderTargetSource target) {
    m_pD3D = platform::Raster3D::Create();
    if (!m_pD3D) throw CAutoRelease<platform::Raster3D>::error{};
    m_pD3D->CreateDevice(std::move(target), &m_pDevice);
    if (!m_pDevice) throw CAutoRelease<platform::RasterDevice>::error{};
    m_pD3D->CreateViewport(&m_pViewport);
    if (!m_pViewport) throw CAutoRelease<platform::RasterViewport>::error{};
    m_pDevice->AddViewport(m_pViewport);
    // Pixel clip space: x 0..640 left to right, y 0..480 bottom to top.
    D3DVIEWPORT2 vp;
    // The structure's size in bytes: eleven 4-byte fields.
    vp.dwSize = 44;
    vp.dwX = 0;
    vp.dwY = 0;
    vp.dwWidth = 640;
    vp.dwHeight = 480;
    vp.dvClipX = 0.0f;
    vp.dvClipY = 480.0f;
    vp.dvClipWidth = 640.0f;
    vp.dvClipHeight = 480.0f;
    vp.dvMinZ = 0.0f;
    vp.dvMaxZ = 1.0f;
    m_pViewport->SetViewport2(&vp);
    m_nViewportHeight = 480;
}

CDirect3DIM::~CDirect3DIM() {
    GlobalPtr<CDirect3DIM>::Unregister(this);
    if (m_pViewport) m_pViewport->Release();
    if (m_pDevice) m_pDevice->Release();
    if (m_pD3D) m_pD3D->Release();
}

HRESULT CDirect3DIM::FillTranslucent(int left, int top, int right, int bottom, DWORD color) {
    m_pDevice->SetCurrentViewport(m_pViewport);
    // The vertices are already in the viewport's clip space, so a transform left by other drawing
    // would move the rectangle.
    const D3DMATRIX id = IdentityMatrix();
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &id);
    m_pDevice->BeginScene();
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const float h = static_cast<float>(m_nViewportHeight);
    D3DLVERTEX v[4];
    const float xs[4] = {float(left), float(left), float(right), float(right)};
    // Screen y runs down and clip y runs up: with a height of 480, top 100 becomes 380 and bottom
    // 200 becomes 280. The corners go bottom left, top left, bottom right, top right, the order a
    // strip needs to cover the rectangle with two triangles.
    const float ys[4] = {h - float(bottom), h - float(top), h - float(bottom), h - float(top)};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0;
        v[i].dwReserved = 0;
        v[i].color = color;
        v[i].specular = 0xFF000000;
        v[i].tu = us[i];
        v[i].tv = vs[i];
    }
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, v, 4, 0);
    return m_pDevice->EndScene();
}

namespace {
DWORD AlphaByte(float alpha) {
    // Truncated toward zero and not clamped: only the low byte of the product reaches the top.
    const float a = alpha * 255.0f;
    // The limit is the largest float below 2 to the 31st, which keeps the integer conversion
    // defined; NaN and infinity give 0. An alpha of 0.5 gives 127.5, then 127, then 0x7F000000,
    // while 1.5 gives 382, whose low byte is 0x7E.
    const float limited = std::isfinite(a) ? std::fmax(std::fmin(a, 2147483520.0f), -2147483520.0f) : 0.0f;
    return static_cast<DWORD>(static_cast<int32_t>(limited)) << 24;
}
} // namespace

DWORD CDirect3DIM::DarkColor(float alpha) { return AlphaByte(alpha); }
DWORD CDirect3DIM::LightColor(float alpha) { return AlphaByte(alpha) | 0x00FFFFFFu; }

HRESULT CDirect3DIM::Darken(int left, int top, int right, int bottom, float alpha) {
    return FillTranslucent(left, top, right, bottom, DarkColor(alpha));
}

HRESULT CDirect3DIM::Lighten(int left, int top, int right, int bottom, float alpha) {
    return FillTranslucent(left, top, right, bottom, LightColor(alpha));
}
