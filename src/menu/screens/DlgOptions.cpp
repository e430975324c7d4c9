/*
 * Adds the key-binding command; Cancel, "&Main" and child handling come from CDlgOptionsBase.
 */
#include "menu/screens/DlgOptions.h"

#include "menu/screens/InfoScreens.h"

CDlgOptions::CDlgOptions(CWnd* pParent) : CDlgOptionsBase(kTemplate, pParent) {
    MapCommand(kControlOptions, [this] { OpenKeyboardScreen(this); });
}

CDlgOptions::~CDlgOptions() = default;
