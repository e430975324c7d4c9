#include "menu/screens/DlgMainMenu.h"

CDlgMainMenu::CDlgMainMenu(CWnd* pParent) : CDialogBitmap(kTemplate, pParent) {
    MapCommand(kPlay, [this] { EndDialog(1); });
    MapCommand(kQuit, [this] { EndDialog(2); });
}

CDlgMainMenu::~CDlgMainMenu() = default;
