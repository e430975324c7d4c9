// The menu's text and settings files: fonts, the locations file, the movie list.
#include "content/lib/menu/MenuArt.h"

#include "content/lib/world/World.h"
#include "menu/MenuSettings.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace content::menu {

namespace {

menuSettings::font Font(int32_t key, int height, bool bold) {
    menuSettings::font f;
    f.nKey = key;
    f.lf.lfHeight = -height;
    f.lf.lfWeight = bold ? FW_BOLD : 400;
    f.lf.lfPitchAndFamily = 34;
    std::strncpy(f.lf.lfFaceName, "Arial", sizeof f.lf.lfFaceName - 1);
    return f;
}

int32_t DialogKey(int dialog) { return int32_t(0xFFFF0000u | uint32_t(dialog)); }
int32_t ControlKey(int dialog, int control) { return int32_t((uint32_t(dialog) << 16) | (uint32_t(control) & 0xFFFF)); }

// Sizes chosen for the screens' 640 x 480: the big menus' buttons take large type, the
// handbook and location texts a reading size that fits their columns.
menuSettings MenuFonts() {
    menuSettings s;
    s.fonts = {
        Font(-1, 16, true),                    // everything not named below
        Font(DialogKey(114), 26, true),        // main menu
        Font(DialogKey(118), 24, true),        // play menu
        Font(DialogKey(109), 24, true),        // high-score menu
        Font(DialogKey(117), 22, true),        // options
        Font(DialogKey(119), 20, true),        // question
        Font(DialogKey(115), 20, true),        // message box
        Font(DialogKey(116), 18, true),        // new diver
        Font(DialogKey(113), 18, true),        // location screen
        Font(ControlKey(113, 1075), 30, true), // its title
        Font(ControlKey(113, 1056), 17, true), // the location buttons
        Font(ControlKey(113, 1071), 12, false),// the descriptions
        Font(ControlKey(107, 1042), 22, true), // handbook: page-list title
        Font(ControlKey(107, 0xFFFF), 22, true), // "Diver Handbook"
        Font(ControlKey(107, 1015), 14, false),// the page text
        Font(ControlKey(121, 1048), 20, true), // diver selection's big buttons
        Font(ControlKey(121, 1014), 20, true),
        Font(ControlKey(121, 1), 20, true),
        Font(ControlKey(123, 1000), 20, true), // video captions
        Font(ControlKey(123, 1005), 20, true),
    };
    return s;
}

struct LocationText {
    const char* code;
    const char* description;
};

const LocationText kLocationTexts[] = {
    {"cali", "Cool green water off California: giant kelp, white sea bass, yellowtail and bluefin tuna."},
    {"pan", "Warm water off Panama: sea fans and coral, yellowfin tuna, amberjack and blue marlin."},
    {"saf", "A fossil reef off South Africa: black marlin, mackerel, wahoo and ragged-tooth sharks."},
    {"haw", "Clear blue water off Hawaii: giant trevally, mahi mahi and yellowfin tuna."},
    {"mex", "Deep dark water off Mexico: big bluefin and yellowfin tuna, and great white sharks."},
    {"aus", "The coral gardens of Australia's reef: dogtooth tuna, sailfish and wahoo."},
};

std::string LocationsText() {
    std::string t = "; The location screen: its title, then a section per location in game order with\n"
                    "; its description and its background picture.\n"
                    "Choose Your Dive\n";
    const auto& locs = world::Locations();
    for (const world::LocationInfo& loc : locs) {
        const char* text = nullptr;
        for (const LocationText& l : kLocationTexts)
            if (std::string(l.code) == loc.code) text = l.description;
        if (!text) throw std::runtime_error(std::string("no description for location ") + loc.code);
        t += "\n[" + std::string(loc.name) + "]\n" + text + "\n" + LocationBackgroundName(loc) + "\n";
    }
    return t;
}

} // namespace

void GenerateMenuFiles(Output& out, Rng&) {
    out.Write("menuData\\Global.nfo", SerializeMenuSettings(MenuFonts()));
    out.WriteText("menuData\\locations.txt", LocationsText());
}

} // namespace content::menu
