#include "app/SectionDiver.h"

#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "device/DirectInput.h"
#include "device/GameMusic.h"
#include "files/saved/GameRecords.h"
#include "platform/Clock.h"
#include "platform/Crt.h"
#include "platform/window/Window.h"
#include "play/DisplayDiver.h"
#include "play/DiveLink.h"
#include "play/DiveWorld.h"
#include "play/InputDiving.h"
#include "play/Pictures.h"
#include "world/LevelDiver.h"

#include <string>

namespace {

CSurface* Primary() { return GlobalPtr<CGlobalInfo>::Get()->GetPrimary(); }

// What the music hears before the level has made its diver: a diver at the surface.
struct SurfaceMusicState : IDiverMusicState {
    float MusicDepth() const override { return 0.0f; }
    bool MusicHasCatch() const override { return false; }
    bool MusicCatchLost() const override { return false; }
    bool MusicCatchTaken() const override { return false; }
    bool MusicCatchLanded() const override { return false; }
};

// The music reads the level's diver when it tells the music what it needs.
IDiverMusicState* MusicDiver() {
    static SurfaceMusicState surface;
    if (GlobalPtr<ILevelDiver>::Exists())
        if (auto* state = dynamic_cast<IDiverMusicState*>(GlobalPtr<ILevelDiver>::Get())) return state;
    return &surface;
}

// The clock seeds each dive. While the input is recorded or played back (/record, /play) the
// seed is fixed instead, one for each start of the dive, so the recorded actions meet the same
// fish when they are played back at another time.
uint32_t DiveSeed() {
    constexpr uint32_t kDemoSeed = 20061;
    if (GlobalPtr<CDirectInput>::Exists() && GlobalPtr<CDirectInput>::Get()->GetDemoMode() != 0)
        return kDemoSeed + static_cast<uint32_t>(g_nBlackouts);
    return crt::timeNow();
}

} // namespace

CSectionDiver::CSectionDiver() {
    m_dwLastTick = platform::GetTickCount();
    m_nFrames = 0;
    m_nKind = kDive;
    InstallDiveWorld();
    CGameMusic::SetDiverLookup(&MusicDiver); // after the diver's own hooks: it knows the surface
    GlobalPtr<CGlobalInfo>::Get()->FadeToBlack();
    g_nSectionState = SECTION_DIVE;
    g_nViewMode = 1;
    g_bPaused = 0; // a dive left while paused (through the handbook) does not pause the next one
    m_pDisplay = new CDisplayDiver();
    m_pInput = new CInputDiving();
    DiveLevelFactory factory = DiveLevelFactorySlot();
    m_pLevel = factory ? factory() : new CDiveLevel();
    StartDive();
}

CSectionDiver::~CSectionDiver() {
    g_bDiveInProgress = 0;
    delete m_pDisplay;
    delete m_pInput;
    delete m_pLevel;
    CGameMusic::SetDiverLookup(nullptr);
}

void CSectionDiver::StartDive() {
    g_bDiveInProgress = 1;
    crt::srand(DiveSeed());
    const std::string name = play::LoadString(202 + static_cast<unsigned>(g_nLocation));
    m_pDisplay->Start(Primary());
    m_pLevel->Load(name);
    g_bDiveInProgress = 1;
}

void CSectionDiver::Resume() { m_pDisplay->Resume(); }

void CSectionDiver::RunFrame() {
    m_pInput->HandleInput();
    if (!g_bPaused) m_pLevel->Update();
    ++m_nFrames;
    PaceFrame(m_dwLastTick);
    m_pDisplay->Draw(Primary());
    if (g_bPaused) return;

    IDiveDiver* diver = DiveDiver();
    if (diver->IsBlackedOut()) {
        m_pDisplay->StartBlackoutNotice();
        if (!m_pDisplay->IsNoticeFinished()) return;
        if (++g_nBlackouts >= 3) {
            g_nSectionState = SECTION_FINISHED;
            g_nRequest = REQUEST_END_DIVE;
            return;
        }
        StartDive();
        m_nFrames = 0;
    } else if (diver->IsCatchLanded()) {
        OnCatchLanded();
    }
}

// A landed fish of a species that is none of the three targets has no slot: it is weighed
// nowhere, and the dive ends all the same.
void CSectionDiver::OnCatchLanded() {
    std::string species;
    float weight = 0;
    if (DiveDiver()->GetLandedCatch(species, weight)) {
        const int32_t id = FindSpecies(species);
        for (int i = 0; i < 3; ++i)
            if (id != 0 && g_nTargetSpecies[i] == id) {
                g_nCatch[i] = -static_cast<int32_t>(weight);
                break;
            }
    }
    g_nSectionState = SECTION_FINISHED;
    g_nRequest = REQUEST_CATCH_LANDED;
}
