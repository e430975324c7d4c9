/*
 * Turns the frame's action bits into effects on the dive, in a fixed order of precedence: pausing
 * first, then the screenshot and the handbook, then what a pause or a blackout blocks. Leaving
 * works through shared globals: a branch sets g_nSectionState to finished and g_nRequest to the
 * reason. HandleInput hands the same bits on to HandleCamera unless the view mode is 2. The pier's
 * version keeps the bindings made by the base constructor but reads only the quit action.
 */
#include "play/InputDiving.h"

#include "app/GameState.h"
#include "device/ActionTable.h"
#include "device/DirectInput.h"
#include "device/ScreenShot.h"
#include "files/saved/Profile.h"
#include "platform/fs/Files.h"
#include "play/DiveLink.h"
#include "scene/RenderEngine.h"
#include "world/Level.h"

#include <cstdio>
#include <string>

namespace {

// bit must be 0 to 63, because a longer shift of a 64-bit value is undefined.
bool Has(uint64_t actions, int bit) { return (actions >> bit) & 1; }

// +1 when only the first bit is set, -1 when only the second, else 0.
int Pair(uint64_t actions, int plus, int minus) {
    const bool a = Has(actions, plus), b = Has(actions, minus);
    return a == b ? 0 : (a ? 1 : -1);
}

CCamera* Camera() { return GlobalPtr<CCamera>::Get(); }

} // namespace

CInputDiving::CInputDiving() {
    CDirectInput* input = GlobalPtr<CDirectInput>::Get();
    input->ClearBindings();
    for (int i = 0; i < g_nActionCount; ++i)
        input->SetBinding(g_actionTable[i].key, g_actionTable[i].action, g_actionTable[i].mode);
    input->SetBinding(kScreenShotKey, ACTION_SCREENSHOT, 1);
}

std::string CInputDiving::ScreenShotName(int nFrame) {
    // Both names must be free: from 7, with only a PNG numbered 7 on disk, the loop goes on to 8.
    // The name is not reserved, so the caller should write it at once.
    for (int n = nFrame;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "MFN Screen Shot %d.bmp", n);
        const std::string bmp = name;
        const std::string png = bmp.substr(0, bmp.size() - 4) + ".png";
        if (!platform::fs::Exists(bmp) && !platform::fs::Exists(png)) return bmp;
    }
}

bool CInputDiving::TakeScreenShot(int nFrame) {
    const std::string bmp = ScreenShotName(nFrame);
    const std::string png = bmp.substr(0, bmp.size() - 4) + ".png";
    std::string error;
    // Both writes are tried even when the first fails, so one file may exist although the result
    // is false.
    const bool bmpOk = WriteScreenShot(bmp);
    const bool pngOk = WriteFrontBufferPng(platform::fs::HostPath(png), error);
    if (!bmpOk || !pngOk) std::fprintf(stderr, "Marrowfin: the screenshot %s could not be written\n", bmp.c_str());
    return bmpOk && pngOk;
}

void CInputDiving::HandleInput() {
    const uint64_t actions = GlobalPtr<CDirectInput>::Get()->GetActions();
    // Counted before the pause check, so the number that screenshot names start from also grows
    // during a pause.
    ++m_nFrameCount;

    if (Has(actions, ACTION_PAUSE)) {
        g_bPaused = !g_bPaused;
        return;
    }
    if (Has(actions, ACTION_SCREENSHOT)) TakeScreenShot(m_nFrameCount);
    if (Has(actions, ACTION_HANDBOOK)) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_HANDBOOK;
        return;
    }
    // The handbook and screenshots work during a pause because they are handled above; quitting
    // does not.
    if (g_bPaused) return;
    if (Has(actions, ACTION_QUIT)) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_END_DIVE;
        return;
    }
    IDiveDiver* diver = DiveDiver();
    // A blacked-out diver can still quit, but ignores everything below.
    if (diver->IsBlackedOut()) return;
    if (Has(actions, ACTION_COLLECTION)) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_COLLECTION;
    }
    if (Has(actions, ACTION_DEBUG_LOAD)) {
        g_bDebugLoad = 1;
        DiveLevel()->PlaySound(CLevel::SOUND_GULL_1, 0);
    }
    if (Has(actions, ACTION_TOGGLE_VIEW)) DiveLevel()->ToggleView();
    if (Has(actions, ACTION_LAND_ONE)) {
        for (int i = 0; i < 3; ++i)
            if (g_nCatch[i] == 0 && g_nBest[g_nLocation][i] == 0) {
                // Takes the first slot with no catch now and no best result at this location.
                // CPier::Weigh later flips the sign, so -200 counts as 200 pounds. With no such
                // slot the section still ends.
                g_nCatch[i] = -200;
                break;
            }
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_CATCH_LANDED;
        return;
    }
    if (Has(actions, ACTION_LAND_ALL)) {
        for (int i = 0; i < 3; ++i) {
            if (g_nCatch[i] == 0) g_nCatch[i] = -200;
            // Outside the campaign the loop stops after slot 0, so just that slot can be filled.
            if (g_nGameType != GAME_CAMPAIGN) break;
        }
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_CATCH_LANDED;
        return;
    }
    if (Has(actions, ACTION_SURFACE_DIVE)) {
        g_nRequest = 1;
        diver->SurfaceDive();
    }
    if (Has(actions, ACTION_RELOAD)) diver->LoadSpear();
    if (Has(actions, ACTION_HALF_OXYGEN)) diver->SetOxygen(diver->GetOxygen() * 0.5f);
    if (int d = Pair(actions, ACTION_FORWARD, ACTION_BACKWARD)) diver->Thrust(d * 0.02);
    if (int d = Pair(actions, ACTION_TURN_LEFT, ACTION_TURN_RIGHT)) diver->Turn(-d * 0.06);
    if (int d = Pair(actions, ACTION_PITCH_UP, ACTION_PITCH_DOWN)) diver->Pitch(d * 0.02);
    for (int i = 0; i < 3; ++i)
        if (Has(actions, ACTION_CROAKING + i)) diver->Lure(i);
    // In view mode 2 fire shoots directly and the camera keys do nothing.
    if (g_nViewMode != 2)
        HandleCamera(actions);
    else if (Has(actions, ACTION_FIRE))
        diver->Fire();
}

void CInputDiving::HandleCamera(uint64_t actions) {
    if (int d = Pair(actions, ACTION_ZOOM_IN, ACTION_ZOOM_OUT)) Camera()->MoveToward(d * 0.1f);
    if (int d = Pair(actions, ACTION_CAMERA_LEFT, ACTION_CAMERA_RIGHT)) Camera()->Orbit(d * 3.0f);
    if (Has(actions, ACTION_FIRE)) {
        // While the flag is set, fire outside view mode 2 changes the view instead of shooting.
        if (m_bFireTogglesView)
            DiveLevel()->ToggleView();
        else
            DiveDiver()->Fire();
    }
}

void CInputPier::HandleInput() {
    const uint64_t actions = GlobalPtr<CDirectInput>::Get()->GetActions();
    if (Has(actions, ACTION_QUIT)) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_END_DIVE;
    }
}
