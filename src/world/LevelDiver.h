// The seam between the level and the diver. The diver lives above the world (in play/); the
// level and the creatures reach it only through ILevelDiver, and the level creates it through a
// factory that the dive installs with SetDiverFactory.
//
// The diver is a CAnimatingFish as well as an ILevelDiver. Its constructor registers it with
// GlobalPtr<ILevelDiver>::Register(this) and its destructor unregisters it; the creatures find
// the diver there (a missing diver raises GlobalPtr<ILevelDiver>::error). The level owns the
// diver through its creature (deleted as a CSeaCreatures).
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Math3DTypes.h"

#include <string>

class CAnimatingFish;
class CFileParser;
class CGameFish;

class ILevelDiver {
public:
    virtual ~ILevelDiver() = default;

    // The diver as a creature: frame, position, LoadFish, Update. The same object as this.
    virtual CAnimatingFish* GetCreature() = 0;

    // Reads the rest of the diver script, after its first section line.
    virtual void ReadScript(CFileParser& parser) = 0;
    // Breath constants from the skill factor (3, 2 or 4).
    virtual void SetDifficulty(float factor) = 0;
    // Shows the diver's model only in the third-person view (g_nViewMode 1).
    virtual void ApplyViewMode() = 0;
    // Called by the level while the oxygen is below 0.03.
    virtual void Blackout() = 0;

    // The spear's rest point in the diver's frame, also the first-person eye point.
    virtual D3DVECTOR GetEyePoint() const = 0;
    // Depth of the snorkel's top; positive under water.
    virtual float GetDepth() const = 0;
    // 0 to 1.
    virtual float GetOxygen() const = 0;
    virtual double GetSpeed() const = 0;
    // Milliseconds under water in the current breath hold.
    virtual int GetDiveClock() const = 0;

    // The fish on the spear (or the one let go of in this step); null when there is none.
    virtual CGameFish* GetCatch() = 0;
    // A predator takes the fish: nonzero when it was the speared fish.
    virtual int FishTaken(CGameFish* fish) = 0;
};

// What the level knows when it creates the diver.
struct diverCreateInfo {
    std::string strScript; // "diver\diver%c%d.script", already opened by the level
    int bFemale = 0;       // the current profile's sex
    int nSkill = 0;        // the current profile's skill
};

// Creates a diver (not loaded: the level loads it, lets it read its script and places it).
// Returns null when it cannot.
using DiverFactory = ILevelDiver* (*)(const diverCreateInfo& info);

// The dive installs its factory once; null removes it.
inline DiverFactory& DiverFactorySlot() {
    static DiverFactory factory = nullptr;
    return factory;
}
inline void SetDiverFactory(DiverFactory factory) { DiverFactorySlot() = factory; }
inline DiverFactory GetDiverFactory() { return DiverFactorySlot(); }
