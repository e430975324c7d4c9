/*
 * Builds the whole collection picture once, in the constructor, by copying cells of a tile bitmap
 * over a base picture and writing names and results on them. What is drawn depends on the global
 * game state: the best results, the catches of the current dive and the current location. Controls
 * that do not fit the way the screen was opened are removed, and the buttons end the dialog with
 * their own id or open the save list. The finished picture is kept in m_picture, so it can be
 * copied to the background again when a child dialog closes.
 */
#include "menu/screens/DlgCollection.h"

#include "app/GameState.h"
#include "device/PrivateFont.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "menu/CtrlBase.h"
#include "menu/MenuGlobal.h"
#include "menu/screens/DlgGameList.h"
#include "platform/Crt.h"
#include "platform/res/Resources.h"

#include <cstdio>

// The last row lies one pixel lower than the even spacing: row 5 starts at 76 * 5 + 1 = 381 and
// ends at 457.
RECT CDlgCollection::CellRect(int i, int c) {
    const int top = kCellHeight * i + (i == 5 ? 1 : 0);
    return RECT{kCellWidth * c, top, kCellWidth * (c + 1), top + kCellHeight};
}

void CDlgCollection::EstimateRange(int w, int& low, int& high) {
    // Below 10 pounds the random spread rounds to nothing: one pound either side instead.
    if (w < 10) {
        low = w > 1 ? w - 1 : 0;
        high = w + 1;
        return;
    }
    // Each side moves by its own random share of the weight: a draw of 16384 for 40 pounds gives
    // 16384 * 40 / 327670 = 2, so low is 38. When both shares round to 0 the two ends are equal,
    // and the loop draws again to keep low below high.
    do {
        low = w - crt::rand() * w / 327670;
        high = w + crt::rand() * w / 327670;
    } while (low >= high);
}

CDlgCollection::CDlgCollection(CWnd* pParent, int bFromHighScores) : CDialogBitmap(kTemplate, pParent) {
    LoadMenuBitmap(m_picture, kPicture, 640, 480, RGB(24, 56, 88));
    CSurface tiles;
    LoadMenuBitmap(tiles, kTiles, 640, 480, RGB(60, 100, 130));

    const bool fromDive = g_bDiveInProgress && !bFromHighScores;
    if (!fromDive) {
        for (int id : {kBackToDive, kLocationMark})
            if (CCtrlBase* c = GetControl(id)) RemoveControl(c);
        if (bFromHighScores)
            if (CCtrlBase* c = GetControl(kSave)) RemoveControl(c);
    } else if (g_nLocation >= 0 && g_nLocation < 6) {
        // The tile bitmap has the same layout as the picture, so one rectangle gives both the
        // source and the destination.
        const RECT name{0, kCellHeight * g_nLocation, kCellWidth, kCellHeight * g_nLocation + kCellHeight};
        m_picture.BltFast(&tiles, name, name.left, name.top);
    }

    bool filledHere = false;
    for (int i = 0; i < 6; ++i) {
        const bool anyBest = g_nBest[i][0] || g_nBest[i][1] || g_nBest[i][2];
        if (anyBest || i <= g_nLocation) {
            std::string name;
            platform::res::Resources().LoadString(static_cast<UINT>(250 + i), name);
            m_picture.DrawText(name, CellRect(i, 0), DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(0, 0, 0), m_pFont);
        }
        for (int j = 0; j < 3; ++j) {
            const bool here = i == g_nLocation;
            // A cell stays as the base picture has it unless there is a best result, or a catch of
            // this dive in the row of the current location.
            if (!(g_nBest[i][j] || (g_nCatch[j] && here))) continue;
            if (here) filledHere = true;
            const RECT cell = CellRect(i, j + 1);
            m_picture.BltFast(&tiles, cell, cell.left, cell.top);
            char text[64];
            // A negative catch is a landed fish not yet weighed, and its size is the weight: -40
            // is passed on as 40 pounds.
            if (g_nCatch[j] < 0 && here) {
                int low = 0, high = 0;
                EstimateRange(-g_nCatch[j], low, high);
                std::snprintf(text, sizeof text, "%d to %d Lbs", low, high);
            } else {
                std::snprintf(text, sizeof text, "%d pts.", MakeRecord(g_profile.targets[i][j], g_nBest[i][j]).nPoints);
            }
            // The text is drawn twice, first in black and then two pixels up and left in the menu
            // colour, which leaves a shadow. The order matters, as the second text must cover the
            // first.
            m_picture.DrawText(text, RECT{cell.left + 6, cell.top + 6, cell.right, cell.bottom}, DT_SINGLELINE,
                               RGB(0, 0, 0), m_pFont);
            m_picture.DrawText(text, RECT{cell.left + 4, cell.top + 4, cell.right, cell.bottom}, DT_SINGLELINE,
                               CCtrlBase::MenuColor(0), m_pFont);
        }
    }
    // The pier is offered only during a dive and only if a cell in the row of the current location
    // was filled above.
    if (!(fromDive && filledHere))
        if (CCtrlBase* c = GetControl(kPier)) RemoveControl(c);

    MapCommand(kBackToDive, [this] { EndDialog(kBackToDive); });
    MapCommand(kPier, [this] { EndDialog(kPier); });
    MapCommand(kSave, [this] { new CDlgGameList(this, 1); });
    ShowPicture();
}

CDlgCollection::~CDlgCollection() = default;

void CDlgCollection::ShowPicture() {
    if (CSurface* background = GetBackgroundSurface()) background->BltFast(&m_picture, m_picture.GetRect(), 0, 0);
}

void CDlgCollection::OnChildClosed() {
    ShowPicture();
    delete m_pChild;
    m_pChild = nullptr;
}
