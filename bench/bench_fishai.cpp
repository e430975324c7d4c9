// One behaviour step (Update) for 50, 100 and 200 fish with 10 points of interest, with the
// update callback installed the way a level installs it (the callback writes a position back).
#include "platform/fs/Archive.h"
#include "platform/Crt.h"
#include "scene/Math3D.h"
#include "world/FishAI.h"

#include <benchmark/benchmark.h>

namespace {

// Four species that school, avoid each other and follow lures, three lures, a reef type.
CFishAI::behaviourFile locationTable() {
    const char* names[] = {"bass", "yellowtail", "sheephead", "shark", "flashing", "croaking", "strumming", "reef"};
    const int n = 8;
    CFishAI::behaviourFile f;
    for (int i = 0; i < n; ++i) {
        CFishAI::fileType t;
        t.type.name = names[i];
        t.type.schoolSize = 1;
        t.type.speed = 2 + 0.5f * i;
        t.type.attractions.resize(n);
        if (i < 4) {
            for (int j = 0; j < 4; ++j) t.type.attractions[j] = {i == j ? 0.5f : 2.0f, 0, 10, 1};
            for (int j = 4; j < 8; ++j) t.type.attractions[j] = {-3, 2, 60, j % 3};
        }
        f.types.push_back(t);
    }
    for (int k = 0; k < 7; ++k) f.points.push_back({7, {k * 20.0f - 100, 0, 50 - k * 10.0f}, 0});
    return f;
}

void BM_FishAIUpdate(benchmark::State& state) {
    CFishAI ai;
    std::vector<uint8_t> bytes;
    {
        platform::Archive out(bytes);
        CFishAI::WriteBehaviourFile(out, locationTable());
    }
    platform::Archive in(bytes.data(), bytes.size());
    ai.Serialize(in);

    crt::srand(7);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) ai.SpawnSchool(i % 4, nullptr);
    for (int i = 0; i < count; ++i) {
        CFishAI::fish& f = ai.GetFish(i);
        f.position.y = -5 - (i % 30);
        f.radius = 0.5f + (i % 3) * 0.25f;
    }
    // Seven fixed points and three lures that never expire during the run: 10 points in all.
    ai.AddEvent(4, 0, -10, 0, 1 << 30);
    ai.AddEvent(5, 0, -10, 0, 1 << 30);
    ai.AddEvent(6, 0, -10, 0, 1 << 30);
    ai.SetUpdateCallback([](CFishAI::fish* f, const D3DVECTOR& force) {
        f->direction = Normalize(f->direction + force * 0.3f);
        f->position += f->direction * (f->targetSpeed / 15);
    });
    for (auto _ : state) {
        ai.Update();
        benchmark::ClobberMemory();
    }
    state.counters["points"] = static_cast<double>(ai.GetPoints().size());
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_FishAIUpdate)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
