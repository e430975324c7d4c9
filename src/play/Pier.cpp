/*
 * Builds the pier scene, weighs the catch and then plays the scene one step at a time. The
 * constructor does the weighing itself, since the result decides which fish hangs beside the
 * diver. Update advances the camera, the step count and the diver's animation, and moves from
 * breathing to cheering to done. CDisplayPier::Draw only reads the CPier: it derives the counting
 * weight from the step count, so it keeps no state of its own about the count.
 */
#include "play/Pier.h"

#include "app/GameState.h"
#include "files/FileParser.h"
#include "files/saved/GameRecords.h"
#include "files/saved/Profile.h"
#include "platform/Text.h"
#include "play/Pictures.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "scene/Terrain.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

CRenderEngine* Engine() { return GlobalPtr<CRenderEngine>::Get(); }

// The water plane's names: the value lines of the level script's "Terrain" section.
std::vector<std::string> TerrainSection(const std::string& scriptName) {
    CFileParser parser(scriptName);
    std::vector<std::string> values;
    // An empty section name or value ends the reading. The first Terrain section is taken whole
    // and later ones are not looked at.
    for (std::string section = parser.ReadSection(); !section.empty(); section = parser.ReadSection()) {
        if (!platform::EqualsNoCase(section, "Terrain")) continue;
        for (std::string v = parser.ReadValue(); !v.empty(); v = parser.ReadValue()) values.push_back(v);
        break;
    }
    return values;
}

// The lowest and highest index of the frame names (lower-cased) holding word; 0, 0 if none.
void FrameRange(const std::vector<std::string>& names, const char* word, int& first, int& last) {
    first = last = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        std::string n = names[i];
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (n.find(word) == std::string::npos) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) first = last = 0;
}

} // namespace

CPier::CPier() {
    char script[300];
    std::snprintf(script, sizeof script, "%s.script", play::LoadString(202 + static_cast<unsigned>(g_nLocation)).c_str());
    std::vector<std::string> water = TerrainSection(script);
    // With fewer than three values m_pWater stays null and the pier goes on without water.
    if (water.size() >= 3)
        m_pWater = new CWaterPlane(water);
    else
        std::fprintf(stderr, "Marrowfin: %s has no water in its Terrain section\n", script);

    CRenderEngine* engine = Engine();
    m_pDock = engine->CreateModelFrame("dock");
    engine->SetFogRange(60.0f, 120.0f);
    CCamera* camera = GlobalPtr<CCamera>::Get();
    camera->AttachTo(engine->GetSceneRoot());
    camera->SetPosition(0, 8.0f, -13.6f);
    camera->SetTarget(0, 8.0f, 0);
    camera->LookAlong(0, 0, 1);
    if (m_pDock) m_pDock->SetPosition(0, 10.0f, 20.0f);

    const bool female = g_profile.bFemale != 0;
    m_pDockDiver = engine->CreateModelFrame(female ? "f_lngdock0" : "m_lngdock0");
    if (m_pDockDiver) {
        m_pDockDiver->SetPosition(3.75f, female ? 1.3f : 1.75f, 26.0f);
        m_pDockDiver->SetModelScale(2.0f);
        CModel* model = m_pDockDiver->GetModel();
        FrameRange(model->GetFrameNames(), "breathe", m_nBreatheFirst, m_nBreatheLast);
        FrameRange(model->GetFrameNames(), "win", m_nWinFirst, m_nWinLast);
        model->SetAnimationRange(m_nBreatheFirst, m_nBreatheLast);
    }
    m_fLength = static_cast<float>(m_nBreatheLast - m_nBreatheFirst);
    m_nPhase = 1;

    // Must come before the hang lookup below, which uses the m_nShownSpecies chosen here.
    Weigh();

    const hangInfo hang = GetHangInfo(m_nShownSpecies);
    m_fFishScale = hang.fScale;
    m_vFishPosition = hang.vPosition;
    if (!hang.strModel.empty()) m_pFish = engine->CreateModelFrame(hang.strModel);
    if (m_pFish) {
        m_pFish->SetPosition(m_vFishPosition);
        m_pFish->SetModelScale(m_fFishScale);
    }
    GlobalPtr<CPier>::Register(this);
}

CPier::~CPier() {
    GlobalPtr<CPier>::Unregister(this);
    delete m_pFish;
    delete m_pDockDiver;
    delete m_pWater;
    delete m_pDock;
}

// Turns each catch into a positive weight, submits it to the records and picks the heaviest for
// display. It writes the positive values back to g_nCatch, and a second call would submit the same
// fish again.
void CPier::Weigh() {
    const bool campaign = g_nGameType == GAME_CAMPAIGN;
    int chosen = 0;
    for (int i = 0; i < 3; ++i) {
        int32_t& c = g_nCatch[i];
        // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX instead of
        // overflowing.
        c = c == INT32_MIN ? INT32_MAX : (c < 0 ? -c : c);
        recordEntry entry;
        if (c != 0) {
            entry = MakeRecord(g_nTargetSpecies[i], c);
            // Capped for the same reason: 200 pounds become 2000 tenths, while a weight above a
            // tenth of INT32_MAX is stored as INT32_MAX.
            entry.nWeight = c > INT32_MAX / 10 ? INT32_MAX : c * 10; // tenths of a pound
            CGameRecords* records = GlobalPtr<CGameRecords>::Get();
            records->Submit(entry, 0);
            records->Submit(entry, campaign ? 1 : 2);
        }
        if (campaign) g_nBest[g_nLocation][i] = std::max(g_nBest[g_nLocation][i], c);
        // Slot chosen has already been made positive, as it is never after i. A tie goes to the
        // later slot: 12, 30, 30 shows the third. Slot 0 is compared with itself and so passes,
        // which sets the name and weight even for an empty catch, while the species stays as it
        // was.
        if (c >= g_nCatch[chosen]) {
            chosen = i;
            if (c != 0) m_nShownSpecies = g_nTargetSpecies[i];
            m_strCatchName = entry.strSpecies;
            m_nCatchWeight = c;
        }
    }
}

int CPier::Update() {
    if (m_pFish) {
        m_pFish->SetPosition(m_vFishPosition);
        m_pFish->SetModelScale(m_fFishScale);
        // Stores the scale and position again at each step, so changes made to these public
        // members are kept for the species.
        SetHangInfo(m_nShownSpecies, m_fFishScale, m_vFishPosition.x, m_vFishPosition.y, m_vFishPosition.z);
    }
    GlobalPtr<CCamera>::Get()->MoveToward(0.13333334f);
    ++m_nSteps;
    float t = 0;
    CModel* model = m_pDockDiver ? m_pDockDiver->GetModel() : nullptr;
    if (model) {
        t = model->GetAnimationTime();
        model->SetAnimationTime(t + 1.0f);
    }
    // Both the weight count and the current animation must have run out. t is the time before this
    // step's advance: with a length of 20, a t of 18 still waits and 19 goes on. Without a diver t
    // and the length are 0, so the count alone delays: with 45 steps, phase 3 comes at step 46 and
    // the end at step 47.
    if (m_nSteps <= m_nWeighSteps || m_fLength >= t + 1.5f) return m_bDone;
    if (m_nPhase == 1) {
        m_nPhase = 3;
        m_fLength = static_cast<float>(m_nWinLast - m_nWinFirst);
        if (model) {
            model->SetAnimationRange(m_nWinFirst, m_nWinLast);
            model->SetAnimationTime(0);
        }
    } else {
        m_bDone = 1;
    }
    return m_bDone;
}

int CPier::ShownPounds(int nWeight, int nSteps, int nWeighSteps) {
    if (nSteps > nWeighSteps || nWeighSteps <= 0) return nWeight;
    // Multiplies in 64 bits, since a large weight times the steps could overflow 32. 200 pounds at
    // step 9 of 45 show as 40.
    return static_cast<int>(static_cast<int64_t>(nWeight) * nSteps / nWeighSteps);
}

// Cuts off the fraction: 200 pounds give 90, not 91.
int CPier::Kilograms(int nPounds) { return static_cast<int>(nPounds * 0.45454545); }

CDisplayPier::CDisplayPier() {
    play::LoadPicture(m_panel, 147, 640, 98);
    for (int i = 0; i < 4; ++i) play::LoadInfoFont(m_fonts[i], i + 1);
    // The scene gets the top 382 rows, leaving the lower 98 of 480 to the panel.
    Engine()->SetViewportRect(RECT{0, 0, 640, 382});
}

void CDisplayPier::Draw(CSurface* pSurface, const CPier& pier) {
    pSurface->BltFast(&m_panel, m_panel.GetRect(), 0, 480 - 98);
    const int w = CPier::ShownPounds(pier.m_nCatchWeight, pier.m_nSteps, pier.m_nWeighSteps);
    const int k = CPier::Kilograms(w);

    CDC* dc = pSurface->GetDC();
    dc->SetBkMode(TRANSPARENT);
    CFont* old = dc->SelectObject(&m_fonts[1]);
    RECT rc{157, 18 + 382, 522, 50 + 382};
    char pounds[16], kilos[16];
    std::snprintf(pounds, sizeof pounds, "%d", w);
    std::snprintf(kilos, sizeof kilos, " %d", k);
    const struct {
        const char* text;
        UINT align;
    } parts[] = {{" KG", DT_BOTTOM}, {kilos, DT_VCENTER}, {" LBS/", DT_BOTTOM}, {pounds, DT_VCENTER}};
    // Works from right to left: each part is drawn against the right edge, which then moves in by
    // the part's measured width. The result reads like "200 LBS/ 90 KG", and the name gets the
    // space left over. Measuring uses a copy because DT_CALCRECT changes the rectangle it is
    // given.
    for (const auto& p : parts) {
        RECT measure = rc;
        dc->DrawText(p.text, &measure, DT_CALCRECT | DT_SINGLELINE);
        RECT draw = rc;
        dc->DrawText(p.text, &draw, DT_RIGHT | DT_SINGLELINE | p.align);
        rc.right -= measure.right - measure.left;
    }
    dc->SelectObject(&m_fonts[0]);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(pier.m_strCatchName, &rc, DT_VCENTER | DT_SINGLELINE);
    // The old font goes back before the DC is released, so that m_fonts[0] does not stay selected
    // in it.
    dc->SelectObject(old);
    pSurface->ReleaseDC();
}
