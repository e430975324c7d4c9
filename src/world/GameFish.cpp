/*
 * Gives a fish a second way of moving once it is speared. Hook switches Move and Steer to the
 * struggle, in which m_fStruggle scales the speed and the updates are counted toward exhaustion.
 * Respawn ends it and draws up the fish's size again.
 */
#include "world/GameFish.h"

#include "platform/Crt.h"
#include "platform/GlobalPtr.h"
#include "world/FishAI.h"

#include <algorithm>

CGameFish::CGameFish() = default;

int CGameFish::Hook() {
    m_bHooked = 1;
    m_fSavedRate = m_anim.rate;
    m_anim.rate = 0;
    m_nHookedUpdates = 0;
    m_fStruggle *= 0.5f;
    return 1;
}

bool CGameFish::IsExhausted() const { return m_bHooked && m_nHookedUpdates > kExhaustedUpdates; }

void CGameFish::GetWeightEstimate(float& low, float& high) {
    // A weight of 10 gives a low of 9 to 10 and a high of 10 to 11, so the pair encloses the true
    // weight.
    if (m_fEstimateLow == 0) {
        m_fEstimateLow = m_fWeight * crt::uniform(0.9f, 1.0f);
        m_fEstimateHigh = m_fWeight * crt::uniform(1.0f, 1.1f);
    }
    low = m_fEstimateLow;
    high = m_fEstimateHigh;
}

void CGameFish::Animate() { CAnimatingFish::Animate(); }

void CGameFish::Move() {
    if (!m_bHooked) {
        CAnimatingFish::Move();
        return;
    }
    // On the spear: slowed by the struggle, and never respawned.
    const float speed = m_fSpeed;
    // The speed is scaled for this one move and then restored; otherwise the factor would compound
    // with every update.
    m_fSpeed = speed * m_fStruggle;
    CSwimming::Move();
    m_fSpeed = speed;
    ++m_nHookedUpdates;
}

void CGameFish::Steer() {
    if (!m_bHooked) {
        CSwimming::Steer();
        return;
    }
    // Noses down toward the bottom and tires there.
    m_vDesired = {0, kHookedDive, 0};
    m_fPitch = std::min(m_fPitch + 0.01f, kHookedMaxPitch);
    const float ground = GetBedHeight(m_vPosition.x, m_vPosition.y, m_vPosition.z);
    const float radius = m_pAIRecord ? m_pAIRecord->radius : m_fRadius;
    // Each update this close to the bed costs a tenth: 0.5, 0.45, 0.405.
    if (m_vPosition.y - ground < radius) m_fStruggle *= 0.9f;
}

void CGameFish::Respawn() {
    CAnimatingFish::Respawn();
    m_bHooked = 0;
    m_fEstimateLow = m_fEstimateHigh = 0;
    float lo = 0, hi = 0;
    CFishAI* ai = GlobalPtr<CFishAI>::Get();
    if (m_nSpecies >= 0 && m_nSpecies < static_cast<int>(ai->GetInteracts().size())) ai->GetWeightRange(m_nSpecies, lo, hi);
    // A species without a weight range keeps the factor 1.
    m_fSizeFactor = lo + hi > 0 ? m_fWeight * 2 / (lo + hi) : 1.0f;
    if (m_pAIRecord) m_pAIRecord->radius = m_fSizeFactor * m_fRadius * m_fLoadScale;
    m_fStruggle = 1.0f;
    RandomizeAnimationRate();
    m_nHookedUpdates = 0;
}
