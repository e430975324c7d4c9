/*
 * Connects the dive's two interfaces to the real game objects. Creating a CDiveLevel or CDiveDiver
 * registers it with GlobalPtr, which is how DiveLevel() and DiveDiver() find it, and destroying it
 * takes it out again. The level adapter owns its CLevel, while the diver adapter owns nothing and
 * looks up the registered CDiver on each call. Most methods just forward; the catch and crosshair
 * queries turn creature objects into plain values, so callers need not know those classes.
 */
#include "play/DiveWorld.h"

#include "play/Diver.h"
#include "world/GameFish.h"
#include "world/Level.h"

CDiveLevel::CDiveLevel() : m_pLevel(std::make_unique<CLevel>()) { GlobalPtr<IDiveLevel>::Register(this); }

CDiveLevel::~CDiveLevel() {
    // Unregistered before the level is destroyed, so the interface cannot be reached through
    // GlobalPtr during the teardown.
    GlobalPtr<IDiveLevel>::Unregister(this);
    m_pLevel.reset();
}

void CDiveLevel::Load(const std::string& levelName) { m_pLevel->Load(levelName); }
void CDiveLevel::Update() { m_pLevel->Update(); }
void CDiveLevel::ToggleView() { m_pLevel->ToggleView(); }
void CDiveLevel::SetViewMode(int mode) { m_pLevel->SetViewMode(mode); }
int CDiveLevel::PlaySound(int id, int bLoop) { return m_pLevel->PlaySound(id, bLoop); }

namespace {
// Looked up afresh each time and not kept, so the adapter holds no pointer that could outlive a
// diver. A CDiver must be registered before any forwarding method is called.
CDiver* Diver() { return GlobalPtr<CDiver>::Get(); }
} // namespace

CDiveDiver::CDiveDiver() { GlobalPtr<IDiveDiver>::Register(this); }
CDiveDiver::~CDiveDiver() { GlobalPtr<IDiveDiver>::Unregister(this); }

void CDiveDiver::Thrust(double delta) { Diver()->Thrust(delta); }
void CDiveDiver::Turn(double delta) { Diver()->Turn(delta); }
void CDiveDiver::Pitch(double delta) { Diver()->Pitch(delta); }
void CDiveDiver::Lure(int kind) { Diver()->Lure(kind); }
void CDiveDiver::Fire() { Diver()->Fire(); }
void CDiveDiver::LoadSpear() { Diver()->LoadSpear(); }
void CDiveDiver::SurfaceDive() { Diver()->SurfaceDive(); }
float CDiveDiver::GetOxygen() const { return Diver()->GetOxygen(); }
void CDiveDiver::SetOxygen(float oxygen) { Diver()->SetOxygen(oxygen); }
bool CDiveDiver::IsBlackedOut() const { return Diver()->IsBlackout(); }
bool CDiveDiver::IsSpearLoaded() const { return Diver()->IsSpearLoaded(); }
float CDiveDiver::GetExertion() const { return static_cast<float>(Diver()->GetExertion()); }
float CDiveDiver::GetDepth() const { return Diver()->GetDepth(); }
int CDiveDiver::GetDiveClock() const { return Diver()->GetDiveClock(); }
int CDiveDiver::GetCompassIndex() const { return Diver()->GetCompassIndex(); }
bool CDiveDiver::HasCatch() { return Diver()->GetCatch() != nullptr; }
bool CDiveDiver::CheckFishLost() { return Diver()->CheckFishLost() != 0; }
bool CDiveDiver::FishTaken() { return Diver()->FishTaken(nullptr) != 0; }
bool CDiveDiver::IsCatchLanded() { return Diver()->IsCatchLanded() != 0; }

IDiveDiver::target CDiveDiver::TargetUnderCrosshair() {
    target t;
    CSeaCreatures* creature = Diver()->TargetUnderCrosshair();
    if (!creature) return t;
    // Any creature starts as kind 2, and the cast raises a game fish to 1. Only then are the name
    // and the weight range filled in; with no creature, kind stays 0.
    t.kind = 2;
    if (auto* fish = dynamic_cast<CGameFish*>(creature)) {
        t.kind = 1;
        t.name = fish->GetName();
        fish->GetWeightEstimate(t.fLow, t.fHigh);
    }
    return t;
}

// The weight the fish had when it was speared: landing it lets it go, and it comes back with
// a new one.
bool CDiveDiver::GetLandedCatch(std::string& species, float& weight) {
    CDiver* diver = Diver();
    CGameFish* fish = diver->GetCatch();
    // On false, species and weight keep the values the caller passed in.
    if (!fish) return false;
    species = fish->GetName();
    // The recorded weight wins when positive: 12.5 recorded against a fish now weighing 8 gives
    // 12.5. Otherwise the fish's present weight is used.
    weight = diver->GetCatchWeight() > 0 ? diver->GetCatchWeight() : fish->GetWeight();
    return true;
}

void InstallDiveWorld() { InstallDiverHooks(); }
