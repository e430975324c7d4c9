/*
 * Two cue numbers drive the music: m_nCue, the one last chosen to play, and m_nNextCue, the one
 * waiting. SetMode plays a closing cue for the mode being left and queues one for the mode
 * entered, and Update starts the queued cue once CMusic has gone quiet. In a dive, DiveLogic runs
 * ahead of that step and either queues ambient music or cuts in at once with a fight cue.
 */
#include "device/GameMusic.h"

#include "app/GameState.h"
#include "device/Music.h"
#include "platform/Crt.h"

musicCue g_musicCues[14] = {
    {0, "intense 1.sgt", -1},     {1, "intense 2.sgt", -1},      {2, "Segment1.sgt", -1},
    {3, "low level 2.sgt", -1},   {4, "low level 3.sgt", -1},    {5, "win ending.sgt", -1},
    {6, "you win.sgt", -1},       {7, "ending.sgt", -1},         {8, "menu loop.sgt", -1},
    {9, "fight end fail.sgt", -1}, {10, "fight end win.sgt", -1}, {11, "silence.sgt", -1},
    {12, "fight end shark.sgt", -1}, {13, "collection1.sgt", -1},
};

namespace {
CGameMusic::DiverLookup g_diverLookup = nullptr;

// These are the cues ChooseAmbient can pick; one missing here would be taken for foreign music by
// state 0 of DiveLogic and replaced.
bool isAmbient(int cue) { return cue == 2 || cue == 3 || cue == 4 || cue == 11; }
} // namespace

void CGameMusic::SetDiverLookup(DiverLookup lookup) { g_diverLookup = lookup; }

CGameMusic::CGameMusic() {
    CMusic* music = GlobalPtr<CMusic>::Get();
    for (int id = 0; id < 14; ++id) {
        for (auto& row : g_musicCues) {
            if (row.nId != id) continue;
            row.nSegment = music->Load(row.pszFile);
            m_cues[id] = &row;
            break;
        }
    }
    GlobalPtr<CGameMusic>::Register(this);
}

CGameMusic::~CGameMusic() { GlobalPtr<CGameMusic>::Unregister(this); }

void CGameMusic::PlayCue(int cue, int fadeTime) {
    if (cue >= 0 && cue <= 13) {
        GlobalPtr<CMusic>::Get()->Play(m_cues[cue] ? m_cues[cue]->nSegment : -1, fadeTime);
    } else if (cue == CUE_STOP) {
        GlobalPtr<CMusic>::Get()->Stop();
    }
}

void CGameMusic::SetMode(int mode) {
    if (mode == m_nMode) return;
    switch (m_nMode) {
    case MODE_PIER: m_nCue = 5; break;
    case MODE_MENU:
        m_nCue = 7;
        m_bFreshAmbient = 1;
        break;
    case MODE_COLLECTION: m_nCue = CUE_STOP; break;
    case MODE_DIVE:
        if (mode == MODE_COLLECTION) m_nCue = CUE_STOP;
        break;
    default: break;
    }
    // In silence the closing cue is skipped. From pier to menu, cue 5 starts here and cue 8,
    // queued below, follows when it ends.
    if (GlobalPtr<CMusic>::Get()->IsPlaying()) PlayCue(m_nCue, 200);
    m_nMode = mode;
    switch (mode) {
    case MODE_PIER: m_nNextCue = 6; break;
    case MODE_MENU: m_nNextCue = 8; break;
    case MODE_COLLECTION: m_nNextCue = 13; break;
    default: m_nNextCue = CUE_NONE; break;
    }
}

void CGameMusic::ChooseAmbient() {
    int cue = 2 + g_nLocation % 3;
    // Location music and silence take turns: with g_nLocation 4, successive calls give 3, 11, 3,
    // 11. The fresh flag, set at the start and on leaving the menu, makes the first pick music.
    if (!m_bFreshAmbient && !m_bLastSilence) cue = 11;
    m_bLastSilence = cue == 11 ? 1 : 0;
    m_bFreshAmbient = 0;
    m_nNextCue = cue;
}

bool CGameMusic::DiveLogic() {
    IDiverMusicState* diver = g_diverLookup ? g_diverLookup() : nullptr;
    if (!diver) throw GlobalPtr<IDiverMusicState>::error{};
    CMusic* music = GlobalPtr<CMusic>::Get();
    const bool hasCatch = diver->MusicHasCatch();
    if (!(diver->MusicDepth() > 0) && !hasCatch) {
        m_nFight = 0;
        return false;
    }
    // State 0 waits for music to play, 1 waits for a catch, 2 is the fight, and 3 holds after its
    // outcome until the diver surfaces without a catch, which resets to 0.
    switch (m_nFight) {
    case 0:
        if ((!music->IsPlaying() || !isAmbient(m_nCue)) && m_nNextCue == CUE_NONE) ChooseAmbient();
        if (music->IsPlaying()) m_nFight = 1;
        break;
    case 1:
        if (hasCatch) {
            // A draw below half of kRandMax gives cue 0; from half up to just under kRandMax it
            // gives cue 1.
            m_nCue = 2 * m_random.Next() / crt::kRandMax;
            PlayCue(m_nCue, 0);
            m_nFight = 2;
        } else if (diver->MusicCatchLost()) {
            m_nCue = 9;
            PlayCue(m_nCue, 0);
        } else if (!music->IsPlaying() && m_nNextCue == CUE_NONE) {
            ChooseAmbient();
        }
        break;
    case 2: {
        int cue = -1;
        if (diver->MusicCatchLost())
            cue = 9;
        else if (diver->MusicCatchTaken())
            cue = 12;
        else if (diver->MusicCatchLanded())
            cue = 10;
        if (cue >= 0) {
            m_nCue = cue;
            PlayCue(m_nCue, 0);
            m_nFight = 3;
        }
        break;
    }
    default: break;
    }
    return true;
}

void CGameMusic::Update() {
    if (m_nMode == MODE_DIVE && !DiveLogic()) return;
    CMusic* music = GlobalPtr<CMusic>::Get();
    if (music->IsPlaying()) {
        // Emptying the queue once its cue is running lets DiveLogic choose again, since it only
        // picks ambient music while nothing waits.
        if (m_nNextCue == m_nCue) m_nNextCue = CUE_NONE;
        return;
    }
    if (m_nNextCue >= 0 && m_nNextCue <= 13 && m_nNextCue != m_nCue) {
        m_nCue = m_nNextCue;
        PlayCue(m_nCue, 200);
    }
}

void CGameMusic::Silence(int flag) {
    if (flag) {
        CMusic* music = GlobalPtr<CMusic>::Get();
        if (music->IsPlaying()) music->Stop();
        // Forgetting m_nCue as well matters: Update skips a queued cue equal to it, so the menu
        // loop could not start again after a silence.
        m_nCue = m_nNextCue = CUE_NONE;
    } else {
        m_nNextCue = 8;
    }
}
