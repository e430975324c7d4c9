// Every fish of the six locations: the thirteen game species (named as the species table
// names them), the sharks and the reef fish that make up the scenery, with their bodies,
// colours and how they behave.
#pragma once

#include "content/lib/world/Fish.h"

#include <string_view>
#include <vector>

namespace content::world {

enum class FishKind { Ambient = 0, Game = 1, Predator = 2 }; // the level script's sections

// Where a species keeps in the water column.
enum class DepthBand { Shallow, Middle, Deep };

struct FishEcology {
    int school = 1;              // fish per school
    int minWeight = 1, maxWeight = 2; // pounds
    float speed = 2.5f;          // cruise speed
    DepthBand band = DepthBand::Middle;
    // How strongly each lure draws the species (0 none; 10 drops everything to come).
    float flashing = 0, croaking = 0, strumming = 0;
    float period = 5;            // animation period (updates per tail-beat frame)
};

struct FishSpecies {
    FishKind kind = FishKind::Ambient;
    FishDesign design;
    FishEcology eco;
};

// All species, game fish first (in records-id order), then sharks, then reef fish.
const std::vector<FishSpecies>& AllSpecies();
// The species of a type name (ignoring case), or null.
const FishSpecies* FindFishSpecies(std::string_view type);

} // namespace content::world
