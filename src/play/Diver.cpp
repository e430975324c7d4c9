/*
 * Turns steering calls into a swimming, breathing, spear-shooting diver, one Update at a time.
 * ReadScript must run first, with a model loaded: it fills the animation entries, the spear and
 * the snorkel vertices that the steps rely on. Input calls such as Thrust, Pitch and Fire change
 * speed, angles, spear and animation state, and the next Update animates, moves, then measures
 * depth and spends or refills oxygen. The spear passes from loaded to flying to stuck through two
 * flags, and Update settles the fate of the speared fish. Music and level code reach the diver
 * through the hooks at the end.
 */
#include "play/Diver.h"

#include "app/GameState.h"
#include "files/FileParser.h"
#include "files/saved/Profile.h"
#include "platform/Text.h"
#include "scene/Frame.h"
#include "scene/Math3D.h"
#include "scene/Model.h"
#include "scene/RenderEngine.h"
#include "world/FishAI.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// One pointer shared by the whole class. Release sets it and the next Update clears it, so a
// released fish can still be read between two steps.
CGameFish* CDiver::s_pReleasedFish = nullptr;

namespace {

struct stateKey {
    int state;
    const char* key;
};
// These keys are matched without regard to case. WEAPON sits in the same table, but ReadScriptLine
// sends it to ReadWeapon instead of filling an animation entry.
const stateKey kStateKeys[] = {
    {CDiver::STATE_MAPPING, "MAPPING"}, {CDiver::STATE_SWIMMING, "SWIMMING"},
    {CDiver::STATE_SWIMMING_TO_IDLE, "SWIMMING_TO_IDLE"}, {CDiver::STATE_IDLE, "IDLE"},
    {CDiver::STATE_LOAD, "LOAD"}, {CDiver::STATE_BLACKOUT, "SWBLACKOUT"}, {CDiver::STATE_WEAPON, "WEAPON"},
};

// The behaviour types the lures raise, and the level sound each plays.
const char* const kLureNames[3] = {"croaking", "strumming", "flashing"};
const int kLureSounds[3] = {CLevel::SOUND_CROAK, CLevel::SOUND_STRUM, CLevel::SOUND_FLASHER};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Widens a box that must already hold a point. Callers seed lo and hi with the first point;
// starting from zeros would pull the origin into the box.
void Grow(D3DVECTOR& lo, D3DVECTOR& hi, const D3DVECTOR& p) {
    lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
}

} // namespace

// Registered under both types so that either lookup finds this object; the destructor takes both
// registrations back in reverse order.
CDiver::CDiver() {
    m_bModelShown = 1;
    m_bFlag = 0;
    s_pReleasedFish = nullptr;
    GlobalPtr<CDiver>::Register(this);
    GlobalPtr<ILevelDiver>::Register(this);
}

CDiver::~CDiver() {
    delete m_pSpearFrame;
    m_pSpearFrame = nullptr;
    s_pReleasedFish = nullptr;
    GlobalPtr<ILevelDiver>::Unregister(this);
    GlobalPtr<CDiver>::Unregister(this);
}

// The pointer is set to null after the delete because the destructor deletes it again, which is
// harmless only on null.
void CDiver::Unload() {
    delete m_pSpearFrame;
    m_pSpearFrame = nullptr;
    CAnimatingFish::Unload();
}

void CDiver::SetCruiseSpeed(float) { m_dSpeed = 0; }

// The two values scale how long a breath lasts and are divisors in Update, so the factor must not
// be zero. A factor of 2 gives 60 and 120, which halves the oxygen used per step.
void CDiver::SetDifficulty(float factor) {
    m_fBreathExertion = 30.0f * factor;
    m_fBreathRest = 60.0f * factor;
}

void CDiver::PlaySound(int id) {
    m_nLastSound = id;
    ++m_nSounds;
    GlobalPtr<CLevel>::Get()->PlaySound(id, 0);
}

// ---------------------------------------------------------------------------------------------
// The diver script

void CDiver::ReadScript(CFileParser& parser) {
    if (!GetModel()) {
        std::fprintf(stderr, "Marrowfin: the diver has no model; its script is not read\n");
        return;
    }
    // An empty line ends the script, so entries after a blank one are not read.
    for (std::string line = parser.ReadLine(); !line.empty(); line = parser.ReadLine()) ReadScriptLine(line);

    // Hung on the diver only after all lines are read, because the weapon line may stand anywhere
    // in the script.
    if (m_pSpearFrame) m_pSpearFrame->SetParent(m_pFrame, true);
    FindSnorkel();
    CModel* model = GetModel();
    model->SetOffset(0, 0, 0);
    // Set directly, not through SetState, which would chain from a running animation that does not
    // exist yet. m_anim becomes a copy of the idle entry, and playing it leaves the entry itself
    // unchanged.
    m_nState = STATE_IDLE;
    SetPosition(m_vPosition.x, m_vPosition.y, m_vPosition.z);
    m_anim = m_anims[STATE_IDLE].anim;
    model->SetAnimationRange(m_anims[STATE_IDLE].first, m_anims[STATE_IDLE].last);
}

// Splits a line such as SWIMMING, "swim", 4 into the key SWIMMING, the lower-case name swim and
// the remainder 4. Lines without a comma or with an unknown key are passed over silently; a known
// key without a quoted name is reported.
void CDiver::ReadScriptLine(const std::string& line) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) return;
    const std::string key = Trim(line.substr(0, comma));
    int state = -1;
    for (const stateKey& k : kStateKeys)
        if (platform::EqualsNoCase(key, k.key)) state = k.state;
    if (state < 0) return;

    const std::string rest = Trim(line.substr(comma + 1));
    const size_t q1 = rest.find('"');
    const size_t q2 = q1 == std::string::npos ? q1 : rest.find('"', q1 + 1);
    if (q2 == std::string::npos) {
        std::fprintf(stderr, "Marrowfin: a diver script line without a quoted name is skipped: %s\n", line.c_str());
        return;
    }
    const std::string text = platform::ToLowerAscii(rest.substr(q1 + 1, q2 - q1 - 1));
    // Skips the closing quote and the comma after it. The size test matters when the line ends at
    // the quote, since substr throws if it starts beyond the end.
    const std::string after = q2 + 2 <= rest.size() ? rest.substr(q2 + 2) : std::string();
    if (state == STATE_WEAPON)
        ReadWeapon(text, after);
    else
        ReadAnimation(state, text, after);
}

// All six numbers must be present, though the first three are not used. The old spear is deleted
// only once the new model has loaded, so a bad line leaves an earlier spear in place.
void CDiver::ReadWeapon(const std::string& model, const std::string& rest) {
    float unused0 = 0, x = 0, y = 0, z = 0;
    int unused1 = 0, unused2 = 0;
    if (std::sscanf(rest.c_str(), "%f, %d, %d, %f, %f, %f", &unused0, &unused1, &unused2, &x, &y, &z) != 6) {
        std::fprintf(stderr, "Marrowfin: the diver's weapon line does not read: %s\n", rest.c_str());
        return;
    }
    CFrame* frame = GlobalPtr<CRenderEngine>::Get()->CreateModelFrame(model);
    if (!frame) {
        std::fprintf(stderr, "Marrowfin: the spear model \"%s\" cannot be loaded; the gun stays empty\n", model.c_str());
        return;
    }
    delete m_pSpearFrame;
    m_pSpearFrame = frame;
    m_pSpearFrame->SetPosition(x, y, z);
    // Kept for RecallSpear, which puts the spear back here, and also handed out as the eye point.
    m_vSpearRest = {x, y, z};
    m_pSpearFrame->SetVisible(false);
    m_bSpearLoaded = 1;
    m_bSpearStuck = 0;
}

// Finds the last frame whose name contains the text, then walks back while the neighbours contain
// it too. With frames idle1, swim1, swim2, swim3, turn1 and the text swim, the range is 1 to 3. An
// earlier, separate group of matching names is ignored.
void CDiver::ReadAnimation(int state, const std::string& prefix, const std::string& rest) {
    CModel* model = GetModel();
    const std::vector<std::string>& names = model->GetFrameNames();
    auto has = [&](size_t i) { return platform::ToLowerAscii(names[i]).find(prefix) != std::string::npos; };
    size_t last = names.size();
    for (size_t i = names.size(); i-- > 0;)
        if (has(i)) {
            last = i;
            break;
        }
    if (last == names.size()) {
        std::fprintf(stderr, "Marrowfin: no diver animation frame is named like \"%s\"\n", prefix.c_str());
        return;
    }
    size_t first = last;
    while (first > 0 && has(first - 1)) --first;

    animEntry& e = m_anims[state];
    e.first = static_cast<int32_t>(first);
    e.last = static_cast<int32_t>(last);
    // A larger script number plays slower: 4 gives 1 / 5 = 0.2 per step. A missing number reads as
    // 0 and gives 1.
    e.anim.rate = static_cast<float>(1.0 / (std::atof(rest.c_str()) + 1.0));
    e.anim.time = 0.01f;

    // The box of the frames the state plays (up to its last frame; a one-frame state, that frame).
    D3DVECTOR lo{}, hi{};
    bool any = false;
    std::vector<D3DVECTOR> vertices;
    const size_t end = last > first ? last : first + 1;
    for (size_t f = first; f < end; ++f) {
        vertices.clear();
        model->GetFrameVertices(static_cast<int>(f), 0, model->GetVertexCount(), vertices);
        for (const D3DVECTOR& v : vertices) {
            if (!any) lo = hi = v;
            any = true;
            Grow(lo, hi, v);
        }
    }
    // Lowest corner first, then highest; Move relies on this order when it picks indexes 0 to 2 or
    // 3 to 5.
    const float box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    std::copy(box, box + 6, e.anim.box);
}

// Stores vertex numbers, not heights, because the pose and the frame change; VertexWorldY looks up
// the current height each time. Candidates are the corners of faces using the last texture whose
// name contains "snork". A model without vertices leaves both numbers unchanged.
void CDiver::FindSnorkel() {
    CModel* model = GetModel();
    std::vector<D3DVECTOR> vertices;
    model->GetVertices(0, model->GetVertexCount(), vertices);
    if (vertices.empty()) return;

    const std::vector<std::string>& textures = model->GetTextureNames();
    int snorkel = -1;
    for (size_t i = textures.size(); i-- > 0;)
        if (platform::ToLowerAscii(textures[i]).find("snork") != std::string::npos) {
            snorkel = static_cast<int>(i);
            break;
        }
    std::vector<int> candidates;
    if (snorkel >= 0) {
        std::vector<CModel::modelFace> faces;
        model->GetModelFaces(0, model->GetFaceCount(), faces);
        for (const CModel::modelFace& f : faces)
            if (f.texture == snorkel) candidates.insert(candidates.end(), f.vertex, f.vertex + 3);
    }
    if (candidates.empty()) {
        // No snorkel: the top and the bottom of the whole model.
        std::fprintf(stderr, "Marrowfin: the diver model has no snorkel; depth is taken at the top of the head\n");
        for (int i = 0; i < static_cast<int>(vertices.size()); ++i) candidates.push_back(i);
    }
    int top = candidates.front(), bottom = candidates.front();
    for (int v : candidates) {
        if (v < 0 || v >= static_cast<int>(vertices.size())) continue;
        if (vertices[static_cast<size_t>(v)].y > vertices[static_cast<size_t>(top)].y) top = v;
        if (vertices[static_cast<size_t>(v)].y < vertices[static_cast<size_t>(bottom)].y) bottom = v;
    }
    m_nSnorkelTop = top;
    m_nSnorkelBottom = bottom;
}

// ---------------------------------------------------------------------------------------------
// Stepping

float CDiver::VertexWorldY(int vertex) {
    CModel* model = GetModel();
    // Without a model or a vertex to read, the height falls back to the diver's own position, so
    // depth still has a value.
    if (!model) return m_vPosition.y;
    model->Prepare();
    std::vector<D3DVECTOR> v;
    model->GetVertices(vertex, 1, v);
    if (v.empty()) return m_pFrame->GetWorldPosition().y;
    return TransformPoint(v[0], m_pFrame->GetWorldMatrix()).y;
}

void CDiver::ApplyViewMode() {
    if (!m_pFrame) return;
    const bool show = g_nViewMode == 1;
    if (show != (m_bModelShown != 0)) {
        m_pFrame->SetVisible(show);
        m_bModelShown = show ? 1 : 0;
    }
}

// The order matters: Animate sets the pose, Move places the frame, and only then is depth read
// from the snorkel. Move itself therefore works with the depth of the step before.
void CDiver::Update() {
    s_pReleasedFish = nullptr;
    if (!m_pFrame) return;
    ApplyViewMode();
    Animate();
    Move();
    // The water surface is at y = 0, so a snorkel top at y = -2 gives a depth of 2, and one above
    // water gives a negative depth.
    m_fDepth = -VertexWorldY(m_nSnorkelTop);

    // A blacked-out diver goes on using oxygen even at the surface and does not refill.
    if (m_fDepth > 0 || m_bBlackout) {
        ++m_nUnderwaterSteps;
        const double e = m_dSpeed < 0 ? -2 * m_dSpeed / kMaxSpeed : m_dSpeed / kMaxSpeed;
        // With the default 30 and 60, resting costs 60 / 60000 = 0.001 per step. Full speed adds
        // 60 / 30000 = 0.002, so a full supply lasts about 333 steps instead of 1000.
        const double used = e * 60 / (m_fBreathExertion * 1000.0) + 60 / (m_fBreathRest * 1000.0);
        m_fOxygen = std::max(0.0f, static_cast<float>(m_fOxygen - used));
    } else {
        m_nUnderwaterSteps = 0;
        // Adds 0.012 per step, so empty lungs are full again after 84 steps.
        m_fOxygen = std::min(1.0f, m_fOxygen + 60.0f / (5.0f * 1000.0f));
    }

    // Cleared after Move has tested it, so a Thrust call protects the swimming state for one step.
    m_bAccelerating = 0;
    // A reload ends in a looping animation. SetState put the running one in MODE_ONCE, so
    // MODE_LOOP here means the chain has played through.
    if (m_bReturnToIdle && m_anim.mode == MODE_LOOP) {
        m_bReturnToIdle = 0;
        m_nState = STATE_IDLE;
    }

    if (CGameFish* fish = m_pSpearedFish) {
        // Reach is tested before exhaustion, so a fish that is close enough counts as landed even
        // if it tires in the same step.
        if (m_bLanded || SquareMagnitude(m_vPosition - fish->GetPosition()) < kLandDistanceSq) {
            Release(true);
        } else {
            if (fish->IsExhausted()) SetFishLost();
            if (m_bFishLost) RecallSpear();
            if (m_bFishLost || m_bTakenByPredator) Release(false);
        }
    } else {
        // Release empties m_pSpearedFish, so these flags are cleared in a later step, and callers
        // can read the outcome in between.
        m_bLanded = 0;
        m_bTakenByPredator = 0;
        m_bFishLost = 0;
    }
    --m_nPitchHold;
}

// Needs a speared fish, since the pointer is used without a test. The fish is remembered in
// s_pReleasedFish first, so GetCatch still finds it afterwards.
void CDiver::Release(bool landed) {
    CGameFish* fish = m_pSpearedFish;
    m_bLanded = landed ? 1 : 0;
    s_pReleasedFish = fish;
    fish->Respawn();
    m_pSpearedFish = nullptr;
}

// Both Update and CheckFishLost may report the same loss; the test makes it count once.
void CDiver::SetFishLost() {
    if (!m_bFishLost) ++m_nLostFish;
    m_bFishLost = 1;
}

void CDiver::Move() {
    if (!m_pFrame) return;
    // A fired spear that hits no fish keeps flying each step until LoadSpear fetches it.
    if (!m_bSpearLoaded && !m_bSpearStuck && m_pSpearFrame) FlySpear();

    D3DVECTOR p = m_pFrame->GetPosition();
    if (m_bBlackout && m_fDepth > 0.3f) {
        p.y += kBlackoutRise;
        m_dPitch *= 0.8;
    }
    m_pFrame->SetYaw(static_cast<float>(m_dYaw));
    m_pFrame->SetPitch(static_cast<float>(m_dPitch));
    // The diver swims against the frame's direction, hence the minus. Yaw and pitch must be set
    // before the direction is read.
    m_vPosition = p - static_cast<float>(m_dSpeed) * m_pFrame->GetDirection();

    // Floor: the animation box where the frame stands, kept its height above the sea bed.
    const float* b = m_anim.box;
    const D3DMATRIX& world = m_pFrame->GetWorldMatrix();
    D3DVECTOR lo{}, hi{};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose low or high for x, y and z: i = 5 takes high x, low y and
        // high z.
        const D3DVECTOR c = TransformPoint({b[(i & 1) ? 3 : 0], b[(i & 2) ? 4 : 1], b[(i & 4) ? 5 : 2]}, world);
        if (i == 0) lo = hi = c;
        Grow(lo, hi, c);
    }
    const float boxHeight = hi.y - lo.y;
    CLevel* level = GlobalPtr<CLevel>::Get();
    float ground = -500.0f;
    for (int i = 0; i < 4; ++i)
        ground = std::max(ground, level->GetHeight((i & 1) ? hi.x : lo.x, lo.y, (i & 2) ? hi.z : lo.z));
    // Uses the highest ground under the four lower corners. With the bed at -40 and a box 3 high,
    // y does not go below -37.
    m_vPosition.y = std::max(m_vPosition.y, ground + boxHeight);

    // Surface: the snorkel's lower end held above the water; just under it, a slow rise.
    const float E = VertexWorldY(m_nSnorkelBottom) - (m_nState == STATE_IDLE ? 0.6f : 0.2f);
    // E is how far the snorkel's lower end stands above its wanted height. Idle, an end 0.9 above
    // water gives 0.3, and the diver is lowered by that much. Between -0.5 and 0.05 nothing moves,
    // which leaves a resting band.
    if (E > 0.05f)
        m_vPosition.y -= E;
    else if (E < -0.5f && m_vPosition.y > -boxHeight)
        m_vPosition.y += kSurfaceRise;
    m_pFrame->SetPosition(m_vPosition);

    m_dSpeed *= 0.98;
    // Drag brings 0.6 below 0.1 after 89 steps without thrust. Calling this each step is harmless,
    // because SetState ignores the state it is already in.
    if (m_dSpeed < 0.1 && !m_bAccelerating && !m_bBlackout && !m_bReturnToIdle && m_nState != STATE_SURFACE_DIVE)
        SetState(m_fDepth > 0 ? STATE_SWIMMING : STATE_IDLE);
    // Steering sets the hold to 7 and Update lowers it once per step, so levelling out begins in
    // the ninth step after the last steering call.
    if (m_nPitchHold < 0) m_dPitch *= 0.99;
}

// ---------------------------------------------------------------------------------------------
// Animation

int CDiver::EntryOf(const animState* anim) const {
    // Compares addresses, so only pointers into m_anims are found; the running copy m_anim gives
    // -1.
    for (int i = 0; i < kStates; ++i)
        if (anim == &m_anims[i].anim) return i;
    return -1;
}

void CDiver::Animate() {
    CModel* model = GetModel();
    if (!model) return;
    const float before = m_anim.time;
    const float step = m_anim.rate * m_fAnimSpeed;
    const float t = model->SetAnimationTime(m_anim.time + step);
    m_anim.time = t;
    // A returned time smaller than one step is taken as a wrap to the start: with a step of 0.2,
    // 0.1 means ended and 0.3 does not.
    const bool ended = t < step || (t > 1.0f && m_anim.mode == MODE_ONCE);
    if (!ended) return;
    if (m_anim.next) {
        // Looked up before the copy, which overwrites m_anim.next with the follower's own
        // successor.
        const int k = EntryOf(m_anim.next);
        m_anim = *m_anim.next;
        if (k >= 0) model->SetAnimationRange(m_anims[k].first, m_anims[k].last);
    } else if (m_anim.mode == MODE_HOLD) {
        // Hold the last pose: the model and the running time both stay where they were.
        model->SetAnimationTime(before);
        m_anim.time = before;
        // With no rate the step is 0, so the end test does not fire again and the pose stays.
        m_anim.rate = 0;
    }
}

// Links by pointer, so changes made to the target entry before the switch still take effect.
void CDiver::ChainOnce(animState& from, int to) {
    from.mode = MODE_ONCE;
    from.next = &m_anims[to].anim;
}

// m_nState names the goal at once, while the running animation gets there through a chain.
// Repeated or out-of-range states are ignored, as is every call during a surface dive.
void CDiver::SetState(int state) {
    if (state < 0 || state >= kStates || state == m_nState || m_nState == STATE_SURFACE_DIVE) return;
    const float before = m_anim.time;
    if (m_nState == STATE_SWIMMING || m_nState == STATE_IDLE)
        m_anim.time = static_cast<float>(m_anims[m_nState].last - m_anims[m_nState].first);
    else
        m_anim.time = static_cast<float>(m_anims[state].first);

    animEntry* e = m_anims;
    switch (state) {
    case STATE_SWIMMING:
        ChainOnce(m_anim, STATE_SWIMMING_TO_IDLE);
        // The transition entry serves both directions, so its successor must be rewritten on each
        // change.
        ChainOnce(e[STATE_SWIMMING_TO_IDLE].anim, STATE_SWIMMING);
        e[STATE_SWIMMING].anim.mode = MODE_LOOP;
        e[STATE_SWIMMING].anim.next = nullptr;
        break;
    case STATE_IDLE:
        ChainOnce(m_anim, STATE_SWIMMING_TO_IDLE);
        ChainOnce(e[STATE_SWIMMING_TO_IDLE].anim, STATE_IDLE);
        e[STATE_IDLE].anim.mode = MODE_LOOP;
        e[STATE_IDLE].anim.next = nullptr;
        break;
    case STATE_LOAD:
        ChainOnce(m_anim, STATE_LOAD);
        ChainOnce(e[STATE_LOAD].anim, STATE_IDLE);
        e[STATE_IDLE].anim.mode = MODE_LOOP;
        e[STATE_IDLE].anim.next = nullptr;
        m_bReturnToIdle = 1;
        break;
    case STATE_BLACKOUT:
        // Puts the old time back, so the blackout goes on from the current pose.
        m_anim.time = before;
        if (m_nState == STATE_SWIMMING) {
            ChainOnce(m_anim, STATE_SWIMMING_TO_IDLE);
            ChainOnce(e[STATE_SWIMMING_TO_IDLE].anim, STATE_BLACKOUT);
        } else {
            ChainOnce(m_anim, STATE_BLACKOUT);
        }
        e[STATE_BLACKOUT].anim.mode = MODE_HOLD;
        break;
    default: break;
    }
    m_nState = state;
    SetPosition(m_vPosition.x, m_vPosition.y, m_vPosition.z);
}

// Works only with the snorkel out of the water. The state is set by hand because SetState has no
// case for this one.
void CDiver::SurfaceDive() {
    if (m_fDepth > 0 || m_nState == STATE_SURFACE_DIVE) return;
    ChainOnce(m_anim, STATE_SURFACE_DIVE);
    ChainOnce(m_anims[STATE_SURFACE_DIVE].anim, STATE_SWIMMING);
    m_anims[STATE_SWIMMING].anim.mode = MODE_LOOP;
    m_anims[STATE_SWIMMING].anim.next = nullptr;
    m_nState = STATE_SURFACE_DIVE;
}

// ---------------------------------------------------------------------------------------------
// Steering

void CDiver::Turn(double delta) {
    if (m_bBlackout) return;
    m_nPitchHold = kPitchHoldSteps;
    // A positive delta lowers the yaw, which raises the compass index: a turn to the right.
    m_dYaw -= delta;
}

void CDiver::Pitch(double delta) {
    if (m_bBlackout) return;
    m_nPitchHold = kPitchHoldSteps;
    SetState(STATE_SWIMMING);
    m_dPitch -= delta;
}

void CDiver::Thrust(double delta) {
    if (m_bBlackout) return;
    m_nPitchHold = kPitchHoldSteps;
    const double before = m_dSpeed;
    m_dSpeed = std::clamp(m_dSpeed + delta, kMinSpeed, kMaxSpeed);
    // Only a growing speed counts: 0.1 to -0.2 does, while 0.5 to 0.4, or pushing on at the 0.6
    // limit, does not.
    m_bAccelerating = std::fabs(m_dSpeed) > std::fabs(before) ? 1 : 0;
    if (m_bAccelerating) SetState(STATE_SWIMMING);
}

// Nothing in the class clears the flag again, so steering stays off for the rest of this diver's
// life.
void CDiver::Blackout() {
    m_bBlackout = 1;
    if (m_nState != STATE_BLACKOUT) SetState(STATE_BLACKOUT);
}

// ---------------------------------------------------------------------------------------------
// The spear gun

void CDiver::RecallSpear() {
    // The parent comes first, because the rest position is relative to the diver. The loaded and
    // stuck flags are left to the caller.
    if (!m_pSpearFrame) return;
    m_pSpearFrame->SetParent(m_pFrame, false);
    m_pSpearFrame->SetPosition(m_vSpearRest);
    m_pSpearFrame->SetDirection(0, 0, 1);
    m_pSpearFrame->SetVisible(false);
}

void CDiver::Fire() {
    if (!m_bSpearLoaded || !m_pSpearFrame) {
        PlaySound(CLevel::SOUND_NULL_SHOT);
        return;
    }
    CFrame* spear = m_pSpearFrame;
    spear->SetVisible(true);
    // World position and direction are read while the spear still hangs on the diver, then set
    // again under the scene root.
    const D3DVECTOR p = spear->GetWorldPosition();
    const D3DVECTOR d = spear->GetWorldDirection();
    spear->SetParent(GlobalPtr<CRenderEngine>::Get()->GetSceneRoot(), false);
    spear->SetPosition(p);
    spear->SetDirection(d.x, d.y, d.z);
    // Unstretched, the speed is 1 * 10; at full tension it is 28.6.
    const D3DVECTOR v = -(m_fTension * m_fBandPower) * d;
    spear->SetVelocity(v.x, v.y, v.z);
    m_bSpearLoaded = 0;
    PlaySound(CLevel::SOUND_SPEAR_FIRING);
}

void CDiver::FlySpear() {
    CFrame* spear = m_pSpearFrame;
    spear->ApplyVelocity(0.1f);
    const D3DVECTOR v = spear->GetVelocity();
    const float L = Magnitude(v);
    float lookAhead, sink;
    // Lower skill values help the player. At speed 10 the hit test reaches 50, 30 or 10 units
    // ahead, and the spear sinks least at skill 0.
    switch (g_profile.nSkill) {
    case 0:
        lookAhead = 5 * L, sink = 0.0021333333f;
        break;
    case 1:
        lookAhead = 3 * L, sink = 0.010666667f;
        break;
    default:
        lookAhead = L, sink = 0.021333333f;
        break;
    }
    const D3DVECTOR nv{0.99f * v.x, 0.99f * (v.y - sink), 0.99f * v.z};
    spear->SetVelocity(nv.x, nv.y, nv.z);
    spear->SetDirection(-nv.x, -nv.y, -nv.z);

    CFrame::pickQuery q;
    q.origin = spear->GetWorldPosition();
    q.direction = Normalize(nv);
    q.maxDistance = lookAhead;
    if (!CFrame::PickFrames(q) || !q.hitFrame) return;
    auto* fish = dynamic_cast<CGameFish*>(q.hitFrame->GetOwner());
    if (!fish) return; // rock, sea bed or another creature: the spear flies on
    m_pSpearedFish = fish;
    m_bSpearStuck = 1;
    m_fCatchWeight = fish->GetWeight();
    // The hit point is in world space, so it is set before the spear is handed to the fish.
    spear->SetPosition(q.hitPoint);
    spear->SetParent(fish->GetFrame(), true);
    fish->Hook();
}

void CDiver::LoadSpear() {
    if (m_fDepth > 0 && !g_bDebugLoad) return;
    SetState(STATE_LOAD);
    if (!m_pSpearFrame) return; // no spear to load
    if (m_bSpearLoaded) {
        // Each further load stretches the band: 1, 1.3, 1.69, 2.197, 2.8561. The next would be
        // about 3.71, so it is capped at 2.86 without a sound.
        const float stretched = m_fTension * kTensionStep;
        if (stretched > kMaxTension) {
            m_fTension = kMaxTension;
        } else {
            m_fTension = stretched;
            PlaySound(CLevel::SOUND_BAND_STRETCH_2);
        }
        return;
    }
    RecallSpear();
    m_fTension = 1.0f;
    m_bSpearLoaded = 1;
    m_bSpearStuck = 0;
    PlaySound(CLevel::SOUND_BAND_STRETCH);
}

// ---------------------------------------------------------------------------------------------
// Lures

void CDiver::Lure(int lure) {
    if (lure < LURE_CROAK || lure > LURE_FLASH) return;
    CFishAI* ai = GlobalPtr<CFishAI>::Get();
    if (!m_bLureTypesKnown) {
        for (int i = 0; i < 3; ++i) m_nLureType[i] = ai->FindInteract(kLureNames[i]);
        m_bLureTypesKnown = true;
    }
    const int type = m_nLureType[lure];
    const std::vector<CFishAI::terrain>& points = ai->GetPoints();
    // While a point of this type still exists, the lure only makes its sound and adds no second
    // event.
    const bool active = std::any_of(points.rbegin(), points.rend(), [&](const CFishAI::terrain& p) { return p.type == type; });
    PlaySound(kLureSounds[lure]);
    if (!active) ai->AddEvent(type, m_vPosition.x, m_vPosition.y, m_vPosition.z, kLureLifetime);
}

// ---------------------------------------------------------------------------------------------
// Getters

double CDiver::GetExertion() const {
    const double e = std::fabs(m_dSpeed / kMaxSpeed);
    // Top speed backwards, -0.3, gives 0.5 doubled to 1, the same effort as full speed forwards.
    return m_dSpeed < 0 ? 2 * e : e;
}

int CDiver::GetCompassIndex() const {
    const double yaw = m_pFrame ? m_pFrame->GetYaw() : m_dYaw;
    // Rounded down, not toward zero: after four whole turns to the left the value goes below
    // zero, and truncating would show the neighbouring point.
    const long n = static_cast<long>(std::floor(32.0 - yaw * 4.0 / 3.14159265358979323846));
    // The second modulo brings negative values into 0 to 7: -1 becomes 7.
    return static_cast<int>(((n % 8) + 8) % 8);
}

int CDiver::IsCatchLanded() const {
    if (m_bLanded) return 1;
    return m_pSpearedFish && SquareMagnitude(m_vPosition - m_pSpearedFish->GetPosition()) < kLandDistanceSq ? 1 : 0;
}

CGameFish* CDiver::GetCatch() { return m_pSpearedFish ? m_pSpearedFish : s_pReleasedFish; }

int CDiver::CheckFishLost() {
    if (m_pSpearedFish && m_pSpearedFish->IsExhausted()) SetFishLost();
    // The fish stays speared here; the next Update releases it, as landed if it is within reach by
    // then.
    if (m_bFishLost && m_pSpearedFish) RecallSpear();
    return m_bFishLost;
}

int CDiver::FishTaken(CGameFish* fish) {
    if (fish && fish == m_pSpearedFish) m_bTakenByPredator = 1;
    return m_bTakenByPredator;
}

CSeaCreatures* CDiver::TargetUnderCrosshair() {
    CCamera* camera = GlobalPtr<CCamera>::Get();
    CFrame::pickQuery q;
    q.origin = camera->GetWorldPosition();
    q.direction = camera->GetWorldDirection();
    q.maxDistance = 100.0f;
    if (!CFrame::PickFrames(q) || !q.hitFrame) return nullptr;
    return q.hitFrame->GetOwner();
}

// Asking uses up the report: the first call after a loss returns true and later ones false, until
// another fish is lost.
bool CDiver::MusicCatchLost() const {
    if (!m_bFishLost || m_nLostFishHeard == m_nLostFish) return false;
    m_nLostFishHeard = m_nLostFish;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Hooks

ILevelDiver* CreateDiverForLevel(const diverCreateInfo&) { return new CDiver; }

// Looked up on each call, so the music gets null while no diver exists instead of a stale pointer.
IDiverMusicState* DiverMusicLookup() { return GlobalPtr<CDiver>::Exists() ? GlobalPtr<CDiver>::Get() : nullptr; }

void InstallDiverHooks() {
    SetDiverFactory(&CreateDiverForLevel);
    CGameMusic::SetDiverLookup(&DiverMusicLookup);
}
