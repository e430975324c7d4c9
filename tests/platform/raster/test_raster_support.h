// A small render target with its own device for the rasterizer tests.
#pragma once

#include "platform/raster/RasterDevice.h"

#include <cmath>
#include <vector>

namespace rastertest {

// Gives rasterizer tests a device that draws into plain vectors which the test can read back. A
// Canvas owns the colour and depth buffers, hands them to its device through a callback and
// attaches one viewport. A test then picks PixelSpace or Perspective, sets its render states and
// calls Draw inside a scene; the vertices come from V and the texels from MakeTexture.
inline D3DLVERTEX V(float x, float y, float z, DWORD color = 0xFFFFFFFF, float u = 0, float v = 0) {
    D3DLVERTEX r;
    r.x = x;
    r.y = y;
    r.z = z;
    r.color = color;
    r.specular = 0xFF000000;
    r.tu = u;
    r.tv = v;
    return r;
}

// Keeps the top 5, 6 and 5 bits, so (255, 0, 255) gives 31 << 11 | 31 = 0xF81F. Nothing is masked:
// each part must lie in 0..255.
inline uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

struct Canvas {
    int w, h;
    std::vector<uint16_t> color, z;
    platform::RasterDevice* dev = nullptr;
    platform::RasterViewport* vp = nullptr;

    explicit Canvas(int width = 160, int height = 120, bool withZ = true)
        : w(width), h(height), color(static_cast<size_t>(width) * height, 0),
          z(withZ ? static_cast<size_t>(width) * height : 0, 0xFFFF) {
        // The callback captures this and reads the members at each call, so the Canvas must stay
        // at one address; copying is deleted for that reason.
        dev = new platform::RasterDevice([this] {
            return platform::RenderTarget{color.data(), w, z.empty() ? nullptr : z.data(), w, w, h};
        });
        platform::Raster3D* d3d = platform::Raster3D::Create();
        d3d->CreateViewport(&vp);
        d3d->Release();
        dev->AddViewport(vp);
        dev->SetCurrentViewport(vp);
    }
    // This body runs before the vectors are destroyed, so the callback's buffers still exist while
    // the device is released.
    ~Canvas() {
        vp->Release();
        dev->Release();
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint16_t at(int x, int y) const { return color[static_cast<size_t>(y) * w + x]; }
    // Needs a Canvas built with withZ, since z is empty otherwise.
    uint16_t zat(int x, int y) const { return z[static_cast<size_t>(y) * w + x]; }
    void fill(uint16_t c) { std::fill(color.begin(), color.end(), c); }

    // Pixel clip space: x 0..w left to right, y 0..h bottom to top.
    void PixelSpace() {
        D3DVIEWPORT2 v;
        v.dwWidth = static_cast<DWORD>(w);
        v.dwHeight = static_cast<DWORD>(h);
        v.dvClipX = 0;
        // The clip window's top edge is y = h and it reaches down to 0, so a test aiming at row r
        // passes y = h - r.
        v.dvClipY = static_cast<float>(h);
        v.dvClipWidth = static_cast<float>(w);
        v.dvClipHeight = static_cast<float>(h);
        vp->SetViewport2(&v);
        D3DMATRIX id;
        id._11 = id._22 = id._33 = id._44 = 1;
        dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
        dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
        dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &id);
    }

    // The scene's square-pixel mapping and a 60-degree projection, near 0.1, far 1000; the eye
    // at the origin looking along +z.
    void Perspective() {
        D3DVIEWPORT2 v;
        v.dwWidth = static_cast<DWORD>(w);
        v.dwHeight = static_cast<DWORD>(h);
        v.dvClipX = -1;
        v.dvClipY = static_cast<float>(h) / w;
        v.dvClipWidth = 2;
        // Both axes get the same scale: at 160 x 120, 160 / 2 and 120 / 1.5 are both 80 pixels per
        // unit.
        v.dvClipHeight = 2.0f * h / w;
        vp->SetViewport2(&v);
        D3DMATRIX id;
        id._11 = id._22 = id._33 = id._44 = 1;
        D3DMATRIX p;
        // 1 / tan(30 degrees). Below, 1.0001 is 1000 / (1000 - 0.1) and -0.10001 is -0.1 times
        // that, so z = 0.1 maps to depth 0.
        p._11 = p._22 = 1.7320508f;
        p._33 = 1.0001f;
        p._34 = 1;
        p._43 = -0.10001f;
        dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &id);
        dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &id);
        dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &p);
    }

    void Draw(DWORD type, const std::vector<D3DLVERTEX>& v) {
        dev->DrawPrimitive(type, D3DFVF_LVERTEX, v.data(), static_cast<DWORD>(v.size()), 0);
    }
};

// A texture from a function of (x, y); released by the caller.
template <class F> platform::RasterTexture* MakeTexture(int w, int h, F f, bool key = true) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = f(x, y);
    return platform::RasterTexture::Create(px.data(), w, h, w, key, 0xF81F);
}

} // namespace rastertest
