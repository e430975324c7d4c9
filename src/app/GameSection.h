// The three game sections (menu, dive, pier) the main frame switches between. Each does one
// frame's work in RunFrame and reports its end through the game state.
#pragma once

#include <cstdint>

class CMainFrame;

class CGameSection {
public:
    enum { kNone = -1, kDive = 1, kPier = 2, kMenu = 3 };

    CGameSection() = default;
    virtual ~CGameSection() = default;
    virtual void RunFrame() = 0;

    int m_nKind = kNone;
};

// Sleeps off the rest of a 60 ms frame: elapsed = now - last; then last = now.
void PaceFrame(uint32_t& lastTick);
