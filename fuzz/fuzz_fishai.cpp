// Behaviour files: any input is either refused with the bad-class error, leaving the loaded
// table untouched, or read completely; a file that reads prints, rebuilds to the same bytes,
// and steps without faults.
#include "platform/fs/Archive.h"
#include "fishai/lib/BehaviourText.h"
#include "world/FishAI.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> baseline() {
    CFishAI::behaviourFile f;
    for (const char* name : {"bass", "croaking"}) {
        CFishAI::fileType t;
        t.type.name = name;
        t.type.schoolSize = 2;
        t.type.attractions.assign(2, CFishAI::attraction{-1, 0, 40, 1});
        f.types.push_back(t);
    }
    f.points.push_back({1, {5, 0, 5}, 0});
    std::vector<uint8_t> bytes;
    platform::Archive ar(bytes);
    CFishAI::WriteBehaviourFile(ar, f);
    return bytes;
}

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> base = baseline();
    CFishAI ai;
    {
        platform::Archive ar(base.data(), base.size());
        ai.Serialize(ar);
    }
    ai.SpawnSchool(0, nullptr);
    ai.AddEvent(1, 1, -5, 1, 150);

    platform::Archive ar(data, size, "input");
    try {
        ai.Serialize(ar);
    } catch (const platform::ArchiveException& e) {
        check(e.m_cause == platform::ArchiveException::badClass);
        check(ai.GetInteracts().size() == 2 && ai.GetInteracts()[1].name == "croaking");
        check(ai.GetFishCount() == 2 && ai.GetPoints().size() == 2 && ai.GetLifetimes().size() == 2);
        return 0;
    }
    check(ai.GetFishCount() == 0 && ai.GetLifetimes().empty());
    for (const auto& p : ai.GetPoints()) check(p.position.y == CFishAI::kPointHeight);

    // The file layer reads the same bytes back out, also through the text form.
    const size_t used = static_cast<size_t>(ar.GetPosition());
    platform::Archive again(data, used);
    const CFishAI::behaviourFile file = CFishAI::ReadBehaviourFile(again);
    std::vector<uint8_t> written, rebuilt;
    {
        platform::Archive out(written);
        CFishAI::WriteBehaviourFile(out, file);
        platform::Archive out2(rebuilt);
        CFishAI::WriteBehaviourFile(out2, BehaviourFromText(BehaviourToText(file)));
    }
    check(written.size() == used && std::memcmp(written.data(), data, used) == 0);
    check(rebuilt == written);

    // A few steps with a bounded number of fish and events of every type.
    const int types = static_cast<int>(ai.GetInteracts().size());
    for (int t = 0; t < types && ai.GetFishCount() < 64; ++t)
        if (ai.GetInteracts()[t].schoolSize <= 16) ai.SpawnSchool(t, nullptr);
    for (int t = 0; t < types && t < 8; ++t) ai.AddEvent(t, 0, -5, 0, 2);
    for (int step = 0; step < 3; ++step) ai.Update();
    for (int t = -1; t <= types; ++t) {
        float lo, hi;
        ai.GetWeightRange(t, lo, hi);
        (void)ai.RandomWeight(t);
    }
    return 0;
}
