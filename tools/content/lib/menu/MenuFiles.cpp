// The menu's text and settings files: fonts, the locations file, the movie list, the handbook.
#include "content/lib/menu/MenuArt.h"

#include "content/lib/world/World.h"
#include "menu/MenuSettings.h"

#include <cctype>
#include <cstring>
#include <map>
#include <stdexcept>

namespace content::menu {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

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
        Font(ControlKey(113, 1056), 20, true), // the location buttons
        Font(ControlKey(113, 1071), 15, false),// the descriptions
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
    {"cali", "Cool green water off California. Forests of giant kelp hide white sea bass, and yellowtail and bluefin tuna sweep the edges."},
    {"pan", "Warm Pacific water off Panama. Gold sea fans and coral heads, with yellowfin tuna, amberjack and the great blue marlin."},
    {"saf", "A fossil reef off the coast of South Africa, where soft corals sway. Black marlin, mackerel and wahoo, and the ragged-tooth sharks."},
    {"haw", "Clear blue water off Hawaii's forbidden island. Giant trevally on the reef, mahi mahi and yellowfin tuna out in the blue."},
    {"mex", "Deep dark water off Mexico's Pacific coast. Big bluefin and yellowfin tuna and yellowtail, watched by great white sharks."},
    {"aus", "The coral gardens of Australia's reef. Staghorn and table corals, dogtooth tuna, sailfish and wahoo, and reef sharks."},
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

// What the handbook says of each kind of fish, by the fish's type name.
const std::map<std::string, const char*>& FishTexts() {
    static const std::map<std::string, const char*> texts = {
        {"amberjack", "A powerful jack of warm seas, bronze along the flank with a dark band through the eye. It runs to 100 pounds and more around reefs, wrecks and drop-offs. It comes in close to look at a diver: wait for it to turn side on and take it behind the gill."},
        {"blackmarlin", "The heaviest of the billfish, black above and silver below, with rigid pectoral fins. Fish of over 1,000 pounds roam the warm Indian and Pacific Oceans. It hunts bait balls near the surface; only a well-placed shot holds it, and the fight is long."},
        {"bluemarlin", "A cobalt-blue billfish of the open ocean, the biggest fish a diver can hope to meet, to well over 1,000 pounds. It follows warm currents and schools of tuna. Keep still near the surface and let it come to you; a stone shot is the only sure one."},
        {"bluefintuna", "A great tuna built for speed and cold water, dark blue above with a silver belly. It grows past 1,000 pounds and crosses whole oceans. Schools pass fast and deep: dive ahead of them and hold your breath while they swing around you."},
        {"dogtoothtuna", "A reef tuna with strong conical teeth, grey-blue with a silver belly. It reaches 200 pounds along steep outer reefs of the Indian Ocean and the western Pacific. Shy and curious: stay down by the wall and it will come to inspect you."},
        {"mahimahi", "A blazing gold and green fish of warm surface water; the bull has a high square forehead. It grows to 60 pounds and gathers under floating weed and logs. It comes fast to a flash or a bright lure and rarely stays long."},
        {"trevally", "The giant trevally, a heavy silver jack with a steep head, to 150 pounds. It hunts reef edges and channels in warm seas, often alone or in small bands. Bold and quick: it charges in to look at the diver, so be ready before it arrives."},
        {"mackerel", "A long, fast mackerel with a barred silver flank, to about 90 pounds. It runs in schools over reefs and along the coast. It feeds near the surface at dawn and dusk; lead it well, for it never stops swimming."},
        {"sailfish", "A billfish with a great blue dorsal sail it raises when it hunts, to about 200 pounds. It herds sardines near the surface of warm seas. One of the fastest fish in the sea: it comes once and is gone, so take the shot it gives you."},
        {"wahoo", "A slender, striped speedster with a beak of a mouth and razor teeth, to 150 pounds. It patrols the blue water beyond reef drop-offs. It comes in fast and turns away as fast; a shot behind the head stops its first run."},
        {"whiteseabass", "A large croaker of California's kelp forests, grey-bronze with a silver belly, to 90 pounds. It moves through the kelp in the quiet half-light. Often called the grey ghost: sink slowly into the kelp, stay still and let it find you."},
        {"yellowfintuna", "A tuna with long yellow fins and a yellow stripe along its side, to 400 pounds. It roams warm oceans in schools, often with dolphins. Attracted by noise and flash: a dropping lure brings it close enough for a shot."},
        {"yellowtail", "A sleek jack with a yellow stripe and a bright yellow tail, to 100 pounds. It hunts around kelp beds, islands and pinnacles. It circles a diver curiously, so wait in the kelp edge and pick the biggest of the school."},
        {"whiteshark", "The great white shark, up to 20 feet long and over two tons. It hunts seals and big fish near islands in cool seas. Give it all the room it wants; it will take a speared fish from the line."},
        {"tigershark", "A big striped shark of warm coasts, 14 feet and more, that eats almost anything. It cruises reefs and lagoons, often at dusk. Leave the water with your catch before it closes in."},
        {"blueshark", "A slim, deep blue shark with long pectoral fins, to 12 feet. It wanders open water in great numbers and comes quickly to the scent of a speared fish."},
        {"bullshark", "A heavy, blunt-nosed shark of warm coasts and river mouths, to 11 feet. Bold in murky water; it will try to take your catch."},
        {"raggedtooth", "The ragged-tooth shark, a bulky sand-coloured shark with spiky teeth, to 10 feet. It gathers in caves and gullies of South African reefs; calm unless a speared fish thrashes nearby."},
        {"reefshark", "The grey reef shark, a sleek shark of coral drop-offs with a dark edge to its tail, to 8 feet. It comes in fast to a struggling fish."},
        {"garibaldi", "A bright orange damselfish of the California kelp, about a foot long. Protected and far too small to hunt; it guards its patch of rock fiercely."},
        {"kelpbass", "A mottled bass of the California kelp, up to 2 feet. It lurks among the stalks and rocks; not a target of the game."},
        {"sheephead", "A wrasse of the Californian coast; the male is black with a red middle and a white chin. It crunches urchins and crabs on rocky reefs."},
        {"blacksmith", "A small dusky blue damselfish that hangs in clouds above the kelp and rocks, picking plankton from the current."},
        {"bigeyetrevally", "A silver jack with large eyes that schools by day in great swirling columns along reef walls."},
        {"parrotfish", "A colourful reef fish with a beak of fused teeth that scrapes algae from coral; it grinds much of the reef's white sand."},
        {"snapper", "The dog snapper, a reddish reef fish with sharp canine teeth, hiding in ledges and caves by day."},
        {"potatobass", "A big grouper covered in dark potato-shaped blotches, to 6 feet, that keeps to its own cave on the reef."},
        {"slinger", "A pink sea bream of South African reefs with a blue line under the eye; it swims in small groups over rocky ground."},
        {"butterflyfish", "A small, flat, boldly patterned reef fish that swims in pairs, picking at coral polyps."},
        {"goatfish", "A reef fish with two long barbels under its chin that it uses to feel for food in the sand."},
        {"unicornfish", "A surgeonfish with a horn on its forehead, grazing in groups along Hawaiian reefs."},
        {"yellowtang", "A small, bright yellow surgeonfish of Hawaiian reefs that grazes algae in loose schools."},
        {"coraltrout", "A red grouper speckled with blue spots, a fast ambush hunter of the Great Barrier Reef."},
        {"surgeonfish", "The palette surgeonfish, royal blue with a yellow tail, which hides in branching coral when frightened."},
    };
    return texts;
}

std::string HandbookText() {
    std::string t = "; The diver handbook: a section per fish, its description the value.\n";
    for (const world::HandbookEntry& h : world::HandbookFish()) {
        auto it = FishTexts().find(h.type);
        if (it == FishTexts().end()) throw std::runtime_error("no handbook text for " + h.type);
        t += "\n[" + h.name + "]\n" + it->second + "\n";
    }
    return t;
}

// The handbook name of a fish type (the first entry that shows it).
std::string NameOf(const std::string& type) {
    for (const world::HandbookEntry& h : world::HandbookFish())
        if (h.type == type) return h.name;
    throw std::runtime_error("no handbook fish for " + type);
}

std::string PageList(const std::vector<std::string>& names) {
    std::string t;
    for (const std::string& n : names) t += n + "\n";
    return t;
}

} // namespace

void GenerateMenuFiles(Output& out, Rng&) {
    out.Write("menuData\\Global.nfo", SerializeMenuSettings(MenuFonts()));
    out.WriteText("menuData\\locations.txt", LocationsText());
    out.WriteText("menuData\\fish.hbk", HandbookText());
    // "Game Fish": every kind the campaign asks for, once, in location order.
    std::vector<std::string> game, seen;
    for (const world::LocationInfo& loc : world::Locations())
        for (const char* type : loc.gameFish) {
            std::string n = NameOf(type);
            bool dup = false;
            for (const std::string& s : seen) dup = dup || Lower(s) == Lower(n);
            if (!dup) {
                seen.push_back(n);
                game.push_back(n);
            }
        }
    out.WriteText("menuData\\Game Fish.hbk", PageList(game));
    // A location's pages: its game fish, its reef fish, its sharks.
    for (const world::LocationInfo& loc : world::Locations()) {
        std::vector<std::string> pages;
        for (const auto* list : {&loc.gameFish, &loc.reefFish, &loc.predators})
            for (const char* type : *list) pages.push_back(NameOf(type));
        out.WriteText(std::string("menuData\\") + loc.name + ".hbk", PageList(pages));
    }
}

} // namespace content::menu
