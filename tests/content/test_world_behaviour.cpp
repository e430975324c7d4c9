// The generated behaviour files read by the game's fish controller: fish stay round the dive
// and school, the lures draw the fish that like them, sharks come for the speared fish and
// the other fish keep away from sharks, and each species' weights span its typical weight.
#include "files/saved/GameRecords.h"
#include "platform/Crt.h"
#include "test_world_support.h"

#include <cmath>
#include <map>

namespace {

using namespace worldtest;
using content::world::LocationInfo;
using content::world::Locations;

D3DVECTOR V(float x, float y, float z) { return D3DVECTOR{x, y, z}; }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Dist(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The fish lines of a level script: behaviour type name (the model's last part) -> section
// and shown name.
struct Line {
    std::string section, name, type;
};
std::vector<Line> FishLines(const LocationInfo& loc) {
    std::vector<Line> out;
    for (const char* sec : {"Game", "Animating", "predators"})
        for (const std::string& v : Section(std::string(loc.level) + ".script", sec)) {
            size_t a = v.find('"'), b = v.find('"', a + 1), c = v.find('"', b + 1), d = v.find('"', c + 1);
            std::string model = v.substr(c + 1, d - c - 1);
            out.push_back({sec, v.substr(a + 1, b - a - 1), model.substr(model.find_last_of('\\') + 1)});
        }
    return out;
}

// The force of one reaction on a fish at `at` from something at `other`.
D3DVECTOR Reaction(const CFishAI& ai, int fishType, int otherType, const D3DVECTOR& at, const D3DVECTOR& other) {
    CFishAI::fish rec;
    rec.type = fishType;
    rec.position = at;
    return CFishAI::AttractionForce(rec, ai.GetInteracts()[size_t(fishType)].attractions[size_t(otherType)], other);
}

// How strongly the force pulls from `at` toward `to` (negative: pushes away).
float Toward(const D3DVECTOR& f, const D3DVECTOR& at, const D3DVECTOR& to) {
    float d = Dist(at, to);
    return Dot(f, V((to.x - at.x) / d, (to.y - at.y) / d, (to.z - at.z) / d));
}

} // namespace

TEST(WorldBehaviour, ReactionsOfEveryLocation) {
    Game game;
    for (const LocationInfo& loc : Locations()) {
        SCOPED_TRACE(loc.name);
        CFishAI ai;
        LoadBehaviour(ai, loc);
        const int home = 0, flashing = ai.FindInteract("flashing"), croaking = ai.FindInteract("croaking"),
                  strumming = ai.FindInteract("strumming"), dead = ai.FindInteract("dead fish");
        ASSERT_GE(flashing, 0);
        ASSERT_GE(croaking, 0);
        ASSERT_GE(strumming, 0);
        ASSERT_GE(dead, 0);
        std::vector<Line> lines = FishLines(loc);
        std::map<int, int> lureDraws; // lure -> game fish types it draws
        const D3DVECTOR at = V(0, -30, 0);
        for (const Line& l : lines) {
            SCOPED_TRACE(l.type);
            int t = ai.FindInteract(l.type);
            ASSERT_GE(t, 0);
            ASSERT_NE(t, home) << "no fish is of the anchor's type";
            const CFishAI::interact& me = ai.GetInteracts()[size_t(t)];
            // Far from the dive they head back; near it they roam free.
            D3DVECTOR far = V(150, -30, 0), near = V(20, -30, 0), origin = V(0, 0, 0);
            EXPECT_GT(Toward(Reaction(ai, t, home, far, origin), far, origin), 0.2f);
            EXPECT_EQ(Toward(Reaction(ai, t, home, near, origin), near, origin), 0.0f);
            EXPECT_GE(me.schoolSize, 1);
            if (l.section == "predators") {
                // From 100 units a shark comes for the fish on the spear with all it has.
                D3DVECTOR spear = V(100, -30, 0);
                EXPECT_GE(Toward(Reaction(ai, t, dead, at, spear), at, spear), 0.9f);
                continue;
            }
            // Every other fish backs off from every shark close by, and from the speared fish.
            for (const Line& s : lines)
                if (s.section == "predators") {
                    D3DVECTOR shark = V(8, -30, 0);
                    EXPECT_LT(Toward(Reaction(ai, t, ai.FindInteract(s.type), at, shark), at, shark), -0.15f) << s.type;
                }
            EXPECT_LT(Toward(Reaction(ai, t, dead, at, V(6, -30, 0)), at, V(6, -30, 0)), 0.0f);
            if (me.schoolSize >= 2) {
                D3DVECTOR mate = V(25, -30, 0);
                EXPECT_GT(Toward(Reaction(ai, t, t, at, mate), at, mate), 0.0f) << "schools hold together";
            }
            if (l.section == "Game") {
                // Drawn by at least one lure from 40 units.
                D3DVECTOR lure = V(40, -30, 0);
                bool drawn = false;
                for (int lt : {flashing, croaking, strumming})
                    if (Toward(Reaction(ai, t, lt, at, lure), at, lure) >= 0.3f) {
                        drawn = true;
                        ++lureDraws[lt];
                    }
                EXPECT_TRUE(drawn) << "no lure draws " << l.name;
                // Weights around the species' typical weight, in whole pounds.
                int32_t id = FindSpecies(l.name);
                ASSERT_NE(id, 0);
                int32_t typical = 0;
                for (const speciesInfo& row : g_species)
                    if (row.nRecordId == id) typical = row.nTypicalWeight;
                EXPECT_GE(me.minWeight, 1);
                EXPECT_LT(me.minWeight, typical);
                EXPECT_GT(me.maxWeight, typical);
            }
        }
        for (int lt : {flashing, croaking, strumming}) EXPECT_GE(lureDraws[lt], 1) << ai.GetInteracts()[size_t(lt)].name;
    }
}

// The table on its own (fish moving by the controller's own rule, in the plane): a dive's
// fish stay round the start and in schools, come to a lure, and a shark comes for the fish
// on the spear.
TEST(WorldBehaviour, FishStayRoundTheDiveAndComeToLures) {
    Game game;
    for (const LocationInfo& loc : Locations()) {
        SCOPED_TRACE(loc.name);
        CFishAI ai;
        LoadBehaviour(ai, loc);
        crt::srand(7);
        std::vector<Line> lines = FishLines(loc);
        for (const Line& l : lines) ai.SpawnSchool(ai.FindInteract(l.type), nullptr);
        ASSERT_GT(ai.GetFishCount(), 20);
        ASSERT_LT(ai.GetFishCount(), 80) << "tens of fish, not hundreds: the model is all-pairs";
        for (int step = 0; step < 1500; ++step) ai.Update();
        float farthest = 0;
        for (int i = 0; i < ai.GetFishCount(); ++i) farthest = std::max(farthest, Dist(ai.GetFish(i).position, V(0, -12, 0)));
        EXPECT_LT(farthest, 190) << "fish stay round the dive (a fish 200 from the diver is moved)";

        // Schools: a fish of a schooling game species has one of its kind near it.
        const Line& game0 = lines[0];
        int t0 = ai.FindInteract(game0.type);
        std::vector<int> school;
        for (int i = 0; i < ai.GetFishCount(); ++i)
            if (ai.GetFish(i).type == t0) school.push_back(i);
        if (school.size() >= 3) {
            float sum = 0;
            for (int i : school) {
                float best = 1e9f;
                for (int j : school)
                    if (j != i) best = std::min(best, Dist(ai.GetFish(i).position, ai.GetFish(j).position));
                sum += best;
            }
            EXPECT_LT(sum / float(school.size()), 40) << game0.type;
        }

        // A lure the first game fish likes, 35 units from its school: the school comes.
        int lure = -1;
        float best = 0;
        for (const char* name : {"flashing", "croaking", "strumming"}) {
            int lt = ai.FindInteract(name);
            float s = -ai.GetInteracts()[size_t(t0)].attractions[size_t(lt)].strength;
            if (s > best) best = s, lure = lt;
        }
        ASSERT_GE(lure, 0);
        D3DVECTOR centre{0, -12, 0};
        for (int i : school) {
            centre.x += ai.GetFish(i).position.x / float(school.size());
            centre.z += ai.GetFish(i).position.z / float(school.size());
        }
        D3DVECTOR event{centre.x + 35, -12, centre.z};
        auto meanDist = [&] {
            float s = 0;
            for (int i : school) s += Dist(ai.GetFish(i).position, event);
            return s / float(school.size());
        };
        float before = meanDist();
        ai.AddEvent(lure, event.x, event.y, event.z, 150);
        for (int step = 0; step < 120; ++step) ai.Update();
        EXPECT_LT(meanDist(), 0.6f * before) << game0.type << " to " << ai.GetInteracts()[size_t(lure)].name;

        // The fish on the spear (still, of the dead-fish type) and a shark 80 units off, both
        // clear of the anchor's sphere round the origin.
        int shark = -1;
        for (int i = 0; i < ai.GetFishCount() && shark < 0; ++i)
            for (const Line& l : lines)
                if (l.section == "predators" && ai.GetFish(i).type == ai.FindInteract(l.type)) shark = i;
        ASSERT_GE(shark, 0);
        CFishAI::fish& speared = ai.GetFish(school[0]);
        speared.type = ai.FindInteract("dead fish");
        speared.speed = speared.targetSpeed = 0;
        speared.position = V(120, -12, 40);
        ai.GetFish(shark).position = V(40, -12, 40);
        float closest = 1e9f;
        for (int step = 0; step < 500; ++step) {
            ai.Update();
            closest = std::min(closest, Dist(ai.GetFish(shark).position, speared.position));
        }
        EXPECT_LT(closest, 17.5f) << "near enough to take it";
    }
}
