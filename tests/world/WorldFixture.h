// A small sea for the creature and level tests: a flat bed 40 units down (with a patch of 40
// "weed.bmp" faces), an animated box fish, a stand-in diver behind the level's diver seam, and
// a sound service without a device.
#pragma once

#include "device/DirectSound.h"
#include "files/FileParser.h"
#include "platform/Crt.h"
#include "scene/SceneFixture.h"
#include "scene/Terrain.h"
#include "world/FishAI.h"
#include "world/GameFish.h"
#include "world/LevelDiver.h"
#include "world/SeaCreatures.h"

#include <memory>
#include <string>
#include <vector>

namespace worldtest {

// A diver that stays where the test puts it and holds what the test gives it.
class StandInDiver : public CAnimatingFish, public ILevelDiver {
public:
    StandInDiver() { GlobalPtr<ILevelDiver>::Register(this); }
    ~StandInDiver() override { GlobalPtr<ILevelDiver>::Unregister(this); }

    CAnimatingFish* GetCreature() override { return this; }
    void ReadScript(CFileParser& parser) override { scriptFirstValue = parser.ReadValue(); }
    void SetDifficulty(float factor) override { difficulty = factor; }
    void ApplyViewMode() override { ++viewModeCalls; }
    void Blackout() override { blackedOut = true; }
    D3DVECTOR GetEyePoint() const override { return eye; }
    float GetDepth() const override { return depth; }
    float GetOxygen() const override { return oxygen; }
    double GetSpeed() const override { return speed; }
    int GetDiveClock() const override { return clock; }
    CGameFish* GetCatch() override { return held; }
    int FishTaken(CGameFish* fish) override {
        if (fish == held) taken = fish;
        return taken != nullptr;
    }
    void Update() override { ++updates; }

    std::string scriptFirstValue;
    float difficulty = 0;
    int viewModeCalls = 0;
    bool blackedOut = false;
    D3DVECTOR eye{0.1f, 1.5f, -0.5f};
    float depth = 0;
    float oxygen = 1;
    double speed = 0;
    int clock = 0;
    CGameFish* held = nullptr;
    CGameFish* taken = nullptr;
    int updates = 0;
};

inline ILevelDiver* MakeStandInDiver(const diverCreateInfo&) { return new StandInDiver; }

// A box of 2 x 1 x 4 (its model height 1, so its clearance is 1.5) with `frames` frames.
inline ModelData FishData(int frames = 8) {
    ModelData d = scenetest::BoxData(1, 0.5f, 2, {"fishskin.bmp"}, false);
    d.hasAnimation = true;
    d.verticesPerFrame = static_cast<int32_t>(d.vertices.size());
    for (int f = 0; f < frames; ++f) {
        d.frameNames.push_back("swim" + std::to_string(f));
        for (D3DVECTOR v : d.vertices) d.frameVertices.push_back({v.x + 0.01f * f, v.y, v.z});
    }
    return d;
}

// Flat ground 600 x 600 at y 0 in 20 x 20 cells; the first 20 cells (40 faces) are weed, the
// rest sand; an ice-water sheet 40 units above makes the drawn bed lie at -40.
inline ModelData BedData() {
    ModelData d;
    d.textureNames = {"sand.bmp", "weed.bmp", "icewater.bmp"};
    d.texCoords = {{0, 0}};
    auto quad = [&](float xa, float za, float xb, float zb, float y, int tex) {
        const int k = static_cast<int>(d.vertices.size());
        d.vertices.push_back({xa, y, za});
        d.vertices.push_back({xa, y, zb});
        d.vertices.push_back({xb, y, zb});
        d.vertices.push_back({xb, y, za});
        CModel::modelFace a, b;
        a.vertex[0] = k, a.vertex[1] = k + 1, a.vertex[2] = k + 2;
        b.vertex[0] = k, b.vertex[1] = k + 2, b.vertex[2] = k + 3;
        a.texture = b.texture = tex;
        d.faces.push_back(a);
        d.faces.push_back(b);
    };
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
            quad(-300.0f + 30 * i, -300.0f + 30 * j, -270.0f + 30 * i, -270.0f + 30 * j, 0, j * 20 + i < 20 ? 1 : 0);
    quad(-300, -300, 300, 300, 40, 2);
    return d;
}

inline void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The files of a small location in a temporary game root that is the working folder.
struct WorldScene : scenetest::Scene {
    testutil::TempDir dir;
    testutil::ScopedCwd cwd{dir.path()};
    CDirectSound sound;

    WorldScene() {
        crt::srand(1);
        ModelData surface;
        surface.textureNames = {"rgb8080FF"};
        surface.vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
        surface.texCoords = {{0, 0}};
        surface.faces.resize(1);
        surface.faces[0].vertex[1] = 1, surface.faces[0].vertex[2] = 2;
        scenetest::WriteModel(dir.file("surface.model"), surface);
        scenetest::WriteModel(dir.file("bed.model"), BedData());
        scenetest::WriteModel(dir.file("fish.model"), FishData());
        scenetest::WriteModel(dir.file("weed.model"), FishData(5));
    }
};

// A terrain over the bed and a stand-in diver at the origin, for the creature tests.
struct CreatureScene : WorldScene {
    std::unique_ptr<CTerrain> terrain;
    std::unique_ptr<CFishAI> ownAI;
    StandInDiver diver;

    CreatureScene() {
        terrain = std::make_unique<CTerrain>(std::vector<std::string>{"surface", "top.bmp", "under.bmp", "bed"});
        if (!GlobalPtr<CFishAI>::Exists()) ownAI = std::make_unique<CFishAI>();
        GlobalPtr<CFishAI>::Get()->Reset();
    }
    ~CreatureScene() {
        if (GlobalPtr<CFishAI>::Exists()) GlobalPtr<CFishAI>::Get()->Reset();
    }
};

} // namespace worldtest
