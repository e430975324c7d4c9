// The pier: the dock with the diver, who breathes and then cheers while the camera closes in,
// the biggest fish of the dive hanging beside; and the weighing of the dive's landed catch
// into the records and the best results. CDisplayPier draws the panel with the fish's name and
// its weight counting up in pounds and kilograms.
#pragma once

#include "platform/GlobalPtr.h"
#include "platform/gfx/Gdi.h"
#include "platform/Math3DTypes.h"
#include "device/Surface.h"

#include <string>

class CFrame;
class CWaterPlane;

class CPier {
public:
    // Builds the scene and weighs the catch (once per pier visit).
    CPier();
    virtual ~CPier();
    CPier(const CPier&) = delete;
    CPier& operator=(const CPier&) = delete;

    // One step; nonzero when the scene is over.
    int Update();

    // The weight shown after nSteps of the count (whole pounds) and its kilograms.
    static int ShownPounds(int nWeight, int nSteps, int nWeighSteps);
    static int Kilograms(int nPounds);

    int32_t m_bDone = 0;
    int32_t m_nSteps = 0;
    int32_t m_nWeighSteps = 45;
    CFrame* m_pDockDiver = nullptr;
    int32_t m_nPhase = 1; // 1 breathing, 3 cheering
    CFrame* m_pDock = nullptr;
    CFrame* m_pFish = nullptr;
    CWaterPlane* m_pWater = nullptr;
    std::string m_strCatchName;
    int32_t m_nCatchWeight = 0;

    // The scene's values: the species shown, its hanging scale and place, the dock diver's
    // animation ranges and the length of the one playing.
    int32_t m_nShownSpecies = 0;
    float m_fFishScale = 0;
    D3DVECTOR m_vFishPosition;
    int m_nBreatheFirst = 0, m_nBreatheLast = 0, m_nWinFirst = 0, m_nWinLast = 0;
    float m_fLength = 0;

private:
    void Weigh();
};

class CDisplayPier {
public:
    CDisplayPier();
    virtual ~CDisplayPier() = default;
    CDisplayPier(const CDisplayPier&) = delete;
    CDisplayPier& operator=(const CDisplayPier&) = delete;

    void Draw(CSurface* pSurface, const CPier& pier);

    CSurface m_panel;
    CFont m_fonts[4];
};
