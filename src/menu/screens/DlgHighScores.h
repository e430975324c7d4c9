// The high-score menu (the three record tables and the fish collection) and one record table
// drawn onto its background. Closing anything the menu opened returns to the main menu.
#pragma once

#include "menu/DialogBitmap.h"

class CDlgHighScoreMenu : public CDialogBitmap {
public:
    static constexpr int kTemplate = 109;
    static constexpr int kCollection = 1007;
    static constexpr int kWorld = 1081;
    static constexpr int kCampaign = 1006;
    static constexpr int kSingle = 1069;

    explicit CDlgHighScoreMenu(CWnd* pParent);
    ~CDlgHighScoreMenu() override;
    void OnChildClosed() override;
};

class CDlgHighScores : public CDialogBitmap {
public:
    static constexpr int kTemplate = 110;
    static constexpr int kGraphic = 1062;
    static constexpr int kClearAll = 1008;
    static constexpr int kMaxRows = 13;

    CDlgHighScores(CWnd* pParent, int nTable);
    ~CDlgHighScores() override;

    int GetTable() const { return m_nTable; }
    // The rows the table shows: its entries up to the first incomplete one.
    static int ShownRows(int nTable);

protected:
    void DrawTable();

    int m_nTable = 0; // 0 world records, 1 campaign, 2 single dives
    RECT m_rcTable{10, 124, 630, 420};
};
