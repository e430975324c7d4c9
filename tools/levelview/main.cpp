// mflevelview: loads locations through the level, steps them with the camera following a fish,
// and writes pictures. At step 200 the viewer diver holds the followed game fish, so the
// sharks come for it.
#include "levelview/lib/LevelHost.h"

#include "play/Diver.h"
#include "platform/Crt.h"
#include "scene/Frame.h"
#include "scene/Model.h"
#include "scene/Terrain.h"
#include "world/GameFish.h"
#include "world/Level.h"
#include "world/Predator.h"
#include "scene/Math3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

namespace {

// Indexed by location number, so location 2 at step 100 gives saf_100.png.
const char* kCodes[6] = {"cali", "pan", "saf", "haw", "mex", "aus"};

int Usage() {
    std::fprintf(stderr,
                 "usage: mflevelview --root GAME_ROOT --out DIR [--location 0-5] [--steps N] [--every N] [--hold STEP] [--hook] [--diver]\n"
                 "  Loads each location (or one) through the level, steps it N times (600) and writes\n"
                 "  DIR/<code>_<step>.png every N steps (100). At step STEP (200) the\n"
                 "  followed game fish is held (--hook: hooked too, so it dives for the bed).\n"
                 "  --diver: the game's own diver instead, diving, swimming and firing on its own,\n"
                 "  seen from the level's third-person camera.\n");
    // Returned by main as the exit code, apart from the 1 of a run that failed.
    return 2;
}

// Fish above their clearance under the surface or below their clearance over the bed.
int OutOfWater(CLevel& level) {
    int n = 0;
    CTerrain* terrain = level.GetTerrain();
    for (CSeaCreatures* c : level.GetCreatures()) {
        auto* f = dynamic_cast<CAnimatingFish*>(c);
        // The diver is a creature of the level too, so it is left out of the count.
        if (!f || !f->GetFrame() || f == level.GetDiver()->GetCreature()) continue;
        const D3DVECTOR p = f->GetPosition();
        const float clearance = f->GetClearance();
        // The surface is y = 0. With a clearance of 2 a fish at -1.5 counts and one at -2 does
        // not; the 0.001 of slack keeps rounding from counting a fish that rests right at the
        // limit.
        if (p.y > -clearance + 1e-3f) ++n;
        else if (terrain && p.y < terrain->GetHeight(p.x, p.y, p.z) - 1e-3f) ++n;
    }
    return n;
}

// The median distance from a fish to the nearest fish of its own species (of those with one).
float SchoolSpacing(CLevel& level) {
    std::vector<CAnimatingFish*> fish;
    for (CSeaCreatures* c : level.GetCreatures())
        if (auto* f = dynamic_cast<CAnimatingFish*>(c); f && f->GetFrame() && f != level.GetDiver()->GetCreature()) fish.push_back(f);
    std::vector<float> nearest;
    for (CAnimatingFish* a : fish) {
        // A negative value means no other fish of the species was met yet; a fish alone in its
        // species adds no distance.
        float best = -1;
        for (CAnimatingFish* b : fish)
            if (b != a && b->GetSpecies() == a->GetSpecies()) {
                const float d = Magnitude(b->GetPosition() - a->GetPosition());
                if (best < 0 || d < best) best = d;
            }
        if (best >= 0) nearest.push_back(best);
    }
    // With no pairs there is no middle element to read, so the spacing is given as 0.
    if (nearest.empty()) return 0;
    // Puts only the middle element in its place, without a full sort. For an even count it is the
    // upper of the two middle ones: 3, 5, 8, 20 gives 8.
    std::nth_element(nearest.begin(), nearest.begin() + static_cast<long>(nearest.size() / 2), nearest.end());
    return nearest[nearest.size() / 2];
}

// The game's diver on a fixed course: a surface dive, then swimming down and round, a shot now
// and then, and a reload at the surface.
void DriveDiver(CDiver& diver, int step) {
    // Steps count from 1. The pitch below acts on steps 6 to 59, 54 calls of -0.01 or -0.54 in
    // all, while the thrust goes on to the end of the run.
    if (step == 5) diver.SurfaceDive();
    if (step > 5) diver.Thrust(0.03);
    if (step > 5 && step < 60) diver.Pitch(-0.01);
    if (step % 7 == 0) diver.Turn(0.02);
    // A run of 600 steps fires at 150, 300, 450 and 600.
    if (step % 150 == 0) diver.Fire();
}

} // namespace

int main(int argc, char** argv) {
    std::string root, out;
    // A negative location means all six.
    int only = -1, steps = 600, every = 100, hold = 200;
    bool hook = false, gameDiver = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it. At the end of the line it gives null,
        // so an option without its value matches no branch and ends in Usage.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--root" && (v = next())) root = v;
        else if (a == "--out" && (v = next())) out = v;
        else if (a == "--location" && (v = next())) only = std::atoi(v);
        else if (a == "--steps" && (v = next())) steps = std::atoi(v);
        else if (a == "--every" && (v = next())) every = std::atoi(v);
        else if (a == "--hold" && (v = next())) hold = std::atoi(v);
        else if (a == "--hook") hook = true;
        else if (a == "--diver") gameDiver = true;
        else return Usage();
    }
    // A step interval of 0 would divide by zero in the remainder tests below. Zero steps is
    // allowed: the locations are loaded and counted, but no picture is written.
    if (root.empty() || out.empty() || only > 5 || steps < 0 || every <= 0) return Usage();
    try {
        // Made before the host changes the working folder, so a relative path is taken from the
        // start folder, as WritePicture takes it.
        std::filesystem::create_directories(out);
        levelview::LevelHost host(root, gameDiver ? &CreateDiverForLevel : nullptr);
        for (int loc = 0; loc < 6; ++loc) {
            if (only >= 0 && loc != only) continue;
            // Seeded anew for each location, so location 3 starts from seed 4 whether it runs
            // alone or after the others.
            crt::srand(static_cast<uint32_t>(loc) + 1);
            host.Load(loc);
            CLevel& level = *host.GetLevel();
            int fish = 0, worst = 0;
            for (CSeaCreatures* c : level.GetCreatures()) fish += dynamic_cast<CAnimatingFish*>(c) != nullptr;
            std::printf("%s: %zu creatures, %d fish (diver included)\n", kCodes[loc], level.GetCreatures().size(), fish);
            for (int s = 1; s <= steps; ++s) {
                // No viewer diver means --diver was given, so the level's diver came from
                // CreateDiverForLevel; the casts to CDiver rest on that.
                if (!host.GetDiver()) {
                    DriveDiver(*static_cast<CDiver*>(level.GetDiver()), s);
                    host.Step();
                    worst = std::max(worst, OutOfWater(level));
                    if (s % every == 0) {
                        auto* d = static_cast<CDiver*>(level.GetDiver());
                        std::printf("  step %d: diver depth %.1f, oxygen %.2f, spear %s\n", s, static_cast<double>(d->GetDepth()),
                                    static_cast<double>(d->GetOxygen()), d->GetCatch() ? "in a fish" : "free");
                        // The extra "_diver_" keeps these pictures from overwriting those of a
                        // viewer-diver run in the same folder.
                        host.WritePicture(out + "/" + kCodes[loc] + "_diver_" + std::to_string(s) + ".png");
                    }
                    continue;
                }
                // Steps start at 1, so a hold step of 0 or one past the last step holds nothing.
                // Neither does a followed fish that is no CGameFish, which Load may choose as its
                // fallback.
                if (s == hold)
                    if (auto* g = dynamic_cast<CGameFish*>(host.GetFollowed())) host.GetDiver()->Hold(g, hook);
                // Read before the step, so that a fish taken during it shows as a higher count
                // afterwards.
                const int taken = host.GetDiver()->TakenCount();
                host.Step();
                if (host.GetDiver()->TakenCount() > taken) std::printf("  step %d: a shark took the held fish\n", s);
                worst = std::max(worst, OutOfWater(level));
                if (s % every == 0) {
                    if (host.GetDiver()->GetCatch()) {
                        // Stays at this value when the level has no predator.
                        float nearest = 1e9f;
                        for (CSeaCreatures* c : level.GetCreatures())
                            if (dynamic_cast<CPredator*>(c))
                                nearest = std::min(nearest, Magnitude(c->GetPosition() - host.GetDiver()->GetCatch()->GetPosition()));
                        std::printf("  step %d: nearest shark %.1f units from the held fish\n", s, static_cast<double>(nearest));
                    }
                    std::printf("  step %d: median spacing to the nearest fish of the same kind %.1f units\n", s,
                                static_cast<double>(SchoolSpacing(level)));
                    const std::string png = out + "/" + kCodes[loc] + "_" + std::to_string(s) + ".png";
                    host.WritePicture(png);
                }
            }
            std::printf("  most fish out of the water or in the bed at any step: %d\n", worst);
        }
    } catch (const std::exception& e) {
        // When a load or a picture fails, the host's destructor has already run here, so the start
        // folder is the working folder again.
        std::fprintf(stderr, "mflevelview: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "mflevelview: an error stopped the viewer\n");
        return 1;
    }
    return 0;
}
