// A headless host for one level: the game root as the working folder, the data folders, a
// render engine over a 640 x 480 memory target, a sound service without a device, and a viewer
// diver that the level creates through its diver factory. The viewer diver has no body: it
// keeps near a fish the host follows, can hold that fish on a make-believe spear, and lets it
// go when a shark takes it.
#pragma once

#include "world/LevelDiver.h"
#include "world/SeaCreatures.h"

#include <memory>
#include <string>
#include <vector>

class CDirect3DIM;
class CDirectDraw;
class CDirectSound;
class CGameFish;
class CLevel;
class CMgrFile;
class CRenderEngine;

namespace levelview {

class ViewerDiver : public CAnimatingFish, public ILevelDiver {
public:
    ViewerDiver();
    ~ViewerDiver() override;

    CAnimatingFish* GetCreature() override { return this; }
    int LoadFish(const std::string&, float, const std::string&) override { return 1; }
    void ReadScript(CFileParser&) override {}
    void SetDifficulty(float) override {}
    void ApplyViewMode() override {}
    void Blackout() override {}
    D3DVECTOR GetEyePoint() const override { return {0, 1, 0}; }
    float GetDepth() const override { return -m_vPosition.y; }
    float GetOxygen() const override { return 1; }
    double GetSpeed() const override { return 0; }
    int GetDiveClock() const override { return 0; }
    CGameFish* GetCatch() override { return m_pHeld; }
    int FishTaken(CGameFish* fish) override;
    void Update() override {}

    // Holds the fish (null lets go); with bHook it is hooked too, and fights toward the bed.
    void Hold(CGameFish* fish, bool bHook);
    int TakenCount() const { return m_nTaken; }

private:
    CGameFish* m_pHeld = nullptr;
    int m_nTaken = 0;
};

class LevelHost {
public:
    static constexpr int kWidth = 640, kHeight = 480;

    // root: the game root (made the working folder until the host goes). factory: the diver
    // the level makes; null for the viewer diver. With another diver Step only steps the level
    // and the camera is the level's.
    explicit LevelHost(const std::string& root, DiverFactory factory = nullptr);
    ~LevelHost();
    LevelHost(const LevelHost&) = delete;
    LevelHost& operator=(const LevelHost&) = delete;

    // Loads location 0..5 through CLevel::Load with the location's level name.
    void Load(int location);
    // One level step, with the diver and the camera following the first game fish.
    void Step();
    // Renders the scene and writes it as a PNG (a path relative to where the host was made).
    void WritePicture(const std::string& path);

    CLevel* GetLevel() const { return m_pLevel.get(); }
    // The viewer diver, or null when the level has another.
    ViewerDiver* GetDiver() const;
    // The fish the camera follows, or null.
    CAnimatingFish* GetFollowed() const { return m_pFollowed; }
    std::string GetStartFolder() const { return m_strStart; }

private:
    std::string m_strStart;
    std::string m_strConfig;
    std::unique_ptr<CMgrFile> m_pFiles;
    std::unique_ptr<CDirectDraw> m_pDD;
    std::vector<uint16_t> m_color, m_z;
    std::unique_ptr<CDirect3DIM> m_pD3D;
    std::unique_ptr<CRenderEngine> m_pEngine;
    std::unique_ptr<CDirectSound> m_pSound;
    std::unique_ptr<CLevel> m_pLevel;
    CAnimatingFish* m_pFollowed = nullptr;
};

} // namespace levelview
