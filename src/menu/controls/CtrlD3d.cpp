/*
 * Renders one model through the shared render engine and camera. The constructor pushes the camera
 * and switches fog off, SetModel builds the frame and aims the camera, and Draw renders, then
 * moves the animation and the camera on by the time since the last tick. The model name and that
 * tick are shared by the views: Attach loads whatever name is already there, and destroying a view
 * empties it.
 */
#include "menu/controls/CtrlD3d.h"

#include "device/Surface.h"
#include "menu/MenuGlobal.h"
#include "platform/Clock.h"
#include "platform/res/Resources.h"
#include "scene/Frame.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"

namespace {

// Shared by every 3-D view.
std::string& modelName() {
    static std::string s;
    return s;
}
uint32_t& lastTick() {
    static uint32_t t = 0;
    return t;
}

// The diver models are posed by their screen, never animated or re-centred by their offset.
bool isDiverModel(const std::string& name) { return name.find("texture") != std::string::npos; }

} // namespace

const std::string& CCtrlD3d::GetModelName() { return modelName(); }

CCtrlD3d::CCtrlD3d() {
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    m_bSavedFog = engine->IsFogEnabled() ? 1 : 0;
    engine->EnableFog(false);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->Push();
    camera->SetPosition(m_vCamera.x, m_vCamera.y, m_vCamera.z);
    camera->SetTarget(0.0f, 0.0f, 0.0f);
}

CCtrlD3d::~CCtrlD3d() {
    delete m_pFrame;
    m_pFrame = nullptr;
    modelName().clear();
    // Either global may be gone by now, so each is checked before the fog flag is restored and the
    // constructor's Push is undone.
    if (GlobalPtr<CRenderEngine>::Exists()) GlobalPtr<CRenderEngine>::Get()->EnableFog(m_bSavedFog != 0);
    if (GlobalPtr<CCamera>::Exists()) GlobalPtr<CCamera>::Get()->Pop();
}

void CCtrlD3d::Attach(int nID, CWnd* pDlg) {
    CCtrlBase::Attach(nID, pDlg);
    RECT rc;
    GetWindowRect(&rc);
    GlobalPtr<CRenderEngine>::Get()->SetViewportRect(rc);
    if (!modelName().empty()) SetModel(std::string(modelName()));
}

void CCtrlD3d::SetCameraPosition(float x, float y, float z) {
    m_vCamera = D3DVECTOR{x, y, z};
    GlobalPtr<CCamera>::Get()->SetPosition(x, y, z);
}

void CCtrlD3d::SetModel(const std::string& strName) {
    delete m_pFrame;
    m_pFrame = nullptr;
    modelName() = strName;
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    m_pFrame = engine->CreateModelFrame(strName);
    // On failure the name stays remembered and the camera and tick are untouched; Draw then shows
    // text 50 instead of a model.
    if (!m_pFrame) return;
    m_pFrame->SetModelScale(m_fScale);
    const D3DVECTOR centre = m_pFrame->GetBoundingCenter();
    // Moving by the negated centre brings the model to the origin: a centre of (1, 2, 0) gives
    // position (-1, -2, 0).
    m_pFrame->SetPosition(-centre.x, -centre.y, -centre.z);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->AttachTo(engine->GetSceneRoot());
    if (isDiverModel(strName)) m_pFrame->GetModel()->SetOffset(0.0f, 0.0f, 0.0f);
    const D3DVECTOR target = m_pFrame->GetBoundingCenter();
    camera->SetTarget(target.x, target.y, target.z);
    // Restarting the clock keeps the time before this load out of the first animation step.
    lastTick() = platform::GetTickCount();
}

void CCtrlD3d::Draw(int left, int top, int right, int bottom, CSurface* pSurface, int) {
    const RECT rc{left, top, right, bottom};
    // The view never takes the mouse, even where it lies under other controls.
    GlobalPtr<CMenuGlobal>::Get()->SetControlRect(this, RECT{0, 0, 0, 0});
    if (!m_pFrame) {
        std::string text;
        platform::res::Resources().LoadString(50, text);
        if (pSurface) pSurface->DrawText(text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(0, 0, 0), nullptr);
        return;
    }
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    engine->SetViewportRect(rc);
    engine->PrepareModels();
    engine->Render();
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32. Zero becomes 1 so that each drawn frame moves a little.
    uint32_t elapsed = now - lastTick();
    if (elapsed == 0) elapsed = 1;
    lastTick() = now;
    if (!isDiverModel(modelName()) && m_pFrame->HasModel()) {
        CModel* model = m_pFrame->GetModel();
        // The time grows by the frame count per 1000 ms: with 30 frames, 20 ms adds 0.6.
        model->SetAnimationTime(model->GetAnimationTime() +
                                static_cast<float>(elapsed) * static_cast<float>(model->GetFrameCount()) * 0.001f);
    }
    GlobalPtr<CCamera>::Get()->Orbit(static_cast<float>(elapsed) * 0.06f);
}
