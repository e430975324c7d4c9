// One dive at one location: reads the level script (terrain, sea features, fish species, the
// behaviour file), creates the diver, loads the sounds, and steps the world once per dive frame
// (water, fish behaviour, diver, features, fog by depth, ambient sound). It also switches the
// diver's view between third and first person.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/Math3DTypes.h"
#include "platform/WinTypes.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

class CAnimatingFish;
class CFileParser;
class CSeaCreatures;
class CSurface;
class CTerrain;
class ILevelDiver;
struct CGoal;

class CLevel {
public:
    // One species line of the level script.
    struct fishCreateInfo {
        const std::string* name = nullptr;  // the first quoted text
        const std::string* model = nullptr; // the second; its last component names the type
        float scale = 1.0f;
        float period = 0;
        float extra = 0;
        int behaviour = -1; // the behaviour type of the model's last component; -1 if none
        int kind = 0;       // 0 "Animating", 1 "Game", 2 "predators"
    };

    // The level's sound ids; see the table in Level.cpp.
    enum SOUND : int {
        SOUND_BAND_STRETCH = 0,  // 0..4
        SOUND_BAND_STRETCH_2 = 1,
        SOUND_DIVE = 5,          // 5, 6
        SOUND_GULL_1 = 7,
        SOUND_GULL_2 = 8,
        SOUND_SURFACE_LOOP = 9,
        SOUND_SURFACE_SWIM = 10,
        SOUND_SURFACING = 13,    // 13, 14
        SOUND_CROAK = 15,        // 15..18
        SOUND_FLASHER = 19,
        SOUND_FISH_FLEE = 20,
        SOUND_LOW_OXYGEN = 23,
        SOUND_UNDERWATER_LOOP = 24,
        SOUND_NULL_SHOT = 25,
        SOUND_SPEAR_FIRING = 29, // 29..31
        SOUND_SPEAR_HITS_FISH = 34, // 34, 35
        SOUND_STRUM = 36,        // 36..39
        SOUND_WAVE_1 = 42,
        SOUND_WHALE_5 = 53,
        SOUND_COUNT = 54,
    };

    // Raised by CreateDiver when no diver factory is installed or the factory makes none.
    struct noDiver : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;
    virtual ~CLevel();

    // One dive step; the argument is not used.
    virtual void Update(int unused = 0);

    // Loads "<level name>.script" with the loading screen; again on the same object restarts
    // the dive and first removes everything the previous load made.
    void Load(const std::string& levelName);
    void CreateAquarium(const std::string& scriptPath);
    void CreateDiver();

    // Plays RandomVariant(id): looping (result -1) or once (result: the voice).
    int PlaySound(int id, int bLoop);
    static int RandomVariant(int id);
    void SetViewMode(int mode);
    void ToggleView();
    float GetHeight(float x, float y, float z) const;

    ILevelDiver* GetDiver() const { return m_pDiver; }
    CTerrain* GetTerrain() const { return m_pTerrain; }
    const std::vector<CSeaCreatures*>& GetCreatures() const { return m_creatures; }
    const std::vector<CSeaCreatures*>& GetUpdateList() const { return m_updateList; }
    const std::vector<int>& GetSoundHandles() const { return m_soundHandles; }
    COLORREF GetFogColour() const { return m_fogColour; }
    int GetDeadFishType() const { return m_nDeadFishType; }
    int GetSavedType() const { return m_nSavedType; }
    int GetSwimSound() const { return m_nSwimSound; }

    // The sound table: file and volume of each SOUND id.
    struct soundEntry {
        const char* file;
        int volume;
    };
    static const soundEntry kSounds[SOUND_COUNT];

    // A species line: "name", "model", then seven numbers, each as atof reads it, 0 when the
    // line has run out. False without two quoted texts.
    struct speciesLine {
        std::string name, model;
        float numbers[7] = {0, 0, 0, 0, 0, 0, 0};
    };
    static bool ReadSpeciesLine(const std::string& line, speciesLine& out);
    // A feature line: "model", scale, an unused number, period, "texture". False when the
    // numbers do not scan or the texture is missing.
    struct featureLine {
        std::string model, texture;
        double scale = 0;
        int unused = 0;
        int period = 0;
    };
    static bool ReadFeatureLine(const std::string& line, featureLine& out);

    // The largest school the level creates; a behaviour file asking for more is capped.
    static constexpr int kMaxSchoolSize = 200;

private:
    void ReadSpecies(const std::string& line, int kind);
    void ReadFeature(const std::string& line);
    void LoadSounds();
    void UpdateAmbientSound();
    void SetThirdPersonCamera();
    void PlaceFirstPersonCamera();
    void ProgressStep();
    void Clear();
    CAnimatingFish* CreateFish(const fishCreateInfo& info, void* pRecord);
    void OnFishStep(void* pRecord, const D3DVECTOR& force);

    std::vector<CSeaCreatures*> m_creatures; // owned
    std::vector<CSeaCreatures*> m_updateList;
    std::vector<CGoal*> m_goals; // always empty
    CTerrain* m_pTerrain = nullptr;
    ILevelDiver* m_pDiver = nullptr;
    float m_fLastDepth = 0;
    float m_fLastSpeed = 0;
    std::vector<int> m_soundHandles;
    std::vector<int> m_surfaceAmbient;
    std::vector<int> m_underwaterAmbient;
    int m_nSwimSound = -1;
    std::deque<std::string> m_fishNames; // a deque: the infos point into it
    std::deque<std::string> m_fishModels;
    std::vector<fishCreateInfo> m_fishInfos;
    COLORREF m_fogColour = 0x000C4EF4; // red 244, green 78, blue 12
    int m_nDeadFishType = -1;
    int m_nSavedType = -1;

    CSurface* m_pLoading = nullptr; // the loading picture while Load runs
    std::string m_strCaption;
};
