/*
 * Draws one scene per Render call: BeginScene takes the view matrix from the view frame, readies
 * the device and clears the viewport, CFrame draws the tree, and EndScene closes it. The camera
 * never touches the device. It moves its own frame, which is the parent of the view frame, so a
 * camera change shows up when the next BeginScene inverts the view frame's world matrix. Engine
 * and camera find each other through GlobalPtr, which makes the order of registration matter.
 */
#include "scene/RenderEngine.h"

#include "device/Direct3DIM.h"
#include "scene/Math3D.h"
#include "scene/Model.h"

#include <cmath>

CRenderEngine::CRenderEngine() {
    m_matView = IdentityMatrix();
    // Must come before the camera is made: CCamera's constructor looks the engine up here to hang
    // the view frame under its own frame, and would skip that step if nothing were registered.
    GlobalPtr<CRenderEngine>::Register(this);
    m_pCurrentRoot = &m_roots[0];
    m_pCamera = new CCamera(&m_roots[0]);
}

CRenderEngine::~CRenderEngine() {
    // The camera is made here, so it goes with the engine (its frame holds the view frame).
    if (GlobalPtr<CCamera>::Exists() && GlobalPtr<CCamera>::Get() == m_pCamera) delete m_pCamera;
    // Null when no scene was ever begun, since BeginScene creates the viewport. It is taken off
    // the device before the engine's reference is dropped.
    if (m_pViewport) {
        if (m_pViewport->Device()) m_pViewport->Device()->DeleteViewport(m_pViewport);
        m_pViewport->Release();
    }
    GlobalPtr<CRenderEngine>::Unregister(this);
}

// Before the first scene the rectangle is only stored; BeginScene applies it when it creates the
// viewport.
void CRenderEngine::SetViewportRect(const RECT& rect) {
    if (rect == m_rcViewport) return;
    m_rcViewport = rect;
    if (m_pViewport) ApplyViewport();
}

void CRenderEngine::ApplyViewport() {
    const float w = static_cast<float>(m_rcViewport.right - m_rcViewport.left);
    const float h = static_cast<float>(m_rcViewport.bottom - m_rcViewport.top);
    D3DVIEWPORT2 vp;
    vp.dwSize = 44;
    vp.dwX = static_cast<DWORD>(m_rcViewport.left);
    vp.dwY = static_cast<DWORD>(m_rcViewport.top);
    vp.dwWidth = static_cast<DWORD>(w);
    vp.dwHeight = static_cast<DWORD>(h);
    vp.dvClipX = -1.0f;
    // The clip window is 2 wide and keeps the aspect ratio in its height. For 640 x 480, h / w is
    // 0.75, so y runs from 0.75 down to -0.75. The width is a divisor and must not be zero.
    vp.dvClipY = h / w;
    vp.dvClipWidth = 2.0f;
    vp.dvClipHeight = 2.0f * h / w;
    vp.dvMinZ = 0.0f;
    vp.dvMaxZ = 1.0f;
    m_pViewport->SetViewport2(&vp);
}

void CRenderEngine::PrepareModels() { CModel::PrepareAll(); }

void CRenderEngine::BeginScene() {
    if (m_bSceneBegun) return;
    m_bSceneBegun = 1;
    CDirect3DIM* d3d = GlobalPtr<CDirect3DIM>::Get();
    m_pDevice = d3d->GetDevice();
    // The view matrix undoes the eye's placement in the world. It is worked out anew for each
    // scene because the camera or a parent frame may have moved.
    m_matView = MatrixInverse(m_viewFrame.GetWorldMatrix());
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_matView);
    // Viewport, projection and cone are set up once, in the first scene, because they need the
    // device.
    if (!m_pViewport) {
        d3d->GetD3D()->CreateViewport(&m_pViewport);
        if (!m_pViewport) throw CAutoRelease<platform::RasterViewport>::error{};
        m_pDevice->AddViewport(m_pViewport);
        ApplyViewport();
        m_matProjection = D3DMATRIX{};
        // One over the tangent of 30 degrees, about 1.732: a horizontal field of view of 60
        // degrees. Both axes share the scale because ApplyViewport puts the aspect ratio into the
        // clip window.
        m_matProjection._11 = m_matProjection._22 = 1.0f / std::tan(0.52359873f);
        m_matProjection._33 = platform::BitsFloat(0x3F800347u); // 1.0001
        m_matProjection._34 = 1.0f;
        // With _33 this maps depth to (1.0001 z - 0.10001) / z, which is 0 at z = 0.1 and reaches
        // 1 near z = 1000, the near and far planes.
        m_matProjection._43 = platform::BitsFloat(0xBDCCD20Bu); // -0.10001
        // The cosine of 72 degrees, about 0.309, for the cone test in IsOutOfView.
        m_fConeCos = static_cast<float>(std::cos(1.2566369533538817));
    }
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &m_matProjection);
    m_pDevice->SetCurrentViewport(m_pViewport);
    const D3DRECT rc{m_rcViewport.left, m_rcViewport.top, m_rcViewport.right, m_rcViewport.bottom};
    // Depth only. The colour is cleared further down, and only when fog is on.
    m_pViewport->Clear(1, &rc, D3DCLEAR_ZBUFFER);
    m_pDevice->BeginScene();
    m_pDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_matView);

    m_pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    m_pDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    if (m_bFogEnabled) {
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
        m_pDevice->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 1);
        m_pDevice->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
        // Render states take a DWORD, so a float is passed as its bit pattern: 10.0f goes in as
        // 0x41200000.
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGTABLESTART, platform::FloatBits(m_fFogStart));
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGTABLEEND, platform::FloatBits(m_fFogEnd));
        m_pDevice->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        m_pDevice->SetLightState(D3DLIGHTSTATE_FOGSTART, platform::FloatBits(m_fFogStart));
        m_pDevice->SetLightState(D3DLIGHTSTATE_FOGEND, platform::FloatBits(m_fFogEnd));
        // 0x00BBGGRR becomes 0x00RRGGBB.
        const DWORD rgb = ((m_fogColor & 0xFF) << 16) | (m_fogColor & 0xFF00) | ((m_fogColor >> 16) & 0xFF);
        // The default fog colour 0x00FF0000, blue as a COLORREF, has become 0x000000FF here.
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGCOLOR, rgb);
        // The water's background colour: the viewport filled with the fog colour.
        m_pViewport->Clear2(1, &rc, D3DCLEAR_TARGET, rgb, 1.0f);
    } else {
        m_pDevice->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    }
}

HRESULT CRenderEngine::Render() {
    BeginScene();
    CFrame::RenderFrames(m_pDevice);
    if (!m_bSceneBegun) return 0;
    HRESULT hr = m_pDevice->EndScene();
    // Without this reset the next BeginScene would return at once and set nothing up.
    m_bSceneBegun = 0;
    return hr;
}

// Tests a point against a flat cone in x and z; height plays no part. The apex lies 5 units ahead
// of the eye. With the eye at the origin looking along +z, the apex is (0, 5): the point (10, 10)
// gives dot 5 against 11.18 * 0.309 = 3.45 and is in view, while (10, 5) gives dot 0 and is out.
int CRenderEngine::IsOutOfView(const D3DVECTOR& point) {
    const D3DVECTOR f = m_viewFrame.GetWorldDirection();
    const D3DVECTOR e = m_viewFrame.GetWorldPosition();
    const float ax = e.x + 5 * f.x, az = e.z + 5 * f.z;
    const float dx = point.x - ax, dz = point.z - az;
    const float d2 = dx * dx + dz * dz;
    // Compares squares to save a root. A range of 100 gives a limit of 12000, a distance of about
    // 109.5.
    if (d2 > 1.2f * m_fRange * m_fRange) return 1;
    const float dot = dx * f.x + dz * f.z;
    if (dot < 0) return 1;
    if (dot < std::sqrt(d2) * m_fConeCos) return 1;
    return 0;
}

// An index other than 0 or 1 leaves the current root as it is.
void CRenderEngine::SelectScene(int index) {
    if (index == 0 || index == 1) m_pCurrentRoot = &m_roots[index];
}

void CRenderEngine::SetViewParent(CFrame* frame) { m_viewFrame.SetParent(frame, false); }

int CRenderEngine::LoadModel(CFrame* frame, const std::string& name) {
    try {
        CModel* model = new CModelFile(name);
        frame->SetModel(model);
        // The model starts with a count of one, held by this method. Giving that up leaves the
        // frame as the owner, so the model goes when the frame lets go of it.
        model->Release();
        return 1;
    } catch (...) {
        return 0;
    }
}

// The caller owns the returned frame and deletes it.
CFrame* CRenderEngine::CreateModelFrame(const std::string& name) {
    auto* frame = new CFrame;
    if (!LoadModel(frame, name)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

// ---------------------------------------------------------------------------------------------
// CCamera

CCamera::CCamera(CFrame* attach) : m_pAttach(attach) {
    // The camera frame hangs nowhere until it is attached.
    m_frame.SetParent(nullptr, false);
    GlobalPtr<CCamera>::Register(this);
    // A new camera takes over the view at once, though its frame has no parent until AttachTo or
    // Reset; the constructor's argument is only remembered.
    if (GlobalPtr<CRenderEngine>::Exists()) GlobalPtr<CRenderEngine>::Get()->SetViewParent(&m_frame);
}

CCamera::~CCamera() {
    GlobalPtr<CCamera>::Unregister(this);
    m_saved.clear();
}

void CCamera::AttachTo(CFrame* frame) {
    m_pAttach = frame;
    m_frame.SetParent(frame, false);
}

void CCamera::LookAtTarget() {
    // The target is measured from the frame's own position, not its world position, so both must
    // be in the same parent's coordinates.
    const D3DVECTOR d = m_vTarget - m_frame.GetPosition();
    m_frame.SetDirection(d.x, d.y, d.z);
}

// Leaves the target alone, so the next SetPosition, SetTarget or Orbit turns the camera back to
// it.
void CCamera::LookAlong(float x, float y, float z) { m_frame.SetDirection(x, y, z); }

void CCamera::MoveToward(float distance) {
    const D3DVECTOR to = m_vTarget - m_frame.GetPosition();
    const float len = Magnitude(to);
    // Refuses a step that would end 5 units or less from the target. From 20 away, a step of 10 is
    // made but one of 16 is not. A negative distance backs away.
    if (!(len - distance > 5.0f)) return;
    const D3DVECTOR p = m_frame.GetPosition() + to * (distance / len);
    m_frame.SetPosition(p.x, p.y, p.z);
    LookAtTarget();
}

void CCamera::Orbit(float degrees) {
    const D3DVECTOR p = m_frame.GetPosition();
    const float dx = p.x - m_vTarget.x, dz = p.z - m_vTarget.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    // Degrees become radians, and positive values lower the angle from x towards z: a camera 10
    // units along +x from the target ends up at -z after Orbit(90). Radius and height are kept.
    const float angle = std::atan2(dz, dx) - degrees * 0.017453292519943295f;
    m_frame.SetPosition(m_vTarget.x + r * std::cos(angle), p.y, m_vTarget.z + r * std::sin(angle));
    LookAtTarget();
}

void CCamera::SetPosition(float x, float y, float z) {
    m_frame.SetPosition(x, y, z);
    LookAtTarget();
}

void CCamera::SetTarget(float x, float y, float z) {
    m_vTarget = {x, y, z};
    LookAtTarget();
}

// The saved CFrame serves as a record of parent, position, yaw and pitch. The target is not part
// of it, so aiming after Pop uses the current target.
void CCamera::Push() {
    auto saved = std::make_unique<CFrame>();
    saved->SetParent(m_frame.GetParent(), false);
    const D3DVECTOR p = m_frame.GetPosition();
    saved->SetPosition(p.x, p.y, p.z);
    saved->SetYaw(m_frame.GetYaw());
    saved->SetPitch(m_frame.GetPitch());
    m_saved.push_front(std::move(saved));
}

void CCamera::Pop() {
    if (m_saved.empty()) return;
    std::unique_ptr<CFrame> saved = std::move(m_saved.front());
    m_saved.pop_front();
    const D3DVECTOR p = saved->GetPosition();
    m_frame.SetPosition(p.x, p.y, p.z);
    m_frame.SetYaw(saved->GetYaw());
    m_frame.SetPitch(saved->GetPitch());
    m_frame.SetParent(saved->GetParent(), false);
}

// Drops the saved placements, makes the view follow this camera again and hangs it under the scene
// root now selected, which may have changed since the last attachment.
void CCamera::Reset() {
    m_saved.clear();
    if (GlobalPtr<CRenderEngine>::Exists()) {
        CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
        engine->SetViewParent(&m_frame);
        AttachTo(engine->GetSceneRoot());
    }
}
