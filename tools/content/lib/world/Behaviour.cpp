/*
 * Turns a location's fish list and sea floor into the table that steers its fish. BuildBehaviour
 * first lists the types, then gives each type a row with one attraction slot per type, and fills
 * the rows of the fish. BehaviourPoints samples the ground for the fixed points the rows refer to.
 * A type is known by its position in the list, so the order of the pushes and the index constants
 * must agree. A negative strength pulls, a positive one pushes.
 */
#include "content/lib/world/Behaviour.h"

#include "content/lib/world/Species.h"

#include <algorithm>
#include <cmath>

namespace content::world {

namespace {

CFishAI::fileType NamedType(const std::string& name) {
    CFishAI::fileType t;
    t.type.name = name;
    return t;
}

} // namespace

std::vector<CFishAI::terrain> BehaviourPoints(const Heightfield& field, int rockType, int deepType) {
    std::vector<CFishAI::terrain> points;
    // Rock: on a 16-unit grid within 210 units of the start, where the ground within 8 units
    // rises above depth 29 (a fish cruising at 30 would pass through it).
    const float step = 16;
    // The 16-unit step matches samples 8 units to each side, so neighbouring points share their
    // edge samples and no strip between them is skipped.
    for (float z = -208; z <= 208; z += step)
        for (float x = -208; x <= 208; x += step) {
            // Cuts the square grid to a circle: (208, 16) gives 43520 and stays, (208, 32) gives
            // 44288, over 44100, and is dropped.
            if (x * x + z * z > 210.0f * 210.0f) continue;
            float top = -1e9f;
            for (int k = -1; k <= 1; ++k)
                for (int l = -1; l <= 1; ++l) top = std::max(top, field.Sample(x + 8.0f * float(k), z + 8.0f * float(l)));
            // Heights are negative below the surface, so depth 29 is -29. The ground only decides
            // whether a point exists; its height is the same constant for both kinds.
            if (top > -29) points.push_back({rockType, {x, CFishAI::kPointHeight, z}, 0});
        }
    // Deep: on a 40-unit grid within 200 units, where all the ground within 12 units is deeper
    // than 50.
    for (float z = -200; z <= 200; z += 40)
        for (float x = -200; x <= 200; x += 40) {
            if (x * x + z * z > 200.0f * 200.0f) continue;
            float top = -1e9f;
            for (int k = -1; k <= 1; ++k)
                for (int l = -1; l <= 1; ++l) top = std::max(top, field.Sample(x + 12.0f * float(k), z + 12.0f * float(l)));
            // The highest of the nine samples must be below -50, so a single shallow one rejects
            // the spot.
            if (top < -50) points.push_back({deepType, {x, CFishAI::kPointHeight, z}, 0});
        }
    return points;
}

CFishAI::behaviourFile BuildBehaviour(const LocationInfo& loc, const Heightfield& field, const BehaviourTuning& t) {
    CFishAI::behaviourFile file;
    file.bPoints = true;
    std::vector<const FishSpecies*> fish;
    // The order of these three loops fixes the type numbers. With 2 game fish, 1 predator and 3
    // reef fish, they get types 1-2, 3 and 4-6.
    for (const char* n : loc.gameFish) fish.push_back(FindFishSpecies(n));
    for (const char* n : loc.predators) fish.push_back(FindFishSpecies(n));
    for (const char* n : loc.reefFish) fish.push_back(FindFishSpecies(n));

    // Type order: home (the anchor is type 0), the fish, then the lures, dead fish and points.
    file.types.push_back(NamedType("home"));
    for (const FishSpecies* s : fish) {
        CFishAI::fileType ft = NamedType(s->design.type);
        ft.type.schoolSize = s->eco.school;
        ft.type.minWeight = s->eco.minWeight;
        ft.type.maxWeight = s->eco.maxWeight;
        ft.type.speed = s->eco.speed;
        file.types.push_back(ft);
    }
    const int firstFish = 1, nFish = int(fish.size());
    // Taken before the next push, so it is the index of the first lure; in the example above it is
    // 7 and "deep" ends up as 12.
    const int flashing = int(file.types.size());
    // The offsets below follow the order of these names; change both together.
    for (const char* n : {"flashing", "croaking", "strumming", "dead fish", "rock", "deep"}) file.types.push_back(NamedType(n));
    const int croaking = flashing + 1, strumming = flashing + 2, deadFish = flashing + 3, rock = flashing + 4,
              deep = flashing + 5;
    const size_t nTypes = file.types.size();
    // Must wait until the last type is in, since each row needs a slot for every type. Rows of
    // home, lures, dead fish and points keep the default attractions.
    for (CFishAI::fileType& ft : file.types) ft.type.attractions.assign(nTypes, CFishAI::attraction{});

    // Row "from" is the fish that reacts, column "to" is what it reacts to.
    auto set = [&](int from, int to, float strength, float minD, float maxD, int falloff) {
        file.types[size_t(from)].type.attractions[size_t(to)] = CFishAI::attraction{strength, minD, maxD, falloff};
    };
    for (int i = 0; i < nFish; ++i) {
        const FishSpecies& s = *fish[size_t(i)];
        const int me = firstFish + i;
        const bool shark = s.kind == FishKind::Predator;
        const bool reef = s.kind == FishKind::Ambient;
        float size = s.design.length;
        set(me, 0, -t.homePull, shark ? t.roamShark : (reef ? t.roamReef : t.roamGame), 5000, 0);
        if (shark)
            set(me, me, 1.0f, 0, 30, 0); // sharks keep to themselves
        else
            set(me, me, -t.schoolPull, reef ? 2 + size : 4 + 1.5f * size, reef ? 30 : 50, 0);
        for (int j = 0; j < nFish; ++j) {
            if (j == i) continue;
            const FishSpecies& o = *fish[size_t(j)];
            bool otherShark = o.kind == FishKind::Predator;
            // With the default tuning a game fish flees at strength 10 within 30 units, a reef
            // fish at 8 within 21. Sharks get no entry for other species.
            if (!shark && otherShark) set(me, firstFish + j, reef ? 0.8f * t.fleeShark : t.fleeShark, 0, reef ? 0.7f * t.fleeSharkRange : t.fleeSharkRange, 2);
        }
        // Lures: a liking above 0 pulls the fish in, below 0 pushes it off.
        const float likes[3] = {s.eco.flashing, s.eco.croaking, s.eco.strumming};
        const int lures[3] = {flashing, croaking, strumming};
        for (int k = 0; k < 3; ++k) {
            // With a lureScale of 1, a liking of 6 gives -6, a pull between 3 and 85 units; a
            // liking of -2 gives +2, a push within 30. Zero leaves the default slot.
            if (likes[k] > 0) set(me, lures[k], -likes[k] * t.lureScale, 3, t.lureRange, 0);
            if (likes[k] < 0) set(me, lures[k], -likes[k] * t.lureScale, 0, 30, 0);
        }
        if (shark)
            set(me, deadFish, -t.deadFishPull, 0, t.deadFishRange, 0);
        else
            set(me, deadFish, 3, 0, 15, 0);
        set(me, rock, t.rockPush, 0, t.rockRange, 0);
        if (s.eco.band == DepthBand::Deep) set(me, deep, -t.deepPull, 4, t.deepRange, 0);
        if (s.eco.band == DepthBand::Shallow) set(me, deep, t.shallowPush, 0, t.shallowRange, 0);
    }
    file.points = BehaviourPoints(field, rock, deep);
    return file;
}

} // namespace content::world
