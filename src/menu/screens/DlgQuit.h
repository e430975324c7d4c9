// The yes/no question: "&Yes" ends it with 1, "&No" (and Escape) with 2.
#pragma once

#include "menu/DialogBitmap.h"

#include <string>

class CDlgQuit : public CDialogBitmap {
public:
    static constexpr int kTemplate = 119;
    static constexpr int kText = 1071;

    // An empty text keeps the template's "Are you sure?".
    CDlgQuit(CWnd* pParent, const std::string& strText);
    ~CDlgQuit() override;
};
