// Sea features: kelp, weed, sea fans, sea whips and corals. Each is a small model standing on
// its origin (the level sets its lowest point on a terrain face), with a loop of sway frames
// and one texture of its own.
#pragma once

#include "content/lib/world/Canvas.h"
#include "content/lib/world/Mesh.h"

#include <string>
#include <vector>

namespace content::world {

struct FeatureModel {
    std::string name; // model name without folder ("giantkelp")
    Mesh mesh;
    std::string textureName;
    Canvas texture;
};

// Five frames, so the level's five copies of a feature (started at frames 0 to 4) sway out of
// step.
constexpr int kFeatureFrames = 5;

// The names of every feature model.
const std::vector<const char*>& FeatureNames();
// Builds one feature; an unknown name raises std::invalid_argument.
FeatureModel BuildFeature(const std::string& name, uint32_t seed);

} // namespace content::world
