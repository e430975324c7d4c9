// The real level and diver behind the dive's interfaces, and the factory that the game installs
// for the dive section.
#pragma once

#include "play/DiveLink.h"

#include <memory>

class CLevel;

// The diver behind IDiveDiver: every call goes to the diver the level has made now, so the
// link outlives the diver's restarts.
class CDiveDiver : public IDiveDiver {
public:
    CDiveDiver();
    ~CDiveDiver() override;

    void Thrust(double delta) override;
    void Turn(double delta) override;
    void Pitch(double delta) override;
    void Lure(int kind) override;
    void Fire() override;
    void LoadSpear() override;
    void SurfaceDive() override;
    float GetOxygen() const override;
    void SetOxygen(float oxygen) override;
    bool IsBlackedOut() const override;
    bool IsSpearLoaded() const override;
    float GetExertion() const override;
    float GetDepth() const override;
    int GetDiveClock() const override;
    int GetCompassIndex() const override;
    bool HasCatch() override;
    bool CheckFishLost() override;
    bool FishTaken() override;
    target TargetUnderCrosshair() override;
    bool IsCatchLanded() override;
    bool GetLandedCatch(std::string& species, float& weight) override;
};

// The level behind IDiveLevel, with the link to its diver.
class CDiveLevel : public IDiveLevel {
public:
    CDiveLevel();
    ~CDiveLevel() override;

    void Load(const std::string& levelName) override;
    void Update() override;
    void ToggleView() override;
    void SetViewMode(int mode) override;
    int PlaySound(int id, int bLoop) override;

    CLevel* GetLevel() const { return m_pLevel.get(); }

private:
    std::unique_ptr<CLevel> m_pLevel;
    CDiveDiver m_diver;
};

// Installs the diver's hooks (each dive section does, before it makes its level).
void InstallDiveWorld();
