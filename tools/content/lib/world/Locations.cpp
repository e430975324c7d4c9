/*
 * Holds the fixed table of dive locations and derives from it the file names and the fog colour
 * picture that belong to each one. The generators walk the table and ask the name functions where
 * to write, and the level script text uses the same functions, so a changed naming rule reaches
 * both. Model names come without ".model", which the mesh writer adds, and water texture names
 * come without a folder, which the caller adds. Nothing here changes after the table is built.
 */
#include "content/lib/world/Locations.h"

namespace content::world {

// Built on the first call and shared by reference afterwards. Fish entries must be type names the
// species table knows, or writing the level script throws. The first number must be unique and run
// from 0 to 5, because it selects the column in the fog picture.
const std::vector<LocationInfo>& Locations() {
    static const std::vector<LocationInfo> all = {
        {0, "cali", "Catalina Island", "terrain\\Cali_level", MakeRgb(38, 88, 92), MakeRgb(40, 92, 110),
         MakeRgb(170, 210, 200),
         {"whiteseabass", "yellowtail", "bluefintuna"},
         {"garibaldi", "kelpbass", "sheephead"},
         {"blueshark"},
         {{"giantkelp", "cali_kelpbed", 1.0f, 14}, {"boaweed", "cali_weedbed", 1.0f, 9}},
         90, 14},
        {1, "pan", "Coiba Island", "terrain\\Pan_level", MakeRgb(28, 86, 104), MakeRgb(30, 96, 120),
         MakeRgb(160, 215, 215),
         {"yellowfintuna", "amberjack", "bluemarlin"},
         {"bigeyetrevally", "parrotfish", "snapper"},
         {"bullshark"},
         {{"goldfan", "pan_fans", 1.3f, 16}, {"cauliflower", "pan_coral", 1.0f, 20}},
         0, 14},
        {2, "saf", "Aliwal Shoal", "terrain\\saf_level", MakeRgb(30, 84, 120), MakeRgb(34, 90, 130),
         MakeRgb(165, 205, 225),
         {"blackmarlin", "mackerel", "wahoo"},
         {"potatobass", "slinger", "butterflyfish"},
         {"raggedtooth"},
         {{"softcoral", "saf_softcoral", 1.0f, 18}, {"seawhip", "saf_whips", 1.0f, 12}},
         270, 14},
        {3, "haw", "Niihau Island", "terrain\\Haw_level", MakeRgb(44, 118, 178), MakeRgb(40, 110, 180),
         MakeRgb(190, 230, 245),
         {"trevally", "mahimahi", "yellowfintuna"},
         {"goatfish", "unicornfish", "yellowtang"},
         {"tigershark"},
         {{"limu", "haw_limu", 1.0f, 10}, {"cauliflower", "haw_coral", 0.9f, 20}},
         0, 16},
        {4, "mex", "Guadalupe Island", "terrain\\Mex_level", MakeRgb(14, 46, 112), MakeRgb(20, 52, 120),
         MakeRgb(150, 190, 230),
         {"bluefintuna", "yellowtail", "yellowfintuna"},
         {"sheephead", "garibaldi", "blacksmith"},
         {"whiteshark"},
         {{"giantkelp", "mex_kelpbed", 0.6f, 14}, {"boaweed", "mex_weedbed", 1.2f, 9}},
         200, 4},
        {5, "aus", "Great Barrier Reef", "terrain\\aus_level", MakeRgb(36, 132, 160), MakeRgb(40, 140, 170),
         MakeRgb(190, 235, 235),
         {"dogtoothtuna", "sailfish", "wahoo"},
         {"coraltrout", "surgeonfish", "butterflyfish", "parrotfish"},
         {"reefshark", "tigershark"},
         {{"staghorn", "aus_staghorn", 1.4f, 30}, {"tablecoral", "aus_tables", 1.2f, 30}, {"seafan", "aus_fans", 0.9f, 16}},
         300, 10},
    };
    return all;
}

Canvas FogColourBitmap() {
    // Six columns of 16 pixels make the width of 96. Location 4 fills x = 64 to 79, around the
    // sampled pixel at x = 72.
    Canvas c(96, 16);
    for (const LocationInfo& l : Locations())
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c.Set(16 * l.index + x, y, l.fog);
    return c;
}

// Only an exact lower-case "terrain\" prefix of 8 characters is replaced; other level names pass
// through unchanged. "terrain\Cali_level" becomes "Terrain\Cali_level.script".
std::string LevelScriptName(const LocationInfo& l) {
    std::string s = l.level;
    // The game opens the script relative to the game root; write it into the same "Terrain"
    // folder as everything else (names are matched ignoring case).
    if (s.compare(0, 8, "terrain\\") == 0) s = "Terrain\\" + s.substr(8);
    return s + ".script";
}
std::string TerrainModelName(const LocationInfo& l) { return std::string("Terrain\\") + l.code + "_terrain"; }
std::string SurfaceModelName(const LocationInfo& l) { return std::string("Terrain\\") + l.code + "_sky"; }
std::string BehaviourFileName(const LocationInfo& l) { return std::string("Terrain\\") + l.code + "_fish.fai"; }
std::string WaterTopTexture(const LocationInfo& l) { return std::string(l.code) + "_watertop.bmp"; }
std::string WaterUnderTexture(const LocationInfo& l) { return std::string(l.code) + "_waterunder.bmp"; }
std::string FishModelName(const char* type) { return std::string("Terrain\\") + type; }
std::string FeatureModelName(const char* model) { return std::string("Terrain\\") + model; }

} // namespace content::world
