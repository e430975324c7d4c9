/*
 * Builds the yes/no question, replacing the template's text only when strText is not empty.
 */
#include "menu/screens/DlgQuit.h"

#include "menu/CtrlBase.h"

CDlgQuit::CDlgQuit(CWnd* pParent, const std::string& strText) : CDialogBitmap(kTemplate, pParent) {
    if (!strText.empty())
        if (CCtrlBase* text = GetControl(kText)) text->SetWindowText(strText.c_str());
}

CDlgQuit::~CDlgQuit() = default;
