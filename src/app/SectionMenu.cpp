#include "app/SectionMenu.h"

#include "app/GameState.h"
#include "app/MainFrame.h"
#include "files/saved/GameRecords.h"
#include "menu/MenuGlobal.h"
#include "menu/screens/DlgMainMenu.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/window/Window.h"

CSectionMenu::CSectionMenu(CMainFrame* parent) : m_pParent(parent) {
    m_nKind = kMenu;
    if (!GlobalPtr<CGameRecords>::Exists()) new CGameRecords(); // lives until the process ends
    m_pMenuGlobal = new CMenuGlobal(kSettingsFile);
    m_pMenuGlobal->Activate(m_pParent);
    m_pMainMenu = new CDlgMainMenu(m_pParent);
    m_nKind = kMenu;
    m_dwLastTick = platform::GetTickCount();
}

CSectionMenu::~CSectionMenu() {
    delete m_pMainMenu;
    m_pMainMenu = nullptr;
    delete m_pMenuGlobal;
    m_pMenuGlobal = nullptr;
}

void CSectionMenu::RunFrame() {
    m_pMenuGlobal->DoFrame();
    // A desktop's display paces the menus. The headless clock moves only when slept on, so
    // there a menu frame takes a dive frame's time, and the menus' timers, captions and clips
    // run in scripted runs as they do on a desktop.
    if (platform::GetBackend().IsHeadless()) PaceFrame(m_dwLastTick);
    if (m_pMenuGlobal->GetCurrentDialog() != m_pParent) return;
    switch (m_pMainMenu->GetResult()) {
    case 1: g_nSectionState = SECTION_FINISHED; break;
    case 2: PostQuitMessage(0); break;
    default: break;
    }
}
