/*
 * Writes the diver's handbook as text files: one with a described section per fish, and one list
 * of fish names per group of pages. Fish are joined by their type name in lower case: the species
 * list says which fish have a page, the world's handbook entries give the name shown, and the
 * table here gives the description. HandbookPages and HandbookPageLists both take their names from
 * NamesByType, so a name in a list is spelt exactly like its section heading. GenerateHandbook
 * does the writing and fixes the file format.
 */
#include "content/lib/handbook/Handbook.h"

#include "content/lib/Content.h"
#include "content/lib/world/Locations.h"
#include "content/lib/world/Species.h"
#include "content/lib/world/World.h"
#include "platform/Text.h"

#include <map>
#include <stdexcept>

namespace content::handbook {

namespace {

// By the fish's type name. Written for the game: what the fish is, where it lives, its size and
// how a diver hunts it. One line each (the handbook file holds one value line per fish).
const std::map<std::string, std::string>& Descriptions() {
    // Keys must be in lower case, because lookups convert the type name first and the map compares
    // exactly. A new species needs an entry here as well as one in world::HandbookFish, or
    // HandbookPages throws. An entry whose type is not among the species is simply never looked
    // up. Keep line breaks out of the texts, since a description has to fit on the one line under
    // its heading.
    static const std::map<std::string, std::string> text = {
        {"amberjack", "The largest of the jacks, a bronze-backed bruiser with a dark band through the eye. Amberjack patrol reefs, wrecks and pinnacles from the shallows to deep water, usually in small groups that come in close to look at a diver. Fish of 40 to 80 pounds are common and a few pass 150. They circle before they leave: stay still, let one swing broadside and aim behind the gill plate, because a hit amberjack bolts for the rocks with all its strength."},
        {"blackmarlin", "The heaviest of the billfish, with pectoral fins that stay rigid and cannot fold against the body. Black marlin roam warm coastal currents along reef edges and drop-offs, following bait shoals. They grow past 1,000 pounds. A diver meets one rarely and briefly: lure it in with a flasher, wait until it turns side-on and hold the shot for the body, never the bill. The fight that follows is long."},
        {"bluemarlin", "An ocean wanderer of the open blue water, cobalt above and silver below, lit with pale bars when it hunts. Blue marlin follow warm currents far offshore and rise near islands where deep water comes close to land. Most weigh 200 to 500 pounds, and the giants are females. They come fast and leave faster: a strumming band can bring one round for a second look, and that look is the only chance."},
        {"bluefintuna", "A warm-blooded torpedo, deep blue above and silver below, with a row of yellow finlets before the tail. Pacific bluefin travel in schools along cool, rich coasts and gather round kelp-fringed islands to feed. They reach 300 pounds and more. Bluefin are shy of divers: breathe slowly, keep low in the kelp and let the school pass close. A tuna's first run is the hardest of any fish."},
        {"dogtoothtuna", "A reef tuna with a mouth of conical teeth, grey-blue above with a white belly and a bright lateral line. Dogtooth tuna hunt along the outer walls and channels of tropical reefs, often alone or in pairs, and rarely leave the reef edge. They grow to about 200 pounds. They are curious: a croaking call or a flasher brings them up from the depth of the wall, and they turn away as soon as the diver moves."},
        {"mahimahi", "A blazing green and gold fish with a high forehead and a dorsal fin from head to tail. Mahi mahi live in warm open water and gather under anything that floats, from weed lines to drifting logs. They grow quickly, to 30 pounds and more. They are the easiest of the pelagic fish to bring in close: they come to flashing light and return again and again, but they fight in leaps and sudden turns."},
        {"trevally", "The giant of the trevallies, silver-grey with a steep head and powerful sickle tail. Giant trevally hunt reef flats, channels and drop-offs, often in small packs that charge bait against the reef. They reach 100 pounds and more. They are bold and inquisitive and will swim right up to a diver, which makes the shot easy and the fight hard: a hit trevally heads straight for the coral."},
        {"mackerel", "A fast, slender hunter, blue-green on the back with dark wavy bars and a silver belly. These mackerel travel in large schools along coasts and islands, chasing smaller fish near the surface and over reefs. They rarely pass 3 pounds, so landing a big one takes patience. Schools sweep past quickly: hang still at mid-depth, let the school come to you and pick out the largest fish."},
        {"sailfish", "The fastest fish in the sea, with a towering blue sail of a dorsal fin it raises to herd bait. Sailfish hunt warm coastal and offshore waters, working in groups to pin sardines against the surface. Most weigh 60 to 100 pounds. They come in fast with the sail up: wait until one folds the sail and turns, then shoot for the body behind the head."},
        {"wahoo", "A long, striped speedster with a beak of a mouth full of razor teeth. Wahoo patrol the edges of reefs, banks and drop-offs in warm water, usually alone or in loose groups. They reach 100 pounds and more. A wahoo makes one fast pass to look, so the diver must already be waiting at the right depth: a strummed band can pull it round, and the shot has to be quick and sure."},
        {"whiteseabass", "A large croaker, silver-bronze with a faint spotting when young, named for the drumming sound it makes. White sea bass haunt the kelp forests of the cool Pacific coast, slipping through the stalks in dim light. They reach 60 pounds and more. They are the ghosts of the kelp: glide down without kicking, hang in the stalks and use the croaking lure, because the curious ones come to a call that sounds like their own."},
        {"yellowfintuna", "A tuna with long yellow fins and a yellow stripe along its flank. Yellowfin range across warm seas, often around islands, banks and schools of dolphins. They grow past 300 pounds. They are warier than most fish and keep to the edge of visibility: make a long breath-hold, stay still at depth, and let the school swing in on its own. A flasher sometimes helps."},
        {"yellowtail", "A fast jack with a bright yellow tail and a yellow stripe along its side. Yellowtail school around kelp beds, islands and rocky points of temperate coasts, hunting squid and small fish. They reach 40 pounds and more. Schools circle a still diver: let them pass close, choose a fish and shoot when it turns. They are strong for their size and will wrap the line around the kelp if they can."},
        {"whiteshark", "The great white: grey above, white below, the largest hunting fish of cold and temperate seas. It patrols seal colonies and the deep drop-offs of offshore islands. Adults reach 15 to 20 feet. It is not game: keep it in sight, never turn your back on it, and land a speared fish quickly, because the blood in the water brings it in."},
        {"tigershark", "A heavy, blunt-headed shark whose young carry dark stripes that fade with age. Tiger sharks cruise warm coasts, lagoons and reef edges and will eat almost anything. They reach 14 feet. A tiger shark follows the scent of a speared fish from far away: land your catch before it arrives, or let it go."},
        {"blueshark", "A slender, long-finned shark of the deepest blue, a wanderer of the open ocean that comes inshore where deep water meets the coast. Blue sharks grow to about 12 feet. They circle slowly and come closer each time, and they are drawn quickly to a struggling fish on the spear."},
        {"bullshark", "A stocky grey shark with a short blunt snout, at home in warm coastal water, river mouths and even fresh water. Bull sharks reach 11 feet and are among the most dangerous to divers. They come for a speared fish without hesitation: get your catch in fast."},
        {"raggedtooth", "A bulky, sand-coloured shark with a mouth of ragged, snaggled teeth and bronze spots along its back. Ragged-tooth sharks gather in caves and gullies of subtropical reefs to rest and breed. They reach 10 feet. They seem sleepy by day but hunt at dusk, and a bleeding fish wakes them."},
        {"reefshark", "A grey shark with a dark edge to its tail, the common shark of the outer reef. Grey reef sharks patrol channels and drop-offs in loose groups. They grow to about 6 feet. They are territorial and quick to come in on a speared fish: watch them and land the catch fast."},
        {"garibaldi", "A brilliant orange damselfish, the jewel of the kelp forest. Garibaldi guard small patches of reef in the cool Pacific and chase off anything that comes near, divers included. They grow to about a foot long. They are protected and not hunted: enjoy the colour."},
        {"kelpbass", "A mottled brown and cream bass that lives among the stalks of the kelp forest, waiting in ambush for small fish. Kelp bass grow to about 2 feet. They are common and curious, and they hang in the kelp around a diver."},
        {"sheephead", "A wrasse with a heavy jaw of strong teeth for crushing urchins and crabs. Males are black at both ends with a red middle and a white chin, and females are pink. Sheephead live on rocky reefs of the cool Pacific coast and grow to about 3 feet."},
        {"blacksmith", "A small, dark blue-grey damselfish with black spots near the tail. Blacksmith hang in large schools above the kelp and the reef, picking plankton out of the current. They grow to about a foot long and fill the water around the reef."},
        {"bigeyetrevally", "A silver trevally with large eyes, found in big milling schools over reef slopes and drop-offs of warm seas. Bigeye trevally grow to about 2 feet and circle slowly in tight schools by day."},
        {"parrotfish", "A reef fish in greens, blues and pinks whose teeth form a beak for scraping algae off coral. Parrotfish grind coral as they feed and much of the white sand of a tropical reef passes through them. They grow to about 2 to 3 feet."},
        {"snapper", "A reddish-bronze snapper with a pale bar below the eye, found around rocky reefs and mangroves of warm seas. Dog snapper grow to about 3 feet and keep close to cover, coming out to feed at dusk."},
        {"potatobass", "A big grouper covered in dark potato-shaped blotches. Potato bass hold territory around caves and ledges of Indian Ocean reefs and come right up to a diver. They reach 6 feet and more, and they are protected where they live."},
        {"slinger", "A pink sea bream with a blue spot on the head, found on reefs and rocky banks of southern African waters. Slingers grow to about 18 inches and swim in small groups over the reef."},
        {"butterflyfish", "A small, flat, bright yellow and white fish with a dark eye band and a long snout for picking food out of coral. Butterflyfish are found in pairs on warm reefs and grow to about 8 inches."},
        {"goatfish", "A reef fish with two long whiskers under the chin that it uses to feel through the sand for food. Goatfish are found on sand patches beside tropical reefs, often followed by other fish that pick up what they stir. They grow to about a foot long."},
        {"unicornfish", "A surgeonfish with a horn on its forehead and sharp blades at the base of the tail. Unicornfish school along the outer slopes of tropical reefs and grow to about 2 feet."},
        {"yellowtang", "A small, oval, bright yellow surgeonfish of Pacific reefs that grazes algae in loose groups. Yellow tang grow to about 8 inches and light up the shallow reef."},
        {"coraltrout", "A grouper, red to orange and covered with small blue spots, the prized reef fish of the tropics. Coral trout hunt from cover among the coral heads and grow to about 3 feet."},
        {"surgeonfish", "A royal blue surgeonfish with a black palette-shaped pattern on its side and a yellow tail. Palette surgeonfish live on tropical reefs, sheltering among branching coral, and grow to about a foot long."},
    };
    return text;
}

// The handbook name of each type: the first name the fish models were written under.
std::map<std::string, std::string> NamesByType() {
    std::map<std::string, std::string> names;
    // The emplace call leaves an existing key alone, so when several entries share a type the
    // first one in HandbookFish order gives the name. Entries with types "Wahoo" and "wahoo" count
    // as the same key, and the second is dropped. Reordering that list can therefore rename a fish
    // in the handbook.
    for (const world::HandbookEntry& h : world::HandbookFish())
        names.emplace(platform::ToLowerAscii(h.type), h.name);
    return names;
}

} // namespace

// One page per species, in the order of world::AllSpecies, which is also the order of the sections
// in the fish file.
const std::vector<HandbookPage>& HandbookPages() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // returned reference. If the build throws, the static stays uninitialised and the next call
    // tries again.
    static const std::vector<HandbookPage> pages = [] {
        std::vector<HandbookPage> list;
        const auto names = NamesByType();
        for (const world::FishSpecies& s : world::AllSpecies()) {
            auto name = names.find(platform::ToLowerAscii(s.design.type));
            auto text = Descriptions().find(platform::ToLowerAscii(s.design.type));
            // Both halves must be there. A species without a name or a description stops the build
            // with its type in the message, rather than leaving a fish out of the handbook
            // unnoticed.
            if (name == names.end() || text == Descriptions().end())
                throw std::logic_error(std::string("handbook: no page for ") + s.design.type);
            // Name and text are copied into the page, as the map of names is gone once the lambda
            // returns.
            list.push_back({name->second, text->second});
        }
        return list;
    }();
    return pages;
}

// Each pair is a title and the fish names under it. A vector of pairs keeps the order in which the
// lists are made, the game fish first and then the locations, where a map would sort them by
// title.
std::vector<std::pair<std::string, std::vector<std::string>>> HandbookPageLists() {
    const auto names = NamesByType();
    // Turns a type into its handbook name. An unknown type makes at() throw std::out_of_range, so
    // a misspelt fish in a location's lists ends the run here instead of giving a blank line.
    auto nameOf = [&](const char* type) { return names.at(platform::ToLowerAscii(type)); };
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    std::vector<std::string> game;
    // Picks the game fish out of all species, whatever location they belong to; reef fish and
    // sharks of other kinds reach the lists only through the locations below.
    for (const world::FishSpecies& s : world::AllSpecies())
        if (s.kind == world::FishKind::Game) game.push_back(nameOf(s.design.type));
    lists.emplace_back("Game Fish", game);
    // A location's page runs game fish first, then reef fish, then predators, each group in the
    // order the location gives it. Nothing is merged between locations, so a fish living at three
    // of them is named in three lists.
    for (const world::LocationInfo& loc : world::Locations()) {
        std::vector<std::string> page;
        for (const char* t : loc.gameFish) page.push_back(nameOf(t));
        for (const char* t : loc.reefFish) page.push_back(nameOf(t));
        for (const char* t : loc.predators) page.push_back(nameOf(t));
        lists.emplace_back(loc.name, page);
    }
    return lists;
}

// The random generator is left unnamed because nothing here is random: the files depend only on
// the world tables and the texts above.
void GenerateHandbook(Output& out, Rng&) {
    std::string fish = "; The diver's handbook: one section per fish, its description on one line.\n";
    // Each section is a blank line, the name in square brackets and the description on the next
    // line. The name goes in as it is, so a closing bracket or a line break in it would break the
    // heading.
    for (const HandbookPage& p : HandbookPages()) fish += "\n[" + p.name + "]\n" + p.description + "\n";
    out.WriteText("MenuData\\fish.hbk", fish);
    // The title is used twice, in the opening line and as the file name: "Game Fish" becomes
    // "MenuData\Game Fish.hbk". Location names must therefore be valid in a file name and differ
    // from each other and from "Game Fish". They must not be "fish" either, in any letter case on
    // Windows, or the list would land on the file of descriptions written just before.
    for (const auto& [title, list] : HandbookPageLists()) {
        std::string text = "; The fish on the handbook's \"" + title + "\" pages, in order.\n";
        // One name per line, with no brackets or numbering; the order of the lines is the order of
        // the pages.
        for (const std::string& n : list) text += n + "\n";
        out.WriteText("MenuData\\" + title + ".hbk", text);
    }
}

} // namespace content::handbook
