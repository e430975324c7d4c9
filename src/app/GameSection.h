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

// Placeholder menu section: a title screen until the menu screens are built. Enter leaves the
// menu (a dive follows), Escape quits the program.
class CSectionMenu : public CGameSection {
public:
    explicit CSectionMenu(CMainFrame* parent);
    ~CSectionMenu() override;
    void RunFrame() override;

    CMainFrame* m_pParent = nullptr;
    int m_nResult = 0; // the main menu's result: 1 leave the menu, 2 quit
    int m_nFrames = 0;
};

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
