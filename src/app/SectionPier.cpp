#include "app/SectionPier.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/Placeholder.h"
#include "platform/Clock.h"

using namespace placeholder;

CSectionPier::CSectionPier() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kPier;
}

CSectionPier::~CSectionPier() = default;

void CSectionPier::RunFrame() {
    PaceFrame(m_dwLastTick);
    ++m_nFrames;
    DrawNotice(RGB(60, 90, 120), "The pier", "Weighing is not built yet", "");
    if (m_nFrames >= kFrames) g_nSectionState = SECTION_FINISHED;
}
