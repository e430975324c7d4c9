/*
 * Keeps the scene tree and answers two questions about it: what to draw and what a ray hits.
 * Setters store position, yaw and pitch and mark the frame and its descendants dirty;
 * GetWorldMatrix rebuilds a matrix only when one is asked for, going up through the parents. Two
 * lists shared by all frames stand beside the tree: the frames alive, and the pickable ones that
 * PickFrames searches. The destructor takes a frame out of both lists and out of the tree, so none
 * of them keeps a dead pointer.
 */
#include "scene/Frame.h"

#include "platform/GlobalPtr.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Every frame alive; created by the first frame.
std::unique_ptr<std::vector<CFrame*>>& Registry() {
    static std::unique_ptr<std::vector<CFrame*>> registry;
    return registry;
}

std::vector<CFrame*>& Pickable() {
    static std::vector<CFrame*> list;
    return list;
}

void RemoveFrom(std::vector<CFrame*>& v, CFrame* f) {
    for (size_t i = v.size(); i-- > 0;)
        if (v[i] == f) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

} // namespace

CFrame::CFrame() {
    m_matLocal = m_matWorld = IdentityMatrix();
    if (!Registry()) Registry() = std::make_unique<std::vector<CFrame*>>();
    Registry()->push_back(this);
    // A new frame hangs under the scene root at once; one made before the render engine exists
    // starts without a parent.
    if (GlobalPtr<CRenderEngine>::Exists()) SetParent(GlobalPtr<CRenderEngine>::Get()->GetSceneRoot(), false);
}

// Children are detached, not deleted, so their owners must still delete them. Each SetParent call
// removes the child from m_children, which is what ends the loop.
CFrame::~CFrame() {
    SetParent(nullptr, false);
    if (Registry()) RemoveFrom(*Registry(), this);
    RemoveFrom(Pickable(), this);
    while (!m_children.empty()) m_children.back()->SetParent(nullptr, false);
    if (m_pModel) m_pModel->Release();
}

size_t CFrame::LiveCount() { return Registry() ? Registry()->size() : 0; }

// Goes through the whole subtree, because a child's world matrix contains its parent's.
void CFrame::MarkDirty() {
    m_bDirty = 1;
    for (CFrame* c : m_children) c->MarkDirty();
}

// Moves the frame to another parent and ignores a request that would form a cycle. Without
// keepWorld the local position and angles stay, so the frame may jump in the world. keepWorld has
// no effect when newParent is null.
void CFrame::SetParent(CFrame* newParent, bool keepWorld) {
    if (newParent == m_pParent) return;
    for (CFrame* p = newParent; p; p = p->m_pParent)
        if (p == this) return; // under itself or one of its descendants
    const D3DMATRIX oldWorld = GetWorldMatrix();
    if (m_pParent) RemoveFrom(m_pParent->m_children, this);
    if (newParent) {
        newParent->m_children.push_back(this);
        if (keepWorld) {
            // Old world times the inverse of the new parent's world gives the new local matrix: a
            // frame at x 5 put under an unturned parent at x 2 gets x 3. The translation is
            // cleared so that the transformed point is a pure direction. Just yaw and pitch are
            // taken from it, so a roll is lost.
            D3DMATRIX local = MatrixMultiply(oldWorld, MatrixInverse(newParent->GetWorldMatrix()));
            D3DVECTOR t{local._41, local._42, local._43};
            local._41 = local._42 = local._43 = 0;
            D3DVECTOR fwd = TransformPoint(D3DVECTOR{0, 0, 1}, local);
            SetDirection(fwd.x, fwd.y, fwd.z);
            SetPosition(t.x, t.y, t.z);
        }
    }
    m_pParent = newParent;
    // Needed even after the setters above, as SetPosition returns early for an unchanged position
    // while the parent has changed.
    MarkDirty();
}

void CFrame::SetModel(CModel* model) {
    // The new reference is taken first; otherwise setting the same model again could free it in
    // between.
    if (model) model->AddRef();
    if (m_pModel) m_pModel->Release();
    m_pModel = model;
}

CModel* CFrame::GetModel() const {
    if (!m_pModel) throw noModel();
    return m_pModel;
}

void CFrame::SetModelScale(float scale) {
    // The scale is kept by the model, not the frame, so frames that share a model share its scale.
    if (m_pModel) m_pModel->SetScale(scale);
}

void CFrame::SetPosition(float x, float y, float z) {
    if (x == m_vPosition.x && y == m_vPosition.y && z == m_vPosition.z) return;
    m_vPosition = {x, y, z};
    MarkDirty();
}

void CFrame::SetYaw(float angle) {
    if (angle == m_fYaw) return;
    m_fYaw = std::fmod(angle, 6.2831852f);
    MarkDirty();
}

void CFrame::SetPitch(float angle) {
    if (angle == m_fPitch) return;
    m_fPitch = angle;
    MarkDirty();
}

// Sets yaw and pitch to look along the vector, of whatever length, and returns it normalised. A
// zero vector changes nothing and gives the current direction.
D3DVECTOR CFrame::SetDirection(float x, float y, float z) {
    const float len2 = x * x + y * y + z * z;
    if (len2 == 0) return GetDirection();
    const float len = std::sqrt(len2);
    const D3DVECTOR n{x / len, y / len, z / len};
    // Inverts the matrix of GetWorldMatrix, whose forward row is (-sin yaw * cos pitch, sin pitch,
    // cos yaw * cos pitch). For (1, 0, 0) the yaw is three quarters of a turn, whose sine of -1
    // gives x 1 again.
    m_fYaw = std::atan2(n.x, -n.z) + 3.1415925f;
    // Rounding can push n.y slightly past 1; the max keeps the root from becoming NaN.
    m_fPitch = std::atan2(n.y, std::sqrt(std::max(0.0f, 1.0f - n.y * n.y)));
    MarkDirty();
    return n;
}

D3DVECTOR CFrame::GetDirection() {
    // Called for its side effect: it brings m_matLocal up to date. The direction returned is
    // relative to the parent.
    GetWorldMatrix();
    return {m_matLocal._31, m_matLocal._32, m_matLocal._33};
}

const D3DMATRIX& CFrame::GetWorldMatrix() {
    if (!m_bDirty) return m_matWorld;
    D3DMATRIX parent = m_pParent ? m_pParent->GetWorldMatrix() : IdentityMatrix();
    const float cp = std::cos(m_fPitch), sp = std::sin(m_fPitch);
    const float cy = std::cos(m_fYaw), sy = std::sin(m_fYaw);
    D3DMATRIX rx = IdentityMatrix();
    rx._22 = cp, rx._23 = -sp, rx._32 = sp, rx._33 = cp;
    D3DMATRIX ry = IdentityMatrix();
    ry._11 = cy, ry._13 = sy, ry._31 = -sy, ry._33 = cy;
    D3DMATRIX t = IdentityMatrix();
    t._41 = m_vPosition.x, t._42 = m_vPosition.y, t._43 = m_vPosition.z;
    // Vectors are rows, so the order reads left to right: pitch, yaw, then the move, and the
    // parent's matrix last. Another order would swing the frame around its parent's origin.
    m_matLocal = MatrixMultiply(MatrixMultiply(rx, ry), t);
    m_matWorld = MatrixMultiply(m_matLocal, parent);
    m_bDirty = 0;
    return m_matWorld;
}

D3DVECTOR CFrame::GetWorldPosition() {
    const D3DMATRIX& m = GetWorldMatrix();
    return {m._41, m._42, m._43};
}

D3DVECTOR CFrame::GetWorldDirection() {
    const D3DMATRIX& m = GetWorldMatrix();
    return {m._31, m._32, m._33};
}

D3DVECTOR CFrame::SetVelocity(float x, float y, float z) {
    m_vVelocity = {x, y, z};
    return m_vVelocity;
}

D3DVECTOR CFrame::ApplyVelocity(float dt) {
    // The velocity acts in the parent's space. A frame at rest skips the step and its matrices
    // stay valid.
    if (m_vVelocity.x != 0 || m_vVelocity.y != 0 || m_vVelocity.z != 0) {
        D3DVECTOR p = m_vPosition + m_vVelocity * dt;
        SetPosition(p.x, p.y, p.z);
    }
    return m_vPosition;
}

void CFrame::SetPickable(bool pickable) {
    m_bPickable = pickable ? 1 : 0;
    std::vector<CFrame*>& list = Pickable();
    // The search keeps a frame from being listed twice, which the single removal in the destructor
    // relies on.
    auto it = std::find(list.begin(), list.end(), this);
    if (pickable && it == list.end()) list.push_back(this);
    if (!pickable && it != list.end()) list.erase(it);
}

void CFrame::ComputeBounds() {
    if (m_bBoundsKnown) return;
    D3DVECTOR mn, mx;
    if (m_pModel) m_pModel->GetBoundingBox(mn, mx);
    m_vBoundsCenter = (mn + mx) * 0.5f;
    // Half the box's diagonal: a flat box of 6 by 8 has a radius of 5. Later calls reuse the
    // result.
    m_fBoundsRadius = Magnitude(mx - mn) * 0.5f;
    m_bBoundsKnown = 1;
}

D3DVECTOR CFrame::GetBoundingCenter() {
    ComputeBounds();
    return GetWorldPosition() + m_vBoundsCenter;
}

float CFrame::GetBoundingRadius() {
    ComputeBounds();
    return m_fBoundsRadius;
}

void CFrame::Draw(platform::RasterDevice* device) {
    const D3DMATRIX& world = GetWorldMatrix();
    // Hides only this frame's own model; RenderFrames still visits the children of an invisible
    // frame.
    if (!m_pModel || !m_bVisible) return;
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    m_pModel->Draw(device);
}

void CFrame::RenderFrames(platform::RasterDevice* device) {
    if (!Registry() || !device || !GlobalPtr<CRenderEngine>::Exists()) return;
    CModel::ResetCurrentTexture();
    std::vector<CFrame*> deferred;
    std::vector<CFrame*> stack{GlobalPtr<CRenderEngine>::Get()->GetSceneRoot()};
    while (!stack.empty()) {
        CFrame* f = stack.back();
        stack.pop_back();
        if (f->m_pModel) {
            if (f->m_pModel->IsTranslucent())
                deferred.push_back(f);
            else
                f->Draw(device);
        }
        // Children from the last attached to the first: the last pushed is taken first.
        for (CFrame* c : f->m_children) stack.push_back(c);
    }
    // Translucent models come after the opaque ones so that they blend over them. They are drawn
    // in reverse order of visit, not by distance: translucent siblings attached as A, B are
    // visited B, A and drawn A, B.
    for (size_t i = deferred.size(); i-- > 0;) deferred[i]->Draw(device);
}

// Tests the ray against the model's triangles in the model's own space, so that two points are
// transformed instead of all vertices. The caller must make sure there is a model. The first face
// that passes, counted from the last, gives the hit.
bool CFrame::HitMesh(const pickQuery& q, D3DVECTOR& hit) {
    const D3DMATRIX& world = GetWorldMatrix();
    const D3DMATRIX inv = MatrixInverse(world);
    const D3DVECTOR o = TransformPoint(q.origin, inv);
    const D3DVECTOR e = TransformPoint(q.origin + q.direction * q.maxDistance, inv);
    const D3DVECTOR s = e - o;
    std::vector<D3DVECTOR> verts;
    std::vector<CModel::face> faces;
    m_pModel->GetVertices(0, m_pModel->GetVertexCount(), verts);
    m_pModel->GetFaces(0, m_pModel->GetFaceCount(), faces);
    for (size_t i = faces.size(); i-- > 0;) {
        const int32_t* idx = faces[i].vertex;
        // Skips a face that points outside the vertex list; negative indices are caught before the
        // cast would make them huge.
        if (idx[0] < 0 || idx[1] < 0 || idx[2] < 0 || static_cast<size_t>(std::max({idx[0], idx[1], idx[2]})) >= verts.size())
            continue;
        const D3DVECTOR a = verts[static_cast<size_t>(idx[0])], b = verts[static_cast<size_t>(idx[1])],
                        c = verts[static_cast<size_t>(idx[2])];
        const D3DVECTOR e1 = b - a, e2 = c - b, e3 = a - c;
        const D3DVECTOR n = Normalize(CrossProduct(e1, e3));
        const float dO = DotProduct(n, o - a), dE = DotProduct(n, e - a);
        if (dO > 0 && dE < 0) continue;
        if (dO == dE) continue; // parallel to the plane
        // The signed distances of the two ends give the place on the line: -2 and 6 give 0.25, a
        // quarter of the way from o to e.
        const float t = dO / (dO - dE);
        const D3DVECTOR h = o + s * t;
        // The point must lie on the inner side of all three edges; one exactly on an edge counts
        // as inside.
        if (DotProduct(CrossProduct(h - a, e1), n) >= 0 && DotProduct(CrossProduct(h - b, e2), n) >= 0 &&
            DotProduct(CrossProduct(h - c, e3), n) >= 0) {
            hit = TransformPoint(h, world);
            return true;
        }
    }
    return false;
}

bool CFrame::PickFrames(pickQuery& q) {
    std::vector<CFrame*> cand;
    const std::vector<CFrame*>& list = Pickable();
    const float max2 = q.maxDistance * q.maxDistance;
    for (size_t i = list.size(); i-- > 0;) {
        CFrame* f = list[i];
        if (!f->m_bPickable || !f->m_bVisible || !f->m_pModel) continue;
        f->ComputeBounds();
        const D3DVECTOR d = f->GetWorldPosition() - q.origin;
        // Compares squares to avoid a root: 10 away with a radius of 6 gives 64. It is 0 when the
        // origin lies within that radius of the frame's position.
        f->m_fPickKey = std::max(0.0f, SquareMagnitude(d) - f->m_fBoundsRadius * f->m_fBoundsRadius);
        if (f->m_fPickKey < max2) cand.push_back(f);
    }
    if (cand.empty()) return false;
    std::stable_sort(cand.begin(), cand.end(), [](const CFrame* a, const CFrame* b) { return a->m_fPickKey > b->m_fPickKey; });
    // Sphere test, nearest first (from the end).
    std::vector<CFrame*> hits;
    for (size_t i = cand.size(); i-- > 0;) {
        CFrame* f = cand[i];
        const D3DVECTOR c = f->GetWorldPosition() + f->m_vBoundsCenter;
        const D3DVECTOR d = q.origin - c;
        const float a = SquareMagnitude(q.direction);
        const float b = 2 * DotProduct(d, q.direction);
        const float cc = SquareMagnitude(d) - f->m_fBoundsRadius * f->m_fBoundsRadius;
        const float disc = b * b - 4 * a * cc;
        // A negative discriminant means that the line misses the sphere. A zero direction makes a
        // 0 and is dropped before the division.
        if (disc < 0 || disc * disc < b || a == 0) continue;
        const float t1 = (-b + std::sqrt(disc)) / (2 * a);
        // t1 counts in lengths of q.direction, so maxDistance is a world distance only when that
        // is a unit vector.
        if (t1 > q.maxDistance) continue;
        hits.push_back(f);
    }
    for (CFrame* f : hits) {
        D3DVECTOR h;
        // The first mesh hit in this order ends the search. q's hit fields are written only here,
        // so after false they hold what the caller put there.
        if (f->HitMesh(q, h)) {
            q.hitFrame = f;
            q.hitPoint = h;
            return true;
        }
    }
    return false;
}
