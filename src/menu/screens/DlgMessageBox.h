// A message with one "&OK" button, which ends it with 1.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>

class CDlgMessageBox : public CDialogBitmap {
public:
    static constexpr int kTemplate = 115;
    static constexpr int kText = 1046;

    CDlgMessageBox(CWnd* pParent, const std::string& strText);
    ~CDlgMessageBox() override;
};
