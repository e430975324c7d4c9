#include "app/SectionMenu.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/Placeholder.h"
#include "platform/window/Window.h"
#include "files/saved/GameRecords.h"
#include "platform/Input.h"

using namespace placeholder;

CSectionMenu::CSectionMenu(CMainFrame* parent) : m_pParent(parent) {
    m_nKind = kMenu;
    if (!GlobalPtr<CGameRecords>::Exists()) new CGameRecords(); // lives until the process ends
    m_nKind = kMenu;
    platform::input::CapturePointer(false); // the menus' pointer is the system pointer
}

CSectionMenu::~CSectionMenu() = default;

void CSectionMenu::RunFrame() {
    ++m_nFrames;
    DrawNotice(RGB(8, 40, 72), ResourceString(57344), "Press Enter to dive at " + ResourceString(250 + static_cast<UINT>(g_nLocation)),
               "Press Escape to quit");
    switch (KeyPressed()) {
    case VK_RETURN: m_nResult = 1; break;
    case VK_ESCAPE: m_nResult = 2; break;
    default: break;
    }
    if (m_nResult == 1) g_nSectionState = SECTION_FINISHED;
    else if (m_nResult == 2) PostQuitMessage(0);
}
