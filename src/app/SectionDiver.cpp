#include "app/SectionDiver.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/Placeholder.h"
#include "platform/window/Window.h"
#include "device/GameMusic.h"
#include "platform/Clock.h"
#include "platform/Crt.h"
#include "platform/Input.h"

using namespace placeholder;

CSectionDiver::CSectionDiver() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kDive;
    CGameMusic::SetDiverLookup(&SurfaceDiver);
    GlobalPtr<CGlobalInfo>::Get()->FadeToBlack();
    g_nSectionState = SECTION_DIVE;
    g_nViewMode = 1;
    g_bDiveInProgress = 1;
    crt::srand(crt::timeNow());
    g_bDiveInProgress = 1;
    platform::input::CapturePointer(true); // the dive steers by relative mouse motion
}

CSectionDiver::~CSectionDiver() {
    platform::input::CapturePointer(false);
    g_bDiveInProgress = 0;
    CGameMusic::SetDiverLookup(nullptr);
}

void CSectionDiver::RunFrame() {
    ++m_nFrames;
    PaceFrame(m_dwLastTick);
    DrawNotice(RGB(0, 24, 48), ResourceString(250 + static_cast<UINT>(g_nLocation)),
               "The dive itself is not built yet", "Press Escape to end the dive");
    if (KeyPressed() == VK_ESCAPE) {
        g_nSectionState = SECTION_FINISHED;
        g_nRequest = REQUEST_END_DIVE;
    }
}
