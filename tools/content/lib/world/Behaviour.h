// A location's fish-behaviour file: the types (the anchor "home", the location's fish, the
// lures, "dead fish" and the points "rock" and "deep") and how each fish reacts to each type.
//
// What the table does, for each fish species of the location:
// - "home" (type 0, the anchor at the world origin): a steady pull back once a fish is farther
//   than its roaming radius, so the fish stay where the dive is;
// - its own kind: a loose pull between a few and some tens of units (schools), the fish's own
//   separation keeping them apart;
// - sharks: game and reef fish are pushed away, strongly when close (sharks have no pull toward
//   live fish: many small pulls would add up to more than the pull of the speared fish);
// - the lures "flashing", "croaking", "strumming": a strong pull toward the lure for the species
//   that come to it (by the species' liking, 0 to 10), a push for the shy ones;
// - "dead fish" (the fish on the diver's spear): sharks are pulled in from far away, other
//   fish back off;
// - "rock" points (where the ground rises into the fish's depth): a push that keeps fish from
//   swimming through reefs, walls and bommies;
// - "deep" points (over deep water; the game puts every point at depth 43): deep-band species
//   are pulled down toward them, shallow-band species pushed up away from them.
#pragma once

#include "world/FishAI.h"
#include "content/lib/world/Locations.h"
#include "content/lib/world/Terrain.h"

#include <string>
#include <vector>

namespace content::world {

// The knobs of the table; the defaults are what the game ships with.
struct BehaviourTuning {
    float homePull = 3;       // strength toward home beyond the roaming radius
    float roamGame = 70, roamReef = 50, roamShark = 110;
    float schoolPull = 1.5f;  // toward the own kind
    float fleeShark = 10;     // game fish from sharks (falloff 2)
    float fleeSharkRange = 30;
    float lureRange = 85;     // how far a lure reaches
    float lureScale = 1.0f;   // strength = liking x lureScale
    float deadFishPull = 40;  // sharks toward the speared fish
    float deadFishRange = 150;
    float rockPush = 4, rockRange = 22;
    // Per point; several points are in reach at once, and only the sign of the vertical pull
    // matters to a fish's pitch.
    float deepPull = 0.3f, deepRange = 70, shallowPush = 0.6f, shallowRange = 45;
};

// The fixed points of a location: "rock" where the ground rises above about depth 29 near the
// dive, "deep" where it is deeper than 50.
std::vector<CFishAI::terrain> BehaviourPoints(const Heightfield& field, int rockType, int deepType);

CFishAI::behaviourFile BuildBehaviour(const LocationInfo& loc, const Heightfield& field,
                                      const BehaviourTuning& tuning = {});

} // namespace content::world
