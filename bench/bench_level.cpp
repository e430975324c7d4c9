// The level: CLevel::Load of each location from the generated content on disk (goal 300 ms
// each), one CLevel::Update step at the busiest location (goal 1 ms on one core), and the peak
// resident memory of a loaded level (goal under 150 MiB).
//
// The game root is $MF_GAME_ROOT, else the "game" folder beside the bench folder (build/game).
#include "levelview/lib/LevelHost.h"

#include "platform/Crt.h"
#include "world/Level.h"
#include "world/SeaCreatures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string GameRoot() {
    if (const char* env = std::getenv("MF_GAME_ROOT")) return env;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game").string();
}

// Made on first use and gone before the process ends (its services unregister themselves).
std::unique_ptr<levelview::LevelHost> host;

levelview::LevelHost& Host() {
    if (!host) {
        const std::string root = GameRoot();
        if (!fs::exists(fs::path(root) / "Terrain")) {
            std::fprintf(stderr, "bench_level: no content in %s (run make content, or set MF_GAME_ROOT)\n", root.c_str());
            std::exit(1);
        }
        host = std::make_unique<levelview::LevelHost>(root);
    }
    return *host;
}

// Peak resident set of the process, in MiB (VmHWM).
double PeakResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        in.ignore(1 << 20, '\n');
    }
    return 0;
}

void BM_LevelLoad(benchmark::State& state) {
    levelview::LevelHost& host = Host();
    const int location = static_cast<int>(state.range(0));
    for (auto _ : state) {
        crt::srand(1);
        host.Load(location);
    }
    state.counters["creatures"] = static_cast<double>(host.GetLevel()->GetCreatures().size());
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_LevelLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(5);

// Guadalupe Island (4) has the most creatures of the six.
void BM_LevelUpdate(benchmark::State& state) {
    levelview::LevelHost& host = Host();
    crt::srand(1);
    host.Load(4);
    for (int i = 0; i < 100; ++i) host.Step(); // settle the schools
    for (auto _ : state) host.Step();
    state.counters["creatures"] = static_cast<double>(host.GetLevel()->GetCreatures().size());
}
BENCHMARK(BM_LevelUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host.reset();
    return 0;
}
