/*
 * Leads from a menu to the record tables or the collection, and draws a record table as text on
 * its background bitmap. The table number chosen in the menu selects both the records and the
 * bitmap. DrawTable runs on opening and again after the table is reset, and takes the number of
 * rows from ShownRows.
 */
#include "menu/screens/DlgHighScores.h"

#include "device/PrivateFont.h"
#include "device/Surface.h"
#include "files/saved/GameRecords.h"
#include "menu/CtrlBase.h"
#include "menu/screens/DlgCollection.h"

#include <cstdio>

CDlgHighScoreMenu::CDlgHighScoreMenu(CWnd* pParent) : CDialogBitmap(kTemplate, pParent) {
    MapCommand(kCampaign, [this] { new CDlgHighScores(this, 1); });
    MapCommand(kSingle, [this] { new CDlgHighScores(this, 2); });
    MapCommand(kWorld, [this] { new CDlgHighScores(this, 0); });
    MapCommand(kCollection, [this] { new CDlgCollection(this, 1); });
}

CDlgHighScoreMenu::~CDlgHighScoreMenu() = default;

// Whatever result the child had, the menu ends as well, so the player does not come back to it.
void CDlgHighScoreMenu::OnChildClosed() {
    delete m_pChild;
    m_pChild = nullptr;
    EndDialog(IDCANCEL);
}

CDlgHighScores::CDlgHighScores(CWnd* pParent, int nTable) : CDialogBitmap(kTemplate, pParent), m_nTable(nTable) {
    if (CCtrlBase* c = GetControl(kGraphic)) RemoveControl(c);
    MapCommand(kClearAll, [this] {
        GlobalPtr<CGameRecords>::Get()->ResetTable(m_nTable, 1);
        DrawTable();
    });
    DrawTable();
}

CDlgHighScores::~CDlgHighScores() = default;

// Counts from the top and stops at the first entry lacking a holder, place, species, weight or
// points, or at kMaxRows. Complete entries after a gap are not counted: if the third is
// incomplete, the result is 2.
int CDlgHighScores::ShownRows(int nTable) {
    const recordTable& table = GlobalPtr<CGameRecords>::Get()->GetTable(nTable);
    int n = 0;
    for (const recordEntry& e : table) {
        if (n >= kMaxRows || e.strHolder.empty() || e.strPlace.empty() || e.strSpecies.empty() || e.nWeight == 0 ||
            e.nPoints == 0)
            break;
        ++n;
    }
    return n;
}

void CDlgHighScores::DrawTable() {
    // The background is set before its surface is fetched and written on, so the rows lie on top
    // of the table's bitmap.
    SetBackground(CGameRecords::GetTableBitmap(m_nTable));
    CSurface* background = GetBackgroundSurface();
    if (!background) return;
    const recordTable& table = GlobalPtr<CGameRecords>::Get()->GetTable(m_nTable);
    constexpr UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS;
    const int rows = ShownRows(m_nTable);
    for (int k = 0; k < rows; ++k) {
        const recordEntry& e = table[static_cast<size_t>(k)];
        // Rows are 22 pixels apart and 21 high: row 0 covers 124 to 145, and the last possible
        // one, row 12, covers 388 to 409.
        const int top = 124 + 22 * k, bottom = top + 21;
        const COLORREF colour = k % 2 == 0 ? RGB(202, 202, 101) : RGB(255, 255, 255);
        char weight[32], points[32];
        // Weights are kept in tenths of a pound, so 123 is shown as "12.3 lbs".
        std::snprintf(weight, sizeof weight, "%d.%d lbs", e.nWeight / 10, e.nWeight % 10);
        std::snprintf(points, sizeof points, "%d pts", e.nPoints);
        background->DrawText(e.strHolder, RECT{10, top, 176, bottom}, format, colour, m_pFont);
        background->DrawText(e.strPlace, RECT{176, top, 278, bottom}, format, colour, m_pFont);
        background->DrawText(e.strSpecies, RECT{283, top, 416, bottom}, format, colour, m_pFont);
        background->DrawText(weight, RECT{420, top, 521, bottom}, format, colour, m_pFont);
        background->DrawText(points, RECT{526, top, 635, bottom}, format, colour, m_pFont);
    }
}
