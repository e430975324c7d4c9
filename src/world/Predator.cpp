/*
 * Each update tests the fish the diver holds against the predator's reach, then swims, so the
 * distance uses the position from before this step's move.
 */
#include "world/Predator.h"

#include "platform/GlobalPtr.h"
#include "scene/Math3D.h"
#include "world/GameFish.h"
#include "world/LevelDiver.h"

void CPredator::Update() {
    ILevelDiver* diver = GlobalPtr<ILevelDiver>::Get();
    if (CGameFish* held = diver->GetCatch())
        if (m_pFrame && SquareMagnitude(held->GetPosition() - m_vPosition) < kTakeDistanceSq) diver->FishTaken(held);
    CSwimming::Update();
}
