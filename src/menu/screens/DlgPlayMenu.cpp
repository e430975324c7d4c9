/*
 * Sets up the game state for the next dive and lets an abandoned choice be undone. The location
 * commands call NewGame before the child opens, so m_snapshot has to be older than the command.
 * OnChildClosed restores it on Cancel or Back, then takes a new one as the base for the next
 * choice.
 */
#include "menu/screens/DlgPlayMenu.h"

#include "app/GameState.h"
#include "menu/screens/DlgGameList.h"
#include "menu/screens/DlgLocation.h"
#include "menu/screens/DlgSelectDiver.h"

gameStateSnapshot gameStateSnapshot::Take() {
    return gameStateSnapshot{CaptureGameState(), g_profile};
}

void gameStateSnapshot::Restore() const {
    RestoreGameState(state);
    g_profile = profile;
}

CDlgPlayMenu::CDlgPlayMenu(CWnd* pParent) : CDialogBitmap(kTemplate, pParent) {
    m_snapshot = gameStateSnapshot::Take();
    MapCommand(kNewCampaign, [this] {
        ResetCampaign();
        EndDialog(IDOK);
    });
    MapCommand(kContinue, [this] { OnOK(); });
    MapCommand(kSelectLocation, [this] {
        NewGame(GAME_CAMPAIGN);
        new CDlgLocation(this, kLocationsFile);
    });
    MapCommand(kSingleDive, [this] {
        NewGame(GAME_SINGLE_DIVE);
        new CDlgLocation(this, kLocationsFile);
    });
    MapCommand(kLoadGame, [this] { new CDlgGameList(this, 0); });
    MapCommand(kSelectDiver, [this] {
        // Marks the diver selection, whose result OnChildClosed ignores: its OK must not end this
        // menu as if a dive had been chosen, and its Cancel restores nothing.
        m_nPending = 1;
        new CDlgSelectDiver(this);
    });
}

CDlgPlayMenu::~CDlgPlayMenu() = default;

void CDlgPlayMenu::OnOK() {
    if (!m_pChild) OnContinue();
}

void CDlgPlayMenu::OnContinue() {
    if (g_bDiveInProgress) {
        EndDialog(IDOK);
        return;
    }
    NewGame(GAME_CAMPAIGN);
    // Looks for the first zero among 6 locations with 3 entries each: k = 7 is g_nBest[2][1] and
    // selects location 2. With no zero left the player chooses the location.
    for (int k = 0; k < 18; ++k)
        if (g_nBest[k / 3][k % 3] == 0) {
            g_nLocation = k / 3;
            EndDialog(IDOK);
            return;
        }
    new CDlgLocation(this, kLocationsFile);
}

void CDlgPlayMenu::OnChildClosed() {
    if (!m_pChild) return;
    const int result = m_pChild->GetResult();
    if (m_nPending == 0) {
        if (result == IDCANCEL || result == CDialogBitmap::kBackCommand) m_snapshot.Restore();
        // OK and Cancel close this menu with the same result, while Back only restores the state
        // and leaves the menu open.
        if (result == IDOK || result == IDCANCEL) {
            m_nPending = 0;
            m_snapshot = gameStateSnapshot::Take();
            delete m_pChild;
            m_pChild = nullptr;
            EndDialog(result);
            return;
        }
    }
    m_nPending = 0;
    m_snapshot = gameStateSnapshot::Take();
    delete m_pChild;
    m_pChild = nullptr;
}
