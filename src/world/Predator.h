// A shark: swims like any fish and takes the fish the diver holds when it comes close. It finds
// that fish through the behaviour file's pull toward the "dead fish" type.
#pragma once

#include "world/SeaCreatures.h"

class CPredator : public CAnimatingFish {
public:
    void Update() override;

    static constexpr float kTakeDistanceSq = 306.25f; // 17.5 units
};
