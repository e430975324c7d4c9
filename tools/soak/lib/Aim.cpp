/*
 * Turns a point in the level into key presses that bring the camera round to it. NearestTargetFish
 * finds a point worth facing, AimAt compares it with the camera's view, and KeyScript::Steer turns
 * the result into key changes, sent to the backend and written to the script alike.
 */
#include "soak/lib/Aim.h"

#include "app/GameState.h"
#include "files/saved/GameRecords.h"
#include "platform/headless/HeadlessBackend.h"
#include "scene/RenderEngine.h"
#include "world/GameFish.h"
#include "world/Level.h"

#include <algorithm>
#include <cmath>

namespace soak {

bool IsTargetFish(CGameFish* fish) {
    const int32_t id = FindSpecies(fish->GetName());
    // An id of 0 is refused first, or it would match a target slot that holds 0.
    return id != 0 && (id == g_nTargetSpecies[0] || id == g_nTargetSpecies[1] || id == g_nTargetSpecies[2]);
}

CGameFish* NearestTargetFish(const D3DVECTOR& from) {
    CGameFish* best = nullptr;
    float bestD = 1e30f;
    for (CSeaCreatures* c : GlobalPtr<CLevel>::Get()->GetCreatures()) {
        auto* fish = dynamic_cast<CGameFish*>(c);
        if (!fish || !IsTargetFish(fish)) continue;
        const float d = SquareMagnitude(fish->GetPosition() - from);
        if (d < bestD) bestD = d, best = fish;
    }
    return best;
}

Aim AimAt(const D3DVECTOR& at) {
    CCamera* camera = GlobalPtr<CCamera>::Get();
    const D3DVECTOR eye = camera->GetWorldPosition();
    const D3DVECTOR dir = Normalize(camera->GetWorldDirection());
    const D3DVECTOR to = Normalize(at - eye);
    // Looking along (0, 0, 1) at a point toward (1, 0, 0) gives 1, so right is set.
    const float side = dir.z * to.x - dir.x * to.z; // > 0: the point is to the right
    const float flatDir = std::sqrt(dir.x * dir.x + dir.z * dir.z), flatTo = std::sqrt(to.x * to.x + to.z * to.z);
    const float up = std::atan2(to.y, flatTo) - std::atan2(dir.y, flatDir);
    Aim aim;
    aim.right = side > 0.03f;
    aim.left = side < -0.03f;
    aim.up = up > 0.04f;
    aim.down = up < -0.04f;
    // Rounding can push the dot product just past 1, where acos gives no number.
    aim.off = std::acos(std::max(-1.0f, std::min(1.0f, DotProduct(dir, to))));
    return aim;
}

void KeyScript::Key(int dik, bool down) {
    dik &= 255;
    // Only changes go on, so Steer can call this every frame without filling the script.
    if (m_down[dik] == down) return;
    m_down[dik] = down;
    platform::Event e;
    e.type = platform::Event::Type::Key;
    e.key = dik;
    e.down = down;
    const uint64_t frame = m_backend.FramesPresented();
    m_backend.Script(frame, e);
    m_script << frame << " key " << dik << (down ? " down" : " up") << "\n";
}

float KeyScript::Steer(const D3DVECTOR& at) {
    enum : int { DIK_A = 0x1E, DIK_Z = 0x2C, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD };
    const Aim aim = AimAt(at);
    Key(DIK_RIGHT, aim.right);
    Key(DIK_LEFT, aim.left);
    Key(DIK_A, aim.up);
    Key(DIK_Z, aim.down);
    return aim.off;
}

} // namespace soak
