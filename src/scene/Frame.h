// Scene frames: nodes of the scene tree with a position, a yaw and a pitch, an optional model,
// a stored velocity and the creature that owns them. World matrices are computed lazily; the
// tree is rendered translucent models last; rays are picked against the pickable frames' meshes.
#pragma once

#include "platform/Math3DTypes.h"
#include "platform/raster/RasterDevice.h"

#include <stdexcept>
#include <vector>

class CModel;
class CSeaCreatures;

class CFrame {
public:
    // Raised by GetModel on a frame without a model.
    struct noModel : std::runtime_error {
        noModel() : std::runtime_error("A scene frame has no model") {}
    };

    struct pickQuery {
        D3DVECTOR origin;
        D3DVECTOR direction;
        float maxDistance = 0;
        D3DVECTOR hitPoint;
        CFrame* hitFrame = nullptr;
    };

    CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;
    virtual ~CFrame();

    void SetParent(CFrame* newParent, bool keepWorld = false);
    CFrame* GetParent() const { return m_pParent; }
    const std::vector<CFrame*>& GetChildren() const { return m_children; }

    void SetModel(CModel* model);
    CModel* GetModel() const;
    bool HasModel() const { return m_pModel != nullptr; }
    void SetModelScale(float scale);

    void SetPosition(float x, float y, float z);
    void SetPosition(const D3DVECTOR& p) { SetPosition(p.x, p.y, p.z); }
    D3DVECTOR GetPosition() const { return m_vPosition; }
    void SetYaw(float angle);
    void SetPitch(float angle);
    float GetYaw() const { return m_fYaw; }
    float GetPitch() const { return m_fPitch; }
    D3DVECTOR SetDirection(float x, float y, float z);
    D3DVECTOR GetDirection();

    const D3DMATRIX& GetWorldMatrix();
    D3DVECTOR GetWorldPosition();
    D3DVECTOR GetWorldDirection();

    D3DVECTOR SetVelocity(float x, float y, float z);
    D3DVECTOR GetVelocity() const { return m_vVelocity; }
    D3DVECTOR ApplyVelocity(float dt);

    void SetOwner(CSeaCreatures* owner) { m_pOwner = owner; }
    CSeaCreatures* GetOwner() const { return m_pOwner; }
    void SetVisible(bool visible) { m_bVisible = visible ? 1 : 0; }
    bool IsVisible() const { return m_bVisible != 0; }
    void SetPickable(bool pickable);
    bool IsPickable() const { return m_bPickable != 0; }
    D3DVECTOR GetBoundingCenter();
    float GetBoundingRadius();

    // Draws the current scene root's tree; between the render engine's begin and end of scene.
    static void RenderFrames(platform::RasterDevice* device);
    static bool PickFrames(pickQuery& query);
    static size_t LiveCount();

private:
    void MarkDirty();
    void ComputeBounds();
    void Draw(platform::RasterDevice* device);
    bool HitMesh(const pickQuery& q, D3DVECTOR& hit);

    CModel* m_pModel = nullptr;
    CFrame* m_pParent = nullptr;
    std::vector<CFrame*> m_children;
    D3DVECTOR m_vPosition;
    float m_fYaw = 0;
    float m_fPitch = 0;
    D3DMATRIX m_matLocal;
    D3DMATRIX m_matWorld;
    int32_t m_bDirty = 1;
    CSeaCreatures* m_pOwner = nullptr;
    int32_t m_bVisible = 1;
    D3DVECTOR m_vVelocity;
    int32_t m_bBoundsKnown = 0;
    D3DVECTOR m_vBoundsCenter;
    float m_fBoundsRadius = 0;
    int32_t m_bPickable = 0;
    float m_fPickKey = 0;
};
