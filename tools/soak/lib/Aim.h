// What a pilot playing a dive by the keys sees (the location's target fish, where to steer the
// view to face a point) and the keys it presses, kept as an input script.
#pragma once

#include "scene/Math3D.h"

#include <ostream>

class CGameFish;
namespace platform {
class HeadlessBackend;
}

namespace soak {

// True for a fish of one of the dive's three target species.
bool IsTargetFish(CGameFish* fish);
// The level's target fish nearest to a point, or null.
CGameFish* NearestTargetFish(const D3DVECTOR& from);

// The turn and pitch keys that bring the camera's view toward a point, and the angle still off
// (radians).
struct Aim {
    bool right = false, left = false, up = false, down = false;
    float off = 0;
};
Aim AimAt(const D3DVECTOR& at);

// Keys held down or let go in a headless game from the frame presented now, each change also
// written to `script` as an input-script line, so the program can replay the game.
class KeyScript {
public:
    KeyScript(platform::HeadlessBackend& backend, std::ostream& script) : m_backend(backend), m_script(script) {}
    void Key(int dik, bool down);
    bool IsDown(int dik) const { return m_down[dik & 255]; }
    // Holds the default turn and pitch keys that face the point; gives the angle still off.
    float Steer(const D3DVECTOR& at);

private:
    platform::HeadlessBackend& m_backend;
    std::ostream& m_script;
    bool m_down[256] = {};
};

} // namespace soak
