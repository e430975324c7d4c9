/*
 * Gives sea creatures their model, animation and swimming, in three layers. The base owns the
 * model's frame and steps its pose. The swimming layer turns a desired direction into yaw, pitch
 * and speed in Steer, which Move then applies to the position and the frame. The fish layer ties a
 * creature to its behaviour record and brings it back around the diver when it strays too far. A
 * fish needs the diver and the render engine registered before it moves, and the behaviour object
 * before it respawns.
 */
#include "world/SeaCreatures.h"

#include "platform/Crt.h"
#include "platform/GlobalPtr.h"
#include "platform/Log.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/Terrain.h"
#include "world/LevelDiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// CSeaCreatures

CSeaCreatures::CSeaCreatures() = default;

CSeaCreatures::~CSeaCreatures() { CSeaCreatures::Unload(); }

// Returns 0 with no frame when the model cannot be made; the other methods test the frame or model
// for null, so such a creature can still be kept.
int CSeaCreatures::Load(const std::string& model, float scale) {
    Unload();
    m_strModel = model;
    m_pFrame = GlobalPtr<CRenderEngine>::Get()->CreateModelFrame(model);
    if (!m_pFrame) {
        platform::log::Notice("the model \"" + model + "\" cannot be loaded; the creature is not shown");
        return 0;
    }
    SetScale(scale);
    m_fAnimPeriod = 4.0f;
    // The random part keeps creatures of one model from moving in step: the divisor lies between
    // 4.6 and 5.4.
    m_anim.rate = 1.0f / (m_fAnimPeriod + 1.0f + crt::uniform(-0.4f, 0.4f));
    m_pFrame->SetOwner(this);
    m_pFrame->SetPosition(m_vPosition);
    return 1;
}

void CSeaCreatures::Unload() {
    delete m_pFrame;
    m_pFrame = nullptr;
    m_strModel.clear();
}

CModel* CSeaCreatures::GetModel() const { return m_pFrame && m_pFrame->HasModel() ? m_pFrame->GetModel() : nullptr; }

void CSeaCreatures::Animate() {
    CModel* model = GetModel();
    if (!model) return;
    const float before = model->GetAnimationTime();
    const float step = m_anim.rate * m_fAnimSpeed;
    const float t = model->SetAnimationTime(step + m_anim.time);
    m_anim.time = t;
    // A wrapped time is smaller than the step just added: with a cycle of length 1, 0.95 plus a
    // step of 0.1 comes back as 0.05.
    if (t < step) { // the cycle wrapped around
        // A chained state takes over; a holding state without one stays on its last pose.
        if (m_anim.next)
            m_anim = *m_anim.next;
        else if (m_anim.mode == kModeHold) {
            // Hold the last pose: the model and our time both stay where they were.
            model->SetAnimationTime(before);
            m_anim.time = before;
            // With rate 0 later steps add nothing, so the wrap test stays false until a new rate
            // or state is set.
            m_anim.rate = 0;
        }
    }
}

void CSeaCreatures::RestartAnimation() {}

void CSeaCreatures::SetScale(float scale) {
    if (CModel* model = GetModel()) model->SetScale(scale);
}

void CSeaCreatures::SetAnimationPeriod(float period) {
    m_fAnimPeriod = period;
    RandomizeAnimationRate();
}

// The spread grows with the period: 10 gives a divisor from 10 to 12, and 0 gives a rate of
// exactly 1.
void CSeaCreatures::RandomizeAnimationRate() {
    const float p = m_fAnimPeriod;
    m_anim.rate = 1.0f / (p + 1.0f + crt::uniform(-0.1f * p, 0.1f * p));
}

void CSeaCreatures::SetPosition(float x, float y, float z) {
    m_vPosition = {x, y, z};
    if (m_pFrame) m_pFrame->SetPosition(x, y, z);
}

// Without a model both corners are the position, a box of no size.
void CSeaCreatures::GetWorldBox(D3DVECTOR& min, D3DVECTOR& max) {
    min = max = m_vPosition;
    CModel* model = GetModel();
    if (!model) return;
    D3DVECTOR lo, hi;
    model->GetBoundingBox(lo, hi);
    const D3DMATRIX& world = m_pFrame->GetWorldMatrix();
    min = TransformPoint(lo, world);
    max = TransformPoint(hi, world);
}

// ---------------------------------------------------------------------------------------------
// CSwimming

CSwimming::CSwimming() = default;

void CSwimming::Update() {
    if (!m_pFrame) return;
    m_pFrame->SetVisible(true);
    Animate();
    Move();
}

void CSwimming::SetCruiseSpeed(float speed) { m_fCruiseSpeed = speed; }

void CSwimming::SetDesiredDirection(float x, float y, float z) { m_vDesired = {x, y, z}; }

void CSwimming::SetHeading(float x, float z) {
    m_fYaw = std::atan2(x, z);
    if (m_pFrame) m_pFrame->SetYaw(m_fYaw);
}

// The model's frame points opposite to the way the creature swims, hence the minus sign; without a
// frame the yaw alone gives a level direction.
D3DVECTOR CSwimming::GetSwimDirection() {
    if (!m_pFrame) return {std::sin(m_fYaw), 0, -std::cos(m_fYaw)};
    return -m_pFrame->GetDirection();
}

float CSwimming::GetClearance() {
    CModel* model = GetModel();
    if (!model) return 0;
    D3DVECTOR lo, hi;
    model->GetBoundingBox(lo, hi);
    return 1.5f * (hi.y - lo.y);
}

void CSwimming::Steer() {
    // The limit to length 1 comes before the tests on v.y, so the pitch thresholds apply to the
    // limited vector.
    D3DVECTOR v = m_fSteerGain * m_vDesired;
    if (SquareMagnitude(v) > 1) v = Normalize(v);

    if (v.y > 0.01f)
        m_fPitch = std::min(m_fPitch + 0.02f, 0.01f);
    else if (v.y < -0.01f)
        m_fPitch = std::max(m_fPitch - 0.02f, -0.01f);
    else
        m_fPitch *= 0.98f;

    const float c = m_fCruiseSpeed;
    // Each step closes 1% of the gap to the cruise speed: at cruise 10 and level pitch, 20 becomes
    // 19.9.
    m_fSpeed = c + 0.99f * (m_fSpeed - 0.002f * m_fPitch - c);
    // The min and max keep the bounds in order for a negative cruise speed, since std::clamp
    // requires low not above high.
    m_fSpeed = std::clamp(m_fSpeed, std::min(0.5f * c, 2 * c), std::max(0.5f * c, 2 * c));

    const D3DVECTOR w = GetSwimDirection();
    const D3DVECTOR h = Normalize(D3DVECTOR{v.x, 0, v.z});
    // P measures how far the swim direction agrees with the wanted one on the horizontal plane; S
    // below gives the side to turn to.
    float P = h.x * w.x + h.z * w.z;
    if (P > 0.7f) {
        m_fSpeed += (P - 0.7f) * 0.005f;
        P -= 0.7f;
    }
    const float S = h.z * w.x - h.x * w.z;
    // The turn is stronger the further off the target lies: 0.035 when it is square to the side,
    // 0.07 when P is -1.
    const float U = (1 - P) * 0.035f;
    if (S > 0.05f)
        m_fYawRate = (19 * m_fYawRate + U) * 0.05f;
    else if (S < -0.05f)
        m_fYawRate = (19 * m_fYawRate - U) * 0.05f;
    else
        m_fYawRate *= 0.98f;
    m_fYaw += m_fYawRate;
    m_fLean = -20 * m_fYawRate;
}

float CSwimming::GetBedHeight(float x, float y, float z) {
    return GlobalPtr<CTerrain>::Exists() ? GlobalPtr<CTerrain>::Get()->GetHeight(x, y, z) : -500.0f;
}

// Samples the bed under the four bottom corners of the model's box and takes the highest, so a
// wide creature clears a slope. The box is not turned with the yaw.
void CSwimming::Move() {
    // A box 2 high gives a clearance of 3: over a bed at -10 the height stays between -7 and -3.
    const float clearance = GetClearance();
    float floor = -500.0f;
    if (CModel* model = GetModel()) {
        D3DVECTOR lo, hi;
        model->GetBoundingBox(lo, hi);
        const float xs[2] = {lo.x, hi.x}, zs[2] = {lo.z, hi.z};
        for (float x : xs)
            for (float z : zs)
                floor = std::max(floor, GetBedHeight(x + m_vPosition.x, m_vPosition.y, z + m_vPosition.z));
    }
    floor += clearance;

    if (m_pFrame && m_pFrame->IsVisible()) {
        Steer();
        // The direction still comes from the frame as the last step left it; the yaw Steer has
        // just changed steers the movement from the next step on.
        m_vPosition += m_fSpeed * GetSwimDirection() / 15.0f;
        // Above the bed, and under the surface, which wins where the water is too shallow.
        m_vPosition.y = std::min(std::max(m_vPosition.y, floor), -clearance);
        m_pFrame->SetPosition(m_vPosition);
        m_pFrame->SetYaw(m_fYaw);
        m_pFrame->SetPitch(m_fPitch);
        return;
    }
    D3DVECTOR d = m_vDesired;
    if (SquareMagnitude(d) > 1) d = Normalize(d);
    D3DVECTOR b = d - (m_pFrame ? m_pFrame->GetDirection() : D3DVECTOR{-std::sin(m_fYaw), 0, std::cos(m_fYaw)});
    if (b != D3DVECTOR{}) {
        if (SquareMagnitude(b) > 1) b = Normalize(b);
        m_vPosition += m_fSpeed * b / 15.0f;
        // The bed plus clearance can lie above the surface at 0, so the bounds are sorted before
        // clamping.
        m_vPosition.y = std::clamp(m_vPosition.y, std::min(floor, 0.0f), std::max(floor, 0.0f));
    }
}

// ---------------------------------------------------------------------------------------------
// CAnimatingFish

CAnimatingFish::CAnimatingFish() = default;

void CAnimatingFish::RestartAnimation() {
    if (m_anim.next) m_anim = *m_anim.next;
    m_anim.time = 1.0f;
}

void CAnimatingFish::Move() {
    Animate();
    CSwimming::Move();
    const D3DVECTOR diver = GlobalPtr<ILevelDiver>::Get()->GetCreature()->GetPosition();
    const float R = GlobalPtr<CRenderEngine>::Get()->GetRange();
    // Compares squares, so the limit is twice the range R. Respawn places the fish 1.3 R away
    // horizontally: with R 100, it leaves beyond 200 and returns at 130.
    if (SquareMagnitude(m_vPosition - diver) > 4 * R * R) Respawn();
}

int CAnimatingFish::LoadFish(const std::string& model, float weight, const std::string& name) {
    Unload();
    if (!Load(model, m_fLoadScale)) return 0;
    m_fWeight = weight;
    m_strName = name;
    m_vDesired = {};
    m_fSpeed = m_fYaw = m_fPitch = m_fYawRate = m_fLean = 0;
    D3DVECTOR lo, hi;
    GetWorldBox(lo, hi);
    const float box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    std::copy(box, box + 6, m_anim.box);
    // Half the box's diagonal: sides of 3, 4 and 12 give 6.5.
    m_fRadius = Magnitude(hi - lo) / 2;
    m_pFrame->SetPickable(true);
    return 1;
}

void CAnimatingFish::AttachAIRecord(CFishAI::fish* record) {
    m_pAIRecord = record;
    // The species is kept apart from the record so that Respawn can restore the record's type; -1
    // makes Respawn leave the weight alone.
    m_nSpecies = record ? record->type : -1;
}

void CAnimatingFish::Respawn() {
    if (m_pAIRecord) m_pAIRecord->type = m_nSpecies;
    D3DVECTOR d;
    do {
        d = {crt::uniform(-1, 1), 0, crt::uniform(-1, 1)};
    } while (d.x == 0 && d.z == 0);
    d = Normalize(d);
    SetHeading(d.x, d.z);

    CFishAI* ai = GlobalPtr<CFishAI>::Get();
    if (m_nSpecies >= 0 && m_nSpecies < static_cast<int>(ai->GetInteracts().size())) m_fWeight = ai->RandomWeight(m_nSpecies);

    const D3DVECTOR diver = GlobalPtr<ILevelDiver>::Get()->GetCreature()->GetPosition();
    const float R = GlobalPtr<CRenderEngine>::Get()->GetRange();
    SetPosition(diver.x + 1.3f * R * d.x, kRespawnDepth, diver.z + 1.3f * R * d.z);

    // The record is filled after SetPosition, so the behaviour code sees the new place and not the
    // one the fish left.
    if (m_pAIRecord) {
        m_pAIRecord->radius = m_fRadius * m_fLoadScale;
        m_pAIRecord->position = m_vPosition;
        m_pAIRecord->direction = d;
    }
    RandomizeAnimationRate();
}
