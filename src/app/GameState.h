// The game state: process-wide integers shared by the sections, the menus, the profiles and
// saved games, and play. All start at zero.
#pragma once

#include <cstdint>

extern int32_t g_nMenuEntry;     // screen the menu opens with: 0 intro, 2 after a dive/pier, 3 handbook, 6 collection
extern int32_t g_nSectionState;  // kind of the running section (1 dive, 2 pier, 3 menu); 0 = it has finished
extern int32_t g_nRequest;       // what follows a finished section: 4 collection, 5 catch landed / pier, 6 handbook, 7 end dive
extern int32_t g_bDiveInProgress;
extern int32_t g_bPaused;
extern int32_t g_bDiscardDive;
extern int32_t g_nLocation;      // 0..5
extern int32_t g_nGameType;      // 0 campaign, 1 single dive
extern int32_t g_nTargetSpecies[3];
extern int32_t g_nCatch[3];      // 0 nothing, < 0 landed and not weighed (minus the weight), > 0 weighed
extern int32_t g_nBlackouts;
extern int32_t g_nViewMode;
extern int32_t g_bDebugLoad;

// Values of g_nSectionState: the kind of the running section, or finished.
enum SectionState : int32_t {
    SECTION_FINISHED = 0,
    SECTION_DIVE = 1,
    SECTION_PIER = 2,
    SECTION_MENU = 3,
};

// Values of g_nRequest: what a finished dive or menu asks for next.
enum SectionRequest : int32_t {
    REQUEST_NONE = 0,
    REQUEST_COLLECTION = 4,
    REQUEST_CATCH_LANDED = 5, // from a dive; from the menu: go to the pier
    REQUEST_HANDBOOK = 6,
    REQUEST_END_DIVE = 7,
};

// Values of g_nMenuEntry: the screen the menu section opens with.
enum MenuEntry : int32_t {
    MENU_ENTRY_START = 0,       // start of the game (introduction video)
    MENU_ENTRY_AFTER_DIVE = 2,  // after a dive or the pier has ended
    MENU_ENTRY_HANDBOOK = 3,    // the handbook called from a dive
    MENU_ENTRY_COLLECTION = 6,  // the collection screen called from a dive
};

// Values of g_nGameType.
enum GameType : int32_t {
    GAME_CAMPAIGN = 0,
    GAME_SINGLE_DIVE = 1,
};

// g_nBest[6][3] is the `best` field of the current diver profile; it is declared with the
// profile code.

// Every game-state integer, held apart from the globals (to put them back as they were).
struct gameStateValues {
    int32_t nMenuEntry = 0, nSectionState = 0, nRequest = 0, bDiveInProgress = 0, bPaused = 0,
            bDiscardDive = 0;
    int32_t nLocation = 0, nGameType = 0, nTargetSpecies[3] = {}, nCatch[3] = {}, nBlackouts = 0,
            nViewMode = 0, bDebugLoad = 0;
};
gameStateValues CaptureGameState();
void RestoreGameState(const gameStateValues& values);

// Sets every game-state integer back to zero (tests).
void ResetGameState();
