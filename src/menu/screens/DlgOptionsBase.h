// The base of the options screens: radio buttons report their choice, a combo shows its chosen
// entry, and only "&OK" keeps the changes: "&Main" and Cancel undo them first. "&Main" in a
// screen opened from here returns straight to the main menu.
#pragma once

#include "menu/DialogBitmap.h"

class CDlgOptionsBase : public CDialogBitmap {
public:
    static constexpr int kMain = 1043;

    CDlgOptionsBase(int nTemplateId, CWnd* pParent);
    ~CDlgOptionsBase() override = 0;

    // Undoes the screen's unconfirmed changes.
    virtual void Revert() {}
    // A combo's choice became final: it shows the chosen entry's text.
    virtual void OnComboChosen(WPARAM wParam, LPARAM lParam);

    void OnCancel() override;
    void OnChildClosed() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
