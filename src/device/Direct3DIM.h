// The 3-D device wrapper: the device factory, the one device rendering into the primary chain,
// and a full-screen viewport in pixel clip space, used for translucent fills (fades and dimmed
// or lit panels). The render engine takes the factory and the device from here.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/raster/RasterDevice.h"
#include "platform/WinTypes.h"

class CD3DSurface;

class CDirect3DIM {
public:
    // Renders into the primary chain's back buffer (its front surface without one) and its Z
    // buffer. The display object must exist. Registers the singleton.
    explicit CDirect3DIM(CD3DSurface& primary);
    // Renders into whatever the source hands out at each scene (the chain's back buffer and Z
    // buffer). Registers the singleton.
    explicit CDirect3DIM(platform::RenderTargetSource target);
    CDirect3DIM(const CDirect3DIM&) = delete;
    CDirect3DIM& operator=(const CDirect3DIM&) = delete;
    virtual ~CDirect3DIM();

    platform::Raster3D* GetD3D() const { return m_pD3D; }
    platform::RasterDevice* GetDevice() const { return m_pDevice; }
    platform::RasterViewport* GetViewport() const { return m_pViewport; }

    // One complete scene: the rectangle (screen pixels) in an ARGB colour blended over the
    // picture. Returns the result of the end of the scene.
    HRESULT FillTranslucent(int left, int top, int right, int bottom, DWORD color);
    HRESULT Darken(int left, int top, int right, int bottom, float alpha);
    HRESULT Lighten(int left, int top, int right, int bottom, float alpha);

    // The colour of a darkening (black) or lightening (white) fill: alpha * 255, truncated, in
    // the top byte.
    static DWORD DarkColor(float alpha);
    static DWORD LightColor(float alpha);

private:
    void Create(platform::RenderTargetSource target);

    platform::Raster3D* m_pD3D = nullptr;
    platform::RasterDevice* m_pDevice = nullptr;
    platform::RasterViewport* m_pViewport = nullptr;
    int m_nViewportHeight = 0;
};
