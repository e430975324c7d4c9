// The dive section: the dive input, the level's step, the frame pacing, the display, and the
// checks for a blackout and a landed catch.
#pragma once

#include "app/GameSection.h"

class IDiveLevel;
class CInputDiving;
class CDisplayDiver;

class CSectionDiver : public CGameSection {
public:
    CSectionDiver();
    ~CSectionDiver() override;
    void RunFrame() override;
    // Back from the menu that ran over the suspended dive.
    void Resume();

    IDiveLevel* m_pLevel = nullptr;
    CInputDiving* m_pInput = nullptr;
    CDisplayDiver* m_pDisplay = nullptr;
    uint32_t m_dwLastTick = 0;
    int m_nFrames = 0;

private:
    // (Re)starts the dive at g_nLocation: the display's start and the level's load.
    void StartDive();
    void OnCatchLanded();
};
