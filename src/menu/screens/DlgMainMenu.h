// The main menu, the first screen of the menu section. For now its "Play" button leaves the
// menu for a dive at the current location and "Quit" quits; the other buttons wait for their
// screens. Its result: 1 leave the menu, 2 quit the program.
#pragma once

#include "menu/DialogBitmap.h"

class CDlgMainMenu : public CDialogBitmap {
public:
    static constexpr int kTemplate = 114;
    static constexpr int kPlay = 1053;
    static constexpr int kQuit = 1055;

    explicit CDlgMainMenu(CWnd* pParent);
    ~CDlgMainMenu() override;
};
