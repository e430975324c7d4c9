// The 3-D view: one model of the menu's scene turning in front of a fixed camera, rendered by
// the render engine into the control's rectangle over the screen's background. The view saves
// the fog setting and the camera when it is made and gives them back when it goes.
#pragma once

#include "menu/CtrlBase.h"
#include "platform/Math3DTypes.h"

#include <string>

class CFrame;

class CCtrlD3d : public CCtrlBase {
public:
    CCtrlD3d();
    ~CCtrlD3d() override;

    // Remembers the name for every 3-D view and shows that model (nothing when it cannot load).
    void SetModel(const std::string& strName);
    // The scale the next SetModel gives its model.
    void SetScale(float fScale) { m_fScale = fScale; }
    void SetCameraPosition(float x, float y, float z);

    void Attach(int nID, CWnd* pDlg) override;
    void Draw(int left, int top, int right, int bottom, CSurface* pSurface, int nState) override;

    CFrame* GetModelFrame() const { return m_pFrame; }
    // The name last given to any view; emptied whenever a view goes.
    static const std::string& GetModelName();

protected:
    CFrame* m_pFrame = nullptr;
    float m_fScale = 1.0f;
    D3DVECTOR m_vCamera{0.0f, 0.0f, -8.0f};
    int m_bSavedFog = 0;
};
