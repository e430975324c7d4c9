// What music plays: fourteen cues chosen by the game mode (pier, menu, collection screen,
// dive) and, in a dive, by what the diver is doing with a fish.
#pragma once

#include "platform/Crt.h"
#include "platform/GlobalPtr.h"

// What the dive music needs to know of the diver, once per frame.
class IDiverMusicState {
public:
    virtual ~IDiverMusicState() = default;
    // Depth of the snorkel's top below the water surface; positive under water.
    virtual float MusicDepth() const = 0;
    // The diver has a speared fish, or one landed this step.
    virtual bool MusicHasCatch() const = 0;
    // The speared fish was lost (it got away exhausted).
    virtual bool MusicCatchLost() const = 0;
    // A predator took the speared fish.
    virtual bool MusicCatchTaken() const = 0;
    // The catch is landed, or within the diver's landing reach.
    virtual bool MusicCatchLanded() const = 0;
};

// One cue: its id, its segment file and the segment's index in CMusic (-1 until loaded).
struct musicCue {
    int nId;
    const char* pszFile;
    int nSegment;
};
extern musicCue g_musicCues[14];

class CGameMusic {
public:
    enum : int { MODE_NONE = -1, MODE_PIER = 0, MODE_MENU = 1, MODE_COLLECTION = 2, MODE_DIVE = 3 };
    enum : int { CUE_STOP = 15, CUE_NONE = 16 };

    // How the dive logic finds the diver; null (or no lookup installed) raises
    // GlobalPtr<IDiverMusicState>::error.
    using DiverLookup = IDiverMusicState* (*)();
    static void SetDiverLookup(DiverLookup lookup);

    // Loads every cue's segment through CMusic (which must exist).
    CGameMusic();
    virtual ~CGameMusic();
    CGameMusic(const CGameMusic&) = delete;
    CGameMusic& operator=(const CGameMusic&) = delete;

    void SetMode(int mode);
    // Once per frame.
    void Update();
    // Set: stop the music and forget the cues. Clear: queue the menu loop.
    void Silence(int flag);

    int GetCue() const { return m_nCue; }
    int GetNextCue() const { return m_nNextCue; }
    int GetMode() const { return m_nMode; }
    int GetFightState() const { return m_nFight; }

private:
    void PlayCue(int cue, int fadeTime);
    void ChooseAmbient();
    bool DiveLogic(); // false: nothing else happens this frame

    int m_nCue = CUE_NONE;
    int m_nNextCue = CUE_NONE;
    int m_nReserved = -1;
    int m_nMode = MODE_NONE;
    int m_nFight = 0;
    // The fight cue's choice: a sequence of the music's own, so that whether music plays (a
    // sound device, a SoundFont) does not change the game's random numbers.
    crt::Random m_random{crt::timeNow()};
    int m_bFreshAmbient = 1;
    int m_bLastSilence = 0;
    musicCue* m_cues[14] = {};
};
