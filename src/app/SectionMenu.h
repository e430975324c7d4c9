// The menu section.
#pragma once

#include "app/GameSection.h"

class CMainFrame;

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
