// The pier section.
#pragma once

#include "app/GameSection.h"

// Placeholder pier section: paced frames and a short notice, then back to the menu.
class CSectionPier : public CGameSection {
public:
    CSectionPier();
    ~CSectionPier() override;
    void RunFrame() override;

    uint32_t m_dwLastTick = 0;
    int m_nFrames = 0;
    static constexpr int kFrames = 50;
};
