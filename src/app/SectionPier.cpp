/*
 * Each frame is paced first, then the input is applied, the scene stepped, the 3-D picture
 * rendered and the panel drawn from the state that step left.
 */
#include "app/SectionPier.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "platform/Clock.h"
#include "play/InputDiving.h"
#include "play/Pier.h"
#include "scene/RenderEngine.h"

CSectionPier::CSectionPier() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kPier;
    m_pInput = new CInputPier();
    m_pPier = new CPier();
    m_pDisplay = new CDisplayPier();
}

CSectionPier::~CSectionPier() {
    delete m_pInput;
    delete m_pPier;
    delete m_pDisplay;
}

void CSectionPier::RunFrame() {
    PaceFrame(m_dwLastTick);
    ++m_nFrames;
    m_pInput->HandleInput();
    // The result is kept until the end, so the scene's last frame is still drawn.
    const int done = m_pPier->Update();
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    engine->PrepareModels();
    engine->Render();
    m_pDisplay->Draw(GlobalPtr<CGlobalInfo>::Get()->GetPrimary(), *m_pPier);
    if (done) g_nSectionState = SECTION_FINISHED;
}
