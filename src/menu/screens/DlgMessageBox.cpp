/*
 * Builds the message dialog from its template and puts strText into its text control.
 */
#include "menu/screens/DlgMessageBox.h"

#include "menu/CtrlBase.h"

CDlgMessageBox::CDlgMessageBox(CWnd* pParent, const std::string& strText) : CDialogBitmap(kTemplate, pParent) {
    if (CCtrlBase* text = GetControl(kText)) text->SetWindowText(strText.c_str());
}

CDlgMessageBox::~CDlgMessageBox() = default;
