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

// g_nBest[6][3] is the `best` field of the current diver profile; it is declared with the
// profile code.

// Sets every game-state integer back to zero (tests).
void ResetGameState();
