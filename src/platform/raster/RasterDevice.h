// The 3-D device: a software rasterizer drawing pre-lit triangles into a 5-6-5 colour buffer
// and a 16-bit Z buffer. It is driven the way the game drives its device: world, view and
// projection transforms, a viewport with its clip mapping, render states, one texture stage,
// and begin/end scene. The buffers are plain memory given by the caller, so the device does
// not depend on any surface class.
//
// Conventions:
// - Clip space is that of the viewport: a point (x, y, z, w) is inside when
//   clipX <= x/w <= clipX + clipWidth, clipY - clipHeight <= y/w <= clipY and 0 <= z <= w.
//   Screen x = X + (x/w - clipX) * width / clipWidth, screen y = Y + (clipY - y/w) * height /
//   clipHeight, depth = minZ + z/w * (maxZ - minZ).
// - Pixel centres lie on integer coordinates; edges follow the top-left rule with 4 bits of
//   sub-pixel precision.
// - A triangle is front-facing when its corners run clockwise on the screen; D3DCULL_CCW (the
//   default) drops the counter-clockwise ones.
// - Z is compared less-or-equal and written as depth * 65535.
// - Fog is linear over the view depth (w) from FOGTABLESTART to FOGTABLEEND when FOGENABLE is
//   on and FOGTABLEMODE is D3DFOG_LINEAR; other fog modes draw without fog.
// - Texturing is perspective-correct, point-sampled, with wrap addressing; texels equal to the
//   texture's colour key are not drawn when COLORKEYENABLE is on. The texture colour is
//   modulated by the diffuse colour, and the alpha is the diffuse alpha.
// - Blending: off, or SRCALPHA / INVSRCALPHA (any other pair is drawn as that pair; ONE / ZERO
//   is opaque). With DITHERENABLE the blended and fogged colours get a 4x4 ordered dither.
// - Speed: vertices are transformed four at a time, and the spans of triangles that need no
//   colour interpolated (one flat colour untextured, or a power-of-two texture under a white
//   diffuse colour of any alpha) are drawn eight or four pixels at a time, with AVX2 where the
//   processor has it, else SSE2. The blocks do, lane for lane, the arithmetic of the one-at-a-time
//   paths (which draw everything else, and everything in a build without SSE2), so all give the
//   same bits: change them together.
#pragma once

#include "platform/Math3DTypes.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

// Transform states.
constexpr DWORD D3DTRANSFORMSTATE_WORLD = 1;
constexpr DWORD D3DTRANSFORMSTATE_VIEW = 2;
constexpr DWORD D3DTRANSFORMSTATE_PROJECTION = 3;

// Render states.
constexpr DWORD D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4;
constexpr DWORD D3DRENDERSTATE_ZENABLE = 7;
constexpr DWORD D3DRENDERSTATE_SHADEMODE = 9;
constexpr DWORD D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr DWORD D3DRENDERSTATE_SRCBLEND = 19;
constexpr DWORD D3DRENDERSTATE_DESTBLEND = 20;
constexpr DWORD D3DRENDERSTATE_CULLMODE = 22;
constexpr DWORD D3DRENDERSTATE_ZFUNC = 23;
constexpr DWORD D3DRENDERSTATE_DITHERENABLE = 26;
constexpr DWORD D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRENDERSTATE_FOGENABLE = 28;
constexpr DWORD D3DRENDERSTATE_SPECULARENABLE = 29;
constexpr DWORD D3DRENDERSTATE_FOGCOLOR = 34;
constexpr DWORD D3DRENDERSTATE_FOGTABLEMODE = 35;
constexpr DWORD D3DRENDERSTATE_FOGTABLESTART = 36;
constexpr DWORD D3DRENDERSTATE_FOGTABLEEND = 37;
constexpr DWORD D3DRENDERSTATE_FOGTABLEDENSITY = 38;
constexpr DWORD D3DRENDERSTATE_COLORKEYENABLE = 41;
constexpr DWORD D3DRENDERSTATE_MAX = 64;

// Light states.
constexpr DWORD D3DLIGHTSTATE_FOGMODE = 4;
constexpr DWORD D3DLIGHTSTATE_FOGSTART = 5;
constexpr DWORD D3DLIGHTSTATE_FOGEND = 6;
constexpr DWORD D3DLIGHTSTATE_FOGDENSITY = 7;
constexpr DWORD D3DLIGHTSTATE_MAX = 16;

// Render-state values.
constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;
constexpr DWORD D3DFOG_NONE = 0;
constexpr DWORD D3DFOG_EXP = 1;
constexpr DWORD D3DFOG_EXP2 = 2;
constexpr DWORD D3DFOG_LINEAR = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DSHADE_GOURAUD = 2;

// Primitives and vertex formats.
constexpr DWORD D3DPT_TRIANGLELIST = 4;
constexpr DWORD D3DPT_TRIANGLESTRIP = 5;
constexpr DWORD D3DPT_TRIANGLEFAN = 6;
constexpr DWORD D3DFVF_LVERTEX = 0x1E2; // position, reserved word, diffuse, specular, one u/v

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;

// Results.
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = static_cast<HRESULT>(0x887602DAu);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x887602DBu);

// One pre-lit vertex (32 bytes).
struct D3DLVERTEX {
    float x = 0, y = 0, z = 0;
    DWORD dwReserved = 0;
    DWORD color = 0;    // diffuse, ARGB
    DWORD specular = 0; // ARGB
    float tu = 0, tv = 0;
};
static_assert(sizeof(D3DLVERTEX) == 32);

// A viewport: its rectangle on the render target and the clip volume mapped onto it.
struct D3DVIEWPORT2 {
    DWORD dwSize = 44;
    DWORD dwX = 0, dwY = 0, dwWidth = 0, dwHeight = 0;
    float dvClipX = 0, dvClipY = 0, dvClipWidth = 0, dvClipHeight = 0;
    float dvMinZ = 0, dvMaxZ = 1;
};

struct D3DRECT {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

namespace platform {

// A vertex after the transforms, in clip space (the device's working form).
struct RasterClipVertex {
    float x, y, z, w;
    float u, v;
    float r, g, b, a; // diffuse, 0 to 255
};

// Where a vertex lands on the screen: pixels in fixed point (4 fraction bits), 1 / w, depth.
struct RasterScreenVertex {
    int32_t fx, fy;
    float rhw, z;
};

// Float render-state values travel as their bit patterns.
DWORD FloatBits(float f);
float BitsFloat(DWORD bits);

// The 5-6-5 pixel for a 0x00RRGGBB colour, channel by channel as value * mask / 255 truncated
// (the rule the surface fill uses, so a fill and a fogged pixel of one colour agree).
uint16_t Pixel565FromRgb(DWORD rgb);

// Reference counting shared by the device objects (released with Release, deleted at zero).
class RasterObject {
public:
    RasterObject() = default;
    RasterObject(const RasterObject&) = delete;
    RasterObject& operator=(const RasterObject&) = delete;
    DWORD AddRef() { return static_cast<DWORD>(++m_nRefs); }
    DWORD Release();

protected:
    virtual ~RasterObject() = default;

private:
    int m_nRefs = 1;
};

// A texture: a copy of 5-6-5 texels with an optional colour key.
class RasterTexture : public RasterObject {
public:
    // pitch in pixels; the texels are copied.
    static RasterTexture* Create(const uint16_t* pixels, int width, int height, int pitch,
                                 bool colorKey, uint16_t keyValue);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool HasColorKey() const { return m_bColorKey; }
    uint16_t ColorKey() const { return m_nKey; }
    const uint16_t* Pixels() const { return m_pixels.data(); }

private:
    RasterTexture() = default;
    std::vector<uint16_t> m_pixels;
    int m_nWidth = 0, m_nHeight = 0;
    bool m_bColorKey = false;
    uint16_t m_nKey = 0;
};

// What the device draws into: pitches in pixels. A null z means no Z buffer.
struct RenderTarget {
    uint16_t* color = nullptr;
    int colorPitch = 0;
    uint16_t* z = nullptr;
    int zPitch = 0;
    int width = 0, height = 0;
};
// Asked for the current buffers at every scene and clear (a flip may have moved them).
using RenderTargetSource = std::function<RenderTarget()>;

class RasterDevice;
namespace raster {
struct DrawPlan;
}

class RasterViewport : public RasterObject {
public:
    HRESULT SetViewport2(const D3DVIEWPORT2* vp);
    HRESULT GetViewport2(D3DVIEWPORT2* vp) const;
    // Clears the rectangles (screen pixels) of the device's target: D3DCLEAR_ZBUFFER sets the
    // depth to the far end, D3DCLEAR_TARGET fills black.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags);
    // The same with a colour (0x00RRGGBB) and a depth (0 to 1).
    HRESULT Clear2(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float z);
    RasterDevice* Device() const { return m_pDevice; }
    const D3DVIEWPORT2& Desc() const { return m_desc; }

private:
    friend class RasterDevice;
    friend class Raster3D;
    RasterViewport() = default;
    ~RasterViewport() override;
    D3DVIEWPORT2 m_desc;
    bool m_bSet = false;
    RasterDevice* m_pDevice = nullptr;
};

// Counters of the work done since the last ResetStats.
struct RasterStats {
    uint64_t trianglesIn = 0;    // triangles given to DrawPrimitive
    uint64_t trianglesDrawn = 0; // triangles (after clipping) that reached the rasterizer
    uint64_t pixels = 0;         // pixels covered (before the Z test and the colour key)
    uint64_t drawCalls = 0;      // DrawPrimitive calls inside a scene
    uint64_t textureChanges = 0; // SetTexture calls
};

class RasterDevice : public RasterObject {
public:
    explicit RasterDevice(RenderTargetSource target);

    HRESULT AddViewport(RasterViewport* vp);
    HRESULT DeleteViewport(RasterViewport* vp);
    HRESULT SetCurrentViewport(RasterViewport* vp);
    RasterViewport* GetCurrentViewport() const { return m_pViewport; }

    HRESULT BeginScene();
    HRESULT EndScene();
    bool InScene() const { return m_bInScene; }

    HRESULT SetTransform(DWORD state, const D3DMATRIX* m);
    HRESULT GetTransform(DWORD state, D3DMATRIX* m) const;
    HRESULT SetRenderState(DWORD state, DWORD value);
    HRESULT GetRenderState(DWORD state, DWORD* value) const;
    HRESULT SetLightState(DWORD state, DWORD value);
    HRESULT GetLightState(DWORD state, DWORD* value) const;
    // Stage 0 only; the device holds a reference to the texture set.
    HRESULT SetTexture(DWORD stage, RasterTexture* texture);
    RasterTexture* GetTexture() const { return m_pTexture; }

    // Triangle lists, strips and fans of D3DFVF_LVERTEX vertices, inside a scene.
    HRESULT DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD flags);

    // Indexed drawing: the vertices are set once, and the draws that follow take their corners
    // from them by index. Each vertex is transformed once, on first use, for as long as the
    // transforms and the viewport stay as they are; set the vertices again after changing them
    // (the device keeps the pointer, not a copy). Triangles with a corner past the vertices are
    // left out. Pixels are those DrawPrimitive gives for the same corners.
    HRESULT SetIndexedVertices(const D3DLVERTEX* vertices, DWORD count);
    HRESULT DrawIndexedPrimitive(DWORD type, const uint32_t* indices, DWORD count);
    // True when the box (in the space the world transform takes in) lies wholly outside one
    // side of the view volume, so that none of the triangles it holds would draw anything.
    bool IsBoxOutside(const D3DVECTOR& min, const D3DVECTOR& max) const;

    // Off: every triangle takes the general set-up, none the shortcuts for small ones (for
    // comparing the two; the pixels are the same).
    void SetSetupShortcuts(bool on) { m_bShortcuts = on; }

    RenderTarget Target() const { return m_target ? m_target() : RenderTarget{}; }
    const RasterStats& Stats() const { return m_stats; }
    void ResetStats() { m_stats = {}; }

private:
    friend class RasterViewport;
    ~RasterDevice() override;
    // The constants of a draw from the states; drawable is false when there is nothing to draw
    // into.
    HRESULT PlanDraw(raster::DrawPlan& plan, bool& drawable);
    // World, view and projection in one, worked out again after a transform changes.
    const D3DMATRIX& Combined() const;

    RenderTargetSource m_target;
    RenderTarget m_sceneTarget;
    bool m_bInScene = false;
    bool m_bShortcuts = true;
    RasterViewport* m_pViewport = nullptr;
    std::vector<RasterViewport*> m_viewports;
    RasterTexture* m_pTexture = nullptr;
    D3DMATRIX m_world, m_view, m_projection;
    mutable D3DMATRIX m_combined;
    mutable bool m_bCombinedKnown = false;
    DWORD m_renderStates[D3DRENDERSTATE_MAX] = {};
    DWORD m_lightStates[D3DLIGHTSTATE_MAX] = {};
    RasterStats m_stats;
    std::vector<uint16_t> m_outcodes; // per vertex of the current draw (or chunk of a list)
    std::vector<RasterScreenVertex> m_screen;
    // Indexed drawing: the vertices, and what is known of them under the current transform.
    const D3DLVERTEX* m_pIndexed = nullptr;
    DWORD m_nIndexed = 0;
    bool m_bIndexedKnown = false;
    D3DMATRIX m_indexedMatrix;
    D3DVIEWPORT2 m_indexedViewport;
    uint32_t m_nIndexedGeneration = 0;
    bool m_bIndexedAll = false; // every vertex is transformed in this generation
    std::vector<uint32_t> m_indexedStamp; // a vertex is transformed when its stamp is the generation;
                                          // one more stamp for the indices past the vertices
    std::vector<uint16_t> m_indexedOutcodes;
    std::vector<RasterScreenVertex> m_indexedScreen;
    std::vector<uint32_t> m_todo;
};

// The factory of devices and viewports.
class Raster3D : public RasterObject {
public:
    static Raster3D* Create();
    HRESULT CreateDevice(RenderTargetSource target, RasterDevice** device);
    HRESULT CreateViewport(RasterViewport** viewport);

private:
    Raster3D() = default;
};

} // namespace platform
