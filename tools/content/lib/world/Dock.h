// The pier: the dock the weighed catch hangs on ("data\dock"), with its textures.
//
// The pier places the centre of the dock's box at (0, 10, 20) (the game centres models on their
// box); the dock's own origin is that centre. The deck's top is at world y 1.3, where the dock
// divers stand; the beam the fish hang from at 18.6; the deck runs from world z 6 to 38.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Mesh.h"

#include <string>
#include <utility>
#include <vector>

namespace content::world {

constexpr float kDockY = 10, kDockZ = 20;  // where the pier puts the dock
constexpr float kDeckTop = 1.3f;           // world height of the deck
constexpr float kHangBeam = 18.6f;         // world height of the beam

Mesh DockModel();
// The rope a fish hangs by: from its tail (fromY, in the hanging model's own units) up to the
// beam (toY), at the model's origin in x and z.
Mesh HangRope(float fromY, float toY, float radius);
Canvas HangRopeTexture(); // "hang_rope.bmp"
std::vector<std::pair<std::string, Canvas>> DockTextures(uint32_t seed);

} // namespace content::world
