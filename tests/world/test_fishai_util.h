// Helpers for the fish behaviour tests: tables built in code and loaded the way the game
// loads them (through a behaviour file), and fish placed by hand.
#pragma once

#include "platform/fs/Archive.h"
#include "scene/Math3D.h"
#include "world/FishAI.h"

#include <string>
#include <vector>

namespace fishtest {

// n types named "t0", "t1", ... with school size 1 and no reactions.
inline CFishAI::behaviourFile Table(int n) {
    CFishAI::behaviourFile f;
    for (int i = 0; i < n; ++i) {
        CFishAI::fileType t;
        t.type.name = "t" + std::to_string(i);
        t.type.schoolSize = 1;
        t.type.attractions.resize(n);
        f.types.push_back(t);
    }
    return f;
}

inline std::vector<uint8_t> Bytes(const CFishAI::behaviourFile& f) {
    std::vector<uint8_t> out;
    platform::Archive ar(out, "test.ai");
    CFishAI::WriteBehaviourFile(ar, f);
    return out;
}

inline void Load(CFishAI& ai, const std::vector<uint8_t>& bytes) {
    platform::Archive ar(bytes.data(), bytes.size(), "test.ai");
    ai.Serialize(ar);
}

inline void Load(CFishAI& ai, const CFishAI::behaviourFile& f) { Load(ai, Bytes(f)); }

// Spawns one fish of the type (school size 1) and puts it where the test wants it.
inline CFishAI::fish& AddFish(CFishAI& ai, int type, D3DVECTOR position, float radius = 0, float speed = 0) {
    ai.SpawnSchool(type, nullptr);
    CFishAI::fish& f = ai.GetFish(ai.GetFishCount() - 1);
    f.position = position;
    f.radius = radius;
    f.speed = speed;
    f.targetSpeed = speed;
    f.direction = {1, 0, 0};
    return f;
}

} // namespace fishtest
