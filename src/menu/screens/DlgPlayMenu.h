// The play menu: continue or start the campaign, a new campaign, a location, a saved game, a
// single dive, another diver, or back to the main menu. It ends with 1 when a dive is to start
// or go on, and with 2 for the main menu. A screen it opens that is left with "Back" or
// "Cancel" leaves the game state as it was before.
#pragma once

#include "app/GameState.h"
#include "files/saved/Profile.h"
#include "menu/DialogBitmap.h"

#include <cstdint>

// The whole game state and the current profile, to be put back as they were.
struct gameStateSnapshot {
    gameStateValues state;
    diverProfile profile;

    static gameStateSnapshot Take();
    void Restore() const;
};

class CDlgPlayMenu : public CDialogBitmap {
public:
    static constexpr int kTemplate = 118;
    static constexpr int kContinue = 1010;
    static constexpr int kSelectLocation = 1042;
    static constexpr int kNewCampaign = 1049;
    static constexpr int kLoadGame = 1040;
    static constexpr int kSingleDive = 1069;
    static constexpr int kSelectDiver = 1063;
    static constexpr const char* kLocationsFile = "menuData\\locations.txt";

    explicit CDlgPlayMenu(CWnd* pParent);
    ~CDlgPlayMenu() override;

    void OnChildClosed() override;
    // Enter with no button highlighted is "Continue/Start Campaign" (Escape: "Main Menu").
    void OnOK() override;

    int m_nPending = 0;
    gameStateSnapshot m_snapshot;

private:
    void OnContinue();
};
