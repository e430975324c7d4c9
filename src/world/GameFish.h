// A huntable fish: a weight from its species' range, an estimate shown to the diver, and once
// speared a fight toward the bottom until it is exhausted.
#pragma once

#include "world/SeaCreatures.h"

class CGameFish : public CAnimatingFish {
public:
    CGameFish();

    // The spear has hit: the fish stops flapping and starts to struggle. Returns 1.
    int Hook();
    // Hooked for more than kExhaustedUpdates updates.
    bool IsExhausted() const;
    bool IsHooked() const { return m_bHooked != 0; }
    // Drawn at the first look, kept until the fish respawns.
    void GetWeightEstimate(float& low, float& high);

    void Animate() override;
    void Move() override;
    void Steer() override;
    void Respawn() override;

    float GetSizeFactor() const { return m_fSizeFactor; }
    float GetStruggle() const { return m_fStruggle; }
    int GetHookedUpdates() const { return m_nHookedUpdates; }

    static constexpr int kExhaustedUpdates = 450;
    static constexpr float kHookedDive = -0.21333333f;         // desired y while hooked
    static constexpr float kHookedMaxPitch = 0.5235833525657654f; // about 30 degrees

protected:
    int32_t m_bHooked = 0;
    float m_fSavedRate = 1.0f;
    float m_fEstimateLow = 0; // 0 = not drawn yet
    float m_fEstimateHigh = 0;
    float m_fSizeFactor = 1.0f; // weight / the species' mean weight
    float m_fStruggle = 1.0f;   // speed factor while hooked
    int32_t m_nHookedUpdates = 0;
};
