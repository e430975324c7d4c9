// The world generators of the content tool: the six dive locations, the sea features, the
// fish, the diver scripts; and the preview pictures of the locations.
//
// Files (game names; every model has its textures beside it in "Terrain\"):
//   Terrain\<loc>_terrain.model, <loc>_sky.model, <loc>_fish.fai, the level scripts
//     "Terrain\Cali_level.script" ... (the game's "terrain\Cali_level" + ".script"), the
//     terrain, sky and water textures, icewater.bmp
//   Terrain\<feature>.model (giantkelp, boaweed, limu, seafan, seawhip, softcoral, cauliflower,
//     staghorn, tablecoral)
//   Terrain\<type>.model for every fish and shark the level scripts name
//   fish\<name>.model: the same fish 5 units long for the handbook's 3-D view, one per species
//     name of the species table and per shark and reef fish name
//   data\<hang model>.model: the fish hung on the pier, for every hanging model the species
//     table names
//   diver\diverm0.script, diver\diverf0.script, data\spear.model, the divers and their suit
//   textures, the dock divers, and the dock (DiverBody.h, Dock.h)
#pragma once

#include "content/lib/Content.h"
#include "content/lib/world/Locations.h"
#include "platform/Math3DTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace content::world {

void GenerateLocations(Output& out, Rng& rng);
void GenerateFeatures(Output& out, Rng& rng);
void GenerateFish(Output& out, Rng& rng);
void GenerateDivers(Output& out, Rng& rng);

// The level script of a location.
std::string LevelScriptText(const LocationInfo& loc);
// The diver script ("diver\diver%c0.script").
std::string DiverScriptText(bool female);
std::string DiverScriptName(bool female);

// Names shown in the handbook's 3-D view ("fish\" + name), with the fish type each shows.
struct HandbookEntry {
    std::string name;
    std::string type;
};
std::vector<HandbookEntry> HandbookFish();

// The frame-name prefixes the diver scripts give each animation state; the diver model's
// animation frames must carry them (each frame name contains exactly one of them).
struct DiverAnimation {
    const char* key;    // the script key ("SWIMMING")
    const char* prefix; // the frame-name prefix ("kick")
    float speed;        // the script's number (the rate is 1 / (speed + 1))
};
const std::vector<DiverAnimation>& DiverAnimations();
constexpr const char* kSpearModel = "spear";

// Renders each location from the files under root (a game root the generators wrote) through
// the game's own model, terrain and texture code, seen from 10 units down, into
// dir/<loc>.png. Raises std::runtime_error when something cannot be loaded or written.
void WritePreviews(const std::string& root, const std::string& dir);
// One location seen from 10 units down along a heading (degrees from +z toward +x), looking
// down by `down` degrees, into a PNG file.
// The docs' pictures of the divers (each animation state), the pier scene and the dive panel,
// drawn from the files under root into dir (diver_m.png, diver_f.png, pier_*.png, panel.png).
void WriteContentPictures(const std::string& root, const std::string& dir);
void WriteLocationPicture(const std::string& root, const LocationInfo& loc, float heading, float down,
                          const std::string& pngPath);
// A flight through a location: count pictures (640 x 480, 5-6-5), picture n seen from pose(n)
// (eye, heading in degrees from +z toward +x, degrees looking down), the fish swimming on at 15
// pictures a second; features and fish are placed around pose(0). Each picture goes to sink.
struct ViewPose {
    D3DVECTOR eye;
    float heading, down;
};
void RenderFlight(const std::string& root, const LocationInfo& loc, int count, const std::function<ViewPose(int)>& pose,
                  const std::function<void(int, const uint16_t*)>& sink);

} // namespace content::world
