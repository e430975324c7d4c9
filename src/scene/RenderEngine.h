// The render engine turns the frame tree into one scene per game frame: two scene roots (the
// world, the menu's models), the view frame carrying the eye, the viewport, the projection and
// the fog. The camera moves a camera frame, points it at a target, orbits it and saves and
// restores its placement.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/raster/RasterDevice.h"
#include "platform/WinTypes.h"
#include "scene/Frame.h"

#include <list>
#include <memory>
#include <string>

class CCamera;

class CRenderEngine {
public:
    CRenderEngine();
    CRenderEngine(const CRenderEngine&) = delete;
    CRenderEngine& operator=(const CRenderEngine&) = delete;
    virtual ~CRenderEngine();

    void SetViewportRect(const RECT& rect);
    const RECT& GetViewportRect() const { return m_rcViewport; }
    void PrepareModels();
    // Begins the scene, draws the current scene root's tree, ends the scene.
    HRESULT Render();

    void SetFogColor(COLORREF color) { m_fogColor = color; }
    COLORREF GetFogColor() const { return m_fogColor; }
    void SetFogRange(float start, float end) {
        m_fFogStart = start;
        m_fFogEnd = end;
    }
    float GetFogStart() const { return m_fFogStart; }
    float GetFogEnd() const { return m_fFogEnd; }
    void EnableFog(bool enable) { m_bFogEnabled = enable ? 1 : 0; }
    bool IsFogEnabled() const { return m_bFogEnabled != 0; }
    float GetRange() const { return m_fRange; }
    int IsOutOfView(const D3DVECTOR& point);

    void SelectScene(int index);
    CFrame* GetSceneRoot() { return m_pCurrentRoot; }
    CFrame* GetSceneRoot(int index) { return index == 1 ? &m_roots[1] : &m_roots[0]; }
    CFrame* GetViewFrame() { return &m_viewFrame; }
    void SetViewParent(CFrame* frame);

    // 1 when the model is loaded and attached to the frame; 0 on any error (nothing attached).
    int LoadModel(CFrame* frame, const std::string& name);
    // A new frame under the current scene root holding the model, or null.
    CFrame* CreateModelFrame(const std::string& name);

    const D3DMATRIX& GetProjection() const { return m_matProjection; }
    const D3DMATRIX& GetView() const { return m_matView; }
    platform::RasterViewport* GetViewport() const { return m_pViewport; }

private:
    void BeginScene();
    void ApplyViewport();

    platform::RasterDevice* m_pDevice = nullptr;
    int32_t m_bSceneBegun = 0;
    D3DMATRIX m_matView;
    platform::RasterViewport* m_pViewport = nullptr;
    float m_fRange = 100.0f;
    int32_t m_bFogEnabled = 1;

    // State kept beside the engine.
    CFrame m_roots[2];
    CFrame* m_pCurrentRoot = &m_roots[0];
    CFrame m_viewFrame;
    RECT m_rcViewport;
    D3DMATRIX m_matProjection;
    float m_fConeCos = 0;
    COLORREF m_fogColor = 0x00FF0000;
    float m_fFogStart = 10.0f;
    float m_fFogEnd = 100.0f;
    CCamera* m_pCamera = nullptr; // the camera this engine made
};

class CCamera {
public:
    explicit CCamera(CFrame* attach);
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;
    virtual ~CCamera();

    void AttachTo(CFrame* frame);
    CFrame* GetAttachment() const { return m_pAttach; }
    void LookAlong(float x, float y, float z);
    void MoveToward(float distance);
    void Orbit(float degrees);
    void SetPosition(float x, float y, float z);
    void SetTarget(float x, float y, float z);
    D3DVECTOR GetTarget() const { return m_vTarget; }
    D3DVECTOR GetPosition() const { return m_frame.GetPosition(); }
    D3DVECTOR GetWorldPosition() { return m_frame.GetWorldPosition(); }
    D3DVECTOR GetWorldDirection() { return m_frame.GetWorldDirection(); }
    void Push();
    // Restores the newest saved placement; without one, nothing happens.
    void Pop();
    void Reset();
    CFrame* GetFrame() { return &m_frame; }
    size_t SavedCount() const { return m_saved.size(); }

private:
    void LookAtTarget();

    CFrame* m_pAttach = nullptr;
    CFrame m_frame;
    D3DVECTOR m_vTarget;
    std::list<std::unique_ptr<CFrame>> m_saved; // newest first
};
