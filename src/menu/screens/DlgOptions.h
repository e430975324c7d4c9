// The options screen: "&Control Options" opens the key-binding screen, "&OK" ends with 1.
#pragma once

#include "menu/screens/DlgOptionsBase.h"

class CDlgOptions : public CDlgOptionsBase {
public:
    static constexpr int kTemplate = 117;
    static constexpr int kControlOptions = 1011;

    explicit CDlgOptions(CWnd* pParent);
    ~CDlgOptions() override;
};
