#include "app/GameState.h"

int32_t g_nMenuEntry = 0;
int32_t g_nSectionState = 0;
int32_t g_nRequest = 0;
int32_t g_bDiveInProgress = 0;
int32_t g_bPaused = 0;
int32_t g_bDiscardDive = 0;
int32_t g_nLocation = 0;
int32_t g_nGameType = 0;
int32_t g_nTargetSpecies[3] = {0, 0, 0};
int32_t g_nCatch[3] = {0, 0, 0};
int32_t g_nBlackouts = 0;
int32_t g_nViewMode = 0;
int32_t g_bDebugLoad = 0;

void ResetGameState() {
    g_nMenuEntry = g_nSectionState = g_nRequest = 0;
    g_bDiveInProgress = g_bPaused = g_bDiscardDive = 0;
    g_nLocation = g_nGameType = g_nBlackouts = g_nViewMode = g_bDebugLoad = 0;
    for (int i = 0; i < 3; ++i) g_nTargetSpecies[i] = g_nCatch[i] = 0;
}
