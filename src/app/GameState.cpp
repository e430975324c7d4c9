/*
 * Defines the shared game-state integers and copies them as one block to and from a plain struct.
 * A reset is a restore from a default-built struct, so the struct's initializers are what "zero"
 * means here.
 */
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

// Capture and restore must name the same integers: one added to the globals but left out of either
// function would keep its present value through a restore and a reset.
gameStateValues CaptureGameState() {
    gameStateValues v;
    v.nMenuEntry = g_nMenuEntry;
    v.nSectionState = g_nSectionState;
    v.nRequest = g_nRequest;
    v.bDiveInProgress = g_bDiveInProgress;
    v.bPaused = g_bPaused;
    v.bDiscardDive = g_bDiscardDive;
    v.nLocation = g_nLocation;
    v.nGameType = g_nGameType;
    // The two arrays have three entries each and are copied by value, so later play cannot change
    // the captured set.
    for (int i = 0; i < 3; ++i) {
        v.nTargetSpecies[i] = g_nTargetSpecies[i];
        v.nCatch[i] = g_nCatch[i];
    }
    v.nBlackouts = g_nBlackouts;
    v.nViewMode = g_nViewMode;
    v.bDebugLoad = g_bDebugLoad;
    return v;
}

void RestoreGameState(const gameStateValues& v) {
    g_nMenuEntry = v.nMenuEntry;
    g_nSectionState = v.nSectionState;
    g_nRequest = v.nRequest;
    g_bDiveInProgress = v.bDiveInProgress;
    g_bPaused = v.bPaused;
    g_bDiscardDive = v.bDiscardDive;
    g_nLocation = v.nLocation;
    g_nGameType = v.nGameType;
    for (int i = 0; i < 3; ++i) {
        g_nTargetSpecies[i] = v.nTargetSpecies[i];
        g_nCatch[i] = v.nCatch[i];
    }
    g_nBlackouts = v.nBlackouts;
    g_nViewMode = v.nViewMode;
    g_bDebugLoad = v.bDebugLoad;
}

void ResetGameState() { RestoreGameState(gameStateValues{}); }
