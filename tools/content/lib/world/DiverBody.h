// The divers: the swimming diver the level loads ("m_lngtextures000", "f_lngtextures000"), the
// diver standing on the dock ("m_lngdock0", "f_lngdock0"), and the textures the suit choices
// replace ("snork000", "lng_suit000", "med_suit000", "fin000", "mask000") with every colour
// variant the diver selection offers.
//
// The swimmer faces -z with its back up and its origin a unit below the navel; its frames are
// named with the prefixes of DiverAnimations(). The dock divers stand facing -z, feet on the deck, with
// "breathe" and "win" frames.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Mesh.h"

#include <string>
#include <vector>

namespace content::world {

Mesh SwimmerModel(bool female);
Mesh DockDiverModel(bool female);
std::string SwimmerModelName(bool female);   // "data\m_lngtextures000"
std::string DockDiverModelName(bool female); // "data\m_lngdock0"

// The eye point (also the spear's rest) of the swimmer, in its own frame.
D3DVECTOR DiverEye(bool female);

// A suit texture: base name ("lng_suit", "med_suit", "fin", "mask", "snork") and colour index.
struct SuitTexture {
    std::string name; // "lng_suit003"
    Canvas picture;
};
std::vector<SuitTexture> SuitTextures();
// The textures of the divers that no choice replaces (skin, rubber, the gun), by file name.
std::vector<SuitTexture> DiverFixedTextures();

// How many colours the selection screen offers of each part (its combo lists).
constexpr int kMaskColours = 9, kSnorkelColours = 8, kSuitColours = 8, kFinColours = 8;

} // namespace content::world
