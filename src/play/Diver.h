// The player's body in the water: an animated creature that floats at the surface with its
// snorkel out, uses up oxygen under water (faster when it swims hard) and blacks out when the
// oxygen runs out. It carries a band-powered spear gun: loaded and stretched at the surface,
// fired, the spear flies, sinks and sticks into the first game fish on its path; the speared
// fish must be reached before it tires or a predator takes it. Three lures draw fish near.
//
// The level creates the diver through the factory of world/LevelDiver.h and steps it as an
// ILevelDiver; the dive music reads it as an IDiverMusicState. InstallDiverHooks() installs
// both (the dive section calls it once).
#pragma once

#include "device/GameMusic.h"
#include "platform/GlobalPtr.h"
#include "platform/Math3DTypes.h"
#include "world/LevelDiver.h"
#include "world/SeaCreatures.h"

#include <cstdint>

class CFileParser;
class CFrame;
class CGameFish;

class CDiver : public CAnimatingFish, public ILevelDiver, public IDiverMusicState {
public:
    // Animation states, indexed as the diver script's keys are.
    enum : int {
        STATE_MAPPING = 1,
        STATE_SWIMMING = 2,
        STATE_SWIMMING_TO_IDLE = 3,
        STATE_IDLE = 4,
        STATE_SURFACE_DIVE = 5, // no script key; entered by SurfaceDive and never left
        STATE_LOAD = 6,
        STATE_BLACKOUT = 7,
        STATE_WEAPON = 8, // the spear gun's line, not an animation state
        kStates = 9,
    };
    // Animation modes of an animState.
    enum : int32_t { MODE_LOOP = 0, MODE_ONCE = 1, MODE_HOLD = 3 };
    // The lures of Lure().
    enum : int { LURE_CROAK = 0, LURE_STRUM = 1, LURE_FLASH = 2 };

    // One state's animation: the running record and the model's frame range it plays.
    struct animEntry {
        animState anim;
        int32_t first = 0;
        int32_t last = 0;
    };

    static constexpr double kMaxSpeed = 0.6;
    static constexpr double kMinSpeed = -0.3;
    static constexpr float kLandDistanceSq = 300.0f; // a fish this close is landed (17.32)
    static constexpr float kMaxTension = 2.86f;
    static constexpr float kTensionStep = 1.3f;
    static constexpr float kBlackoutRise = 0.1f;      // per step, while deeper than 0.3
    static constexpr float kSurfaceRise = 1.0f / 150; // per step, just under the surface
    static constexpr int kLureLifetime = 150;
    static constexpr int kPitchHoldSteps = 7;

    CDiver();
    ~CDiver() override;

    // --- As a creature -------------------------------------------------------------------
    void Unload() override; // also destroys the spear
    // One dive step: view mode, animation and motion, depth, oxygen, the speared fish.
    void Update() override;
    void Animate() override;
    void Move() override;
    // The diver has no cruise speed: stops it.
    void SetCruiseSpeed(float speed) override;

    // --- Called by the level (ILevelDiver) ------------------------------------------------
    CAnimatingFish* GetCreature() override { return this; }
    void ReadScript(CFileParser& parser) override;
    void SetDifficulty(float factor) override;
    void ApplyViewMode() override;
    void Blackout() override;
    D3DVECTOR GetEyePoint() const override { return m_vSpearRest; }
    float GetDepth() const override { return m_fDepth; }
    float GetOxygen() const override { return m_fOxygen; }
    double GetSpeed() const override { return m_dSpeed; }
    int GetDiveClock() const override { return m_nUnderwaterSteps * 60; }
    // The speared fish; without one, the fish let go of in this step; else null.
    CGameFish* GetCatch() override;
    // A predator takes the fish: nonzero once the speared fish has been taken.
    int FishTaken(CGameFish* fish) override;

    // --- Called by the dive input ---------------------------------------------------------
    void Turn(double delta);
    void Pitch(double delta);
    void Thrust(double delta);
    void Fire();
    // "Reload Weapon": at the surface only (anywhere while g_bDebugLoad is set).
    void LoadSpear();
    // LURE_CROAK, LURE_STRUM or LURE_FLASH.
    void Lure(int lure);
    void SurfaceDive();
    void SetOxygen(float oxygen) { m_fOxygen = oxygen; }

    // --- Read by the dive section, the display and the music ------------------------------
    // |speed / 0.6|, doubled when swimming backwards.
    double GetExertion() const;
    // 0 "N" to 7 "NW", counting up as the diver turns right.
    int GetCompassIndex() const;
    bool IsBlackout() const { return m_bBlackout != 0; }
    bool IsSpearLoaded() const { return m_bSpearLoaded != 0; }
    bool IsSpearStuck() const { return m_bSpearStuck != 0; }
    float GetTension() const { return m_fTension; }
    // 1 when the catch was landed in this step, or the speared fish is within reach.
    int IsCatchLanded() const;
    // What the fish weighed when the spear hit it (the weight to record for a landed catch:
    // letting the fish go respawns it with a new weight). 0 when no fish was speared.
    float GetCatchWeight() const { return m_fCatchWeight; }
    // Marks the speared fish lost once it is exhausted (and recalls the spear); the flag.
    int CheckFishLost();
    bool IsFishLost() const { return m_bFishLost != 0; }
    bool IsTakenByPredator() const { return m_bTakenByPredator != 0; }
    // The creature in the camera's sight within 100 units, or null.
    CSeaCreatures* TargetUnderCrosshair();

    int GetState() const { return m_nState; }
    void SetState(int state);
    double GetDiverYaw() const { return m_dYaw; }
    double GetDiverPitch() const { return m_dPitch; }
    float GetBandPower() const { return m_fBandPower; }
    CFrame* GetSpearFrame() const { return m_pSpearFrame; }
    CGameFish* GetSpearedFish() const { return m_pSpearedFish; }
    const animEntry& GetAnimEntry(int state) const { return m_anims[state]; }
    int GetSnorkelTop() const { return m_nSnorkelTop; }
    int GetSnorkelBottom() const { return m_nSnorkelBottom; }
    float GetBreathExertion() const { return m_fBreathExertion; }
    float GetBreathRest() const { return m_fBreathRest; }
    // The level sound the diver asked for last (-1 before the first); the sounds asked for.
    int GetLastSound() const { return m_nLastSound; }
    int GetSoundCount() const { return m_nSounds; }
    // The fish let go of during the current step (null otherwise).
    static CGameFish* GetReleasedFish() { return s_pReleasedFish; }

    // --- Read by the dive music (IDiverMusicState) ----------------------------------------
    float MusicDepth() const override { return m_fDepth; }
    bool MusicHasCatch() const override { return m_pSpearedFish != nullptr || m_bLanded; }
    // True once for each lost fish, in the step it was lost.
    bool MusicCatchLost() const override;
    bool MusicCatchTaken() const override { return m_bTakenByPredator != 0; }
    bool MusicCatchLanded() const override { return IsCatchLanded() != 0; }

private:
    void ReadScriptLine(const std::string& line);
    void ReadWeapon(const std::string& model, const std::string& rest);
    void ReadAnimation(int state, const std::string& prefix, const std::string& rest);
    void FindSnorkel();
    void FlySpear();
    void RecallSpear();
    void Release(bool landed);
    void SetFishLost();
    // World y of a model vertex as it is drawn now.
    float VertexWorldY(int vertex);
    // Index of the entry whose animState this is, or -1.
    int EntryOf(const animState* anim) const;
    void ChainOnce(animState& from, int to);
    void PlaySound(int id);

    float m_fOxygen = 1.0f;
    int32_t m_nUnderwaterSteps = 0;
    float m_fDepth = 0;
    CFrame* m_pSpearFrame = nullptr; // owned
    int32_t m_bSpearLoaded = 0;
    int32_t m_bSpearStuck = 0;
    int32_t m_nSnorkelTop = 0;
    int32_t m_nSnorkelBottom = 0;
    D3DVECTOR m_vSpearRest;
    float m_fBandPower = 10.0f;
    float m_fTension = 1.0f;
    int32_t m_nState = 0;
    animEntry m_anims[kStates];
    CGameFish* m_pSpearedFish = nullptr; // not owned
    float m_fBreathExertion = 30.0f;
    float m_fBreathRest = 60.0f;
    int32_t m_bFishLost = 0;
    double m_dYaw = 0;
    double m_dPitch = 0;
    double m_dSpeed = 0;
    int32_t m_bBlackout = 0;
    int32_t m_bAccelerating = 0;
    int32_t m_bReturnToIdle = 0;
    int32_t m_bLanded = 0;
    int32_t m_bTakenByPredator = 0;
    int32_t m_nLureType[3] = {-1, -1, -1};
    int32_t m_nPitchHold = 0;

    bool m_bLureTypesKnown = false;
    float m_fCatchWeight = 0;
    int m_nLastSound = -1;
    int m_nSounds = 0;
    int m_nLostFish = 0;               // fish lost so far
    mutable int m_nLostFishHeard = 0;  // of those, reported to the music

    static CGameFish* s_pReleasedFish;
};

// The level's diver factory: a new CDiver.
ILevelDiver* CreateDiverForLevel(const diverCreateInfo& info);
// The music's diver lookup: the current diver, or null.
IDiverMusicState* DiverMusicLookup();
// Installs both (the dive does this before loading a level).
void InstallDiverHooks();
