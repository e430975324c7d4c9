// The pier section: paced frames of the pier input, the pier scene's step, the 3-D render and
// the pier panel; it ends when the scene is over or on "Quit Game".
#pragma once

#include "app/GameSection.h"

class CInputPier;
class CPier;
class CDisplayPier;

class CSectionPier : public CGameSection {
public:
    CSectionPier();
    ~CSectionPier() override;
    void RunFrame() override;

    CInputPier* m_pInput = nullptr;
    CDisplayPier* m_pDisplay = nullptr;
    CPier* m_pPier = nullptr;
    uint32_t m_dwLastTick = 0;
    int m_nFrames = 0;
};
