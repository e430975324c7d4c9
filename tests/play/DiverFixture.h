// A small location with the real level and a real diver: a flat bed 40 units down, a game fish
// species ("bass", 10-20 lb, two of them), a shark, the three lures but "flashing" in the
// behaviour file, a diver model of boxes with a snorkel and named animation frames, and a spear.
#pragma once

#include "world/WorldFixture.h"
#include "world/test_fishai_util.h"

#include "app/GameState.h"
#include "device/GameMusic.h"
#include "files/saved/Profile.h"
#include "play/Diver.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "world/GameFish.h"
#include "world/Level.h"
#include "world/Predator.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace divertest {

// Frame names of the test diver, in model order; the second "tread" run is the IDLE state.
inline const std::vector<std::string>& FrameNames() {
    static const std::vector<std::string> names = {
        "map0",   "map1",   "tread0",   "tread1",   "tread2", "stroke0", "stroke1", "stroke2", "stroke3",
        "settle0", "settle1", "loadgun0", "loadgun1", "limp0",  "limp1",   "Tread3",  "TREAD4"};
    return names;
}

inline const char* kDiverScript = R"(; the test diver
[diver]
MAPPING, "map", 1
SWIMMING, "Stroke", 3
SWIMMING_TO_IDLE, "settle", 1
IDLE, "tread", 4
LOAD, "loadgun", 1
SWBLACKOUT, "limp", 2
FLIPPERS, "map", 9
WEAPON, "Spear", 1.0, 0, 0, 0.3, 0.2, -1.2
)";

// A body (0.8 x 0.8 x 2, texture "suit.bmp") with a snorkel (texture "snork000.bmp") from
// y 0.4 to 1.0; frame f moves every vertex by 0.01 f along x.
inline ModelData DiverModel(const std::vector<std::string>& frames = FrameNames()) {
    ModelData d = scenetest::BoxData(0.4f, 0.4f, 1.0f, {"suit.bmp", "snork000.bmp"}, false);
    ModelData snorkel = scenetest::BoxData(0.05f, 0.3f, 0.05f, {"snork000.bmp"}, false);
    const int32_t base = static_cast<int32_t>(d.vertices.size());
    for (D3DVECTOR v : snorkel.vertices) d.vertices.push_back({v.x + 0.1f, v.y + 0.7f, v.z - 0.5f});
    for (CModel::modelFace f : snorkel.faces) {
        for (int32_t& v : f.vertex) v += base;
        f.texture = 1;
        d.faces.push_back(f);
    }
    d.hasAnimation = true;
    d.verticesPerFrame = static_cast<int32_t>(d.vertices.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        d.frameNames.push_back(frames[f]);
        for (D3DVECTOR v : d.vertices) d.frameVertices.push_back({v.x + 0.01f * static_cast<float>(f), v.y, v.z});
    }
    return d;
}

inline ModelData SpearModel() { return scenetest::BoxData(0.02f, 0.02f, 0.8f, {"spear.bmp"}, false); }

inline const char* kLevelScript = R"([Terrain]
surface
top.bmp
under.bmp
bed
[AI]
ai.fai
[Game]
"Yellowtail", "Terrain\bass", 1.0, 3, 5, 0, 0, 0, 0.5
[predators]
"Blue Shark", "shark", 1.0, 1, 8, 0, 0, 0, 0
)";

// Types: 0 home, 1 bass (two, 10-20 lb), 2 shark, 3 dead fish, 4 croaking, 5 strumming.
inline CFishAI::behaviourFile Behaviour() {
    CFishAI::behaviourFile f = fishtest::Table(6);
    const char* names[] = {"home", "bass", "shark", "dead fish", "Croaking", "strumming"};
    for (int i = 0; i < 6; ++i) f.types[static_cast<size_t>(i)].type.name = names[i];
    f.types[1].type.schoolSize = 2;
    f.types[1].type.minWeight = 10;
    f.types[1].type.maxWeight = 20;
    f.types[1].type.speed = 3;
    f.types[2].type.speed = 4;
    return f;
}

struct DiverScene : worldtest::WorldScene {
    std::unique_ptr<CLevel> level;
    CDiver* diver = nullptr;

    explicit DiverScene(const std::string& script = kDiverScript, int skill = 0) {
        g_nLocation = 0;
        g_nTargetSpecies[0] = g_nTargetSpecies[1] = g_nTargetSpecies[2] = 0;
        g_profile = diverProfile{};
        g_profile.nSkill = skill;
        g_bDebugLoad = 0;
        std::filesystem::create_directories(dir.file("Terrain"));
        std::filesystem::create_directories(dir.file("diver"));
        scenetest::WriteModel(dir.file("Terrain/bass.model"), worldtest::FishData());
        scenetest::WriteModel(dir.file("shark.model"), worldtest::FishData());
        scenetest::WriteModel(dir.file("m_lngtextures000.model"), DiverModel());
        scenetest::WriteModel(dir.file("spear.model"), SpearModel());
        worldtest::WriteText(dir.file("diver/diverm0.script"), script);
        worldtest::WriteText(dir.file("level.script"), kLevelScript);
        const std::vector<uint8_t> ai = fishtest::Bytes(Behaviour());
        std::ofstream(dir.file("ai.fai"), std::ios::binary)
            .write(reinterpret_cast<const char*>(ai.data()), static_cast<std::streamsize>(ai.size()));
        InstallDiverHooks();
        level = std::make_unique<CLevel>();
        level->Load("level");
        diver = GlobalPtr<CDiver>::Get();
    }
    ~DiverScene() {
        level.reset();
        SetDiverFactory(nullptr);
        CGameMusic::SetDiverLookup(nullptr);
        g_bDebugLoad = 0;
        g_nViewMode = 0;
    }

    CGameFish* GameFish(int i = 0) const {
        for (CSeaCreatures* c : level->GetCreatures())
            if (auto* g = dynamic_cast<CGameFish*>(c))
                if (i-- == 0) return g;
        return nullptr;
    }
    CPredator* Predator() const {
        for (CSeaCreatures* c : level->GetCreatures())
            if (auto* p = dynamic_cast<CPredator*>(c)) return p;
        return nullptr;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) diver->Update();
    }
    // The diver at rest, facing -z, at height y (20 units down by default).
    void PlaceAt(float y = -20) {
        diver->SetPosition(0, y, 0);
        diver->Update();
    }
    // Fires at a game fish 25 units ahead (out of reach) and flies the spear until it sticks.
    CGameFish* SpearAFish() {
        PlaceAt();
        CGameFish* fish = GameFish();
        fish->SetPosition(0.3f, -19.8f, -25);
        diver->Fire();
        for (int i = 0; i < 100 && !diver->IsSpearStuck(); ++i) diver->Update();
        return diver->GetSpearedFish() == fish ? fish : nullptr;
    }
};

} // namespace divertest
