// The menu section: the menu globals and the main menu on the main frame window.
#pragma once

#include "app/GameSection.h"

class CMainFrame;
class CMenuGlobal;
class CDlgMainMenu;

class CSectionMenu : public CGameSection {
public:
    explicit CSectionMenu(CMainFrame* parent);
    ~CSectionMenu() override;
    void RunFrame() override;

    CMenuGlobal* m_pMenuGlobal = nullptr;
    CDlgMainMenu* m_pMainMenu = nullptr;
    CMainFrame* m_pParent = nullptr;
    uint32_t m_dwLastTick = 0; // headless pacing (RunFrame)

    static constexpr const char* kSettingsFile = "menuData\\Global.nfo";
};
