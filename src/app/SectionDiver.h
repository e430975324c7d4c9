// The dive section.
#pragma once

#include "app/GameSection.h"

// Placeholder dive section: keeps the dive's creation order, frame pacing and end rules, and
// shows the location's name until the level and the diver are built. Escape ends the dive.
class CSectionDiver : public CGameSection {
public:
    CSectionDiver();
    ~CSectionDiver() override;
    void RunFrame() override;

    uint32_t m_dwLastTick = 0;
    int m_nFrames = 0;
};
