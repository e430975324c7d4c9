// What the dive's input, display and section use of the diver and of the level. The diver
// and the level are reached through these two interfaces, registered with GlobalPtr while they
// live; a missing one raises GlobalPtr<...>::error. Tests give their own.
#pragma once

#include "platform/GlobalPtr.h"

#include <string>

class IDiveDiver {
public:
    virtual ~IDiveDiver() = default;

    // Steering (nothing happens while blacked out: the diver's own rule).
    virtual void Thrust(double delta) = 0;
    virtual void Turn(double delta) = 0;
    virtual void Pitch(double delta) = 0;
    // 0 croaking, 1 strumming, 2 flashing.
    virtual void Lure(int kind) = 0;
    virtual void Fire() = 0;
    virtual void LoadSpear() = 0;
    virtual void SurfaceDive() = 0;

    virtual float GetOxygen() const = 0; // 0 to 1
    virtual void SetOxygen(float oxygen) = 0;
    virtual bool IsBlackedOut() const = 0;
    virtual bool IsSpearLoaded() const = 0;

    // The gauges.
    virtual float GetExertion() const = 0;
    virtual float GetDepth() const = 0;   // positive under water
    virtual int GetDiveClock() const = 0; // milliseconds of the breath hold
    virtual int GetCompassIndex() const = 0; // 0 to 7: N, NE, E, ... NW

    // The message line's events, asked in this order once a frame.
    virtual bool HasCatch() = 0;      // a fish is on the spear
    virtual bool CheckFishLost() = 0; // the speared fish got away
    virtual bool FishTaken() = 0;     // a predator took the speared fish

    // The creature under the first-person crosshair.
    struct target {
        int kind = 0; // 0 nothing, 1 a game fish, 2 anything else
        std::string name;
        float fLow = 0, fHigh = 0; // a game fish's weight estimate
    };
    virtual target TargetUnderCrosshair() = 0;

    // A landed catch: its species name and weight in pounds; false when nothing is landed.
    virtual bool IsCatchLanded() = 0;
    virtual bool GetLandedCatch(std::string& species, float& weight) = 0;
};

class IDiveLevel {
public:
    virtual ~IDiveLevel() = default;

    // Loads "<name>.script"; again restarts the dive.
    virtual void Load(const std::string& levelName) = 0;
    // One dive step.
    virtual void Update() = 0;
    virtual void ToggleView() = 0;
    virtual void SetViewMode(int mode) = 0;
    // Plays a sound of the level's table, looping (bLoop 1) or once.
    virtual int PlaySound(int id, int bLoop) = 0;
};

inline IDiveDiver* DiveDiver() { return GlobalPtr<IDiveDiver>::Get(); }
inline IDiveLevel* DiveLevel() { return GlobalPtr<IDiveLevel>::Get(); }

// The dive section makes its level through this factory when one is installed (tests install
// their own); without one it makes the real level (play/DiveWorld).
using DiveLevelFactory = IDiveLevel* (*)();
inline DiveLevelFactory& DiveLevelFactorySlot() {
    static DiveLevelFactory factory = nullptr;
    return factory;
}
inline void SetDiveLevelFactory(DiveLevelFactory factory) { DiveLevelFactorySlot() = factory; }
