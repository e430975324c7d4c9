// One whole dive frame at the busiest location, as the game runs it headless: the tick's input
// poll, the dive input, the level step, the 3-D render, the heads-up display and the flip into
// the headless backend (the 60 ms pacing sleeps on the virtual clock and costs nothing). The
// parts are timed too: level step, display (render included), render alone, flip.
//
// The game root is $MF_GAME_ROOT, else the "game" folder beside the bench folder (build/game).
#include "app/AppMarrowfin.h"
#include "app/CommandLine.h"
#include "app/GameState.h"
#include "app/GlobalInfo.h"
#include "app/MainFrame.h"
#include "app/SectionDiver.h"
#include "device/GameMusic.h"
#include "files/MgrFile.h"
#include "platform/Backend.h"
#include "platform/fs/Files.h"
#include "platform/fs/Settings.h"
#include "platform/headless/HeadlessBackend.h"
#include "play/DisplayDiver.h"
#include "play/DiveLink.h"
#include "play/DiveWorld.h"
#include "scene/RenderEngine.h"
#include "world/Level.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string GameRoot() {
    if (const char* env = std::getenv("MF_GAME_ROOT")) return env;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game").string();
}

// The game, started headless on a dive at the location with the most creatures.
struct Game {
    std::unique_ptr<CAppMarrowfin> app;
    platform::HeadlessBackend* backend = nullptr;
    int location = 0;
    size_t creatures = 0;

    Game() {
        const std::string root = GameRoot();
        if (!fs::exists(fs::path(root) / "Terrain")) {
            std::fprintf(stderr, "bench_dive: no content in %s (run make content, or set MF_GAME_ROOT)\n", root.c_str());
            std::exit(1);
        }
        setenv("MARROWFIN_NOSOUND", "1", 1);
        static const fs::path config = fs::temp_directory_path() / ("bench_dive_" + std::to_string(getpid()));
        fs::create_directories(config);
        platform::settings::SetConfigDir(config.string());
        platform::fs::SetCurrentDirectory(root);
        auto b = std::make_unique<platform::HeadlessBackend>();
        backend = b.get();
        platform::SetBackend(std::move(b));
        backend->OpenWindow("Marrowfin", 640, 480, false);
        CommandLineOptions options;
        options.headless = true;
        app = std::make_unique<CAppMarrowfin>(options);
        app->InitInstance();
        CMainFrame::GetFrame()->m_bActive = 1;
        // The busiest location: the most creatures once loaded.
        for (int l = 0; l < 6; ++l) {
            Dive(l);
            const size_t n = GlobalPtr<CLevel>::Get()->GetCreatures().size();
            if (n > creatures) creatures = n, location = l;
        }
        Dive(location);
        for (int i = 0; i < 50; ++i) app->OnIdle(0); // into the water's steady state
    }
    void Dive(int l) { CMainFrame::GetFrame()->StartDive(l); }
    CSectionDiver* Section() const { return dynamic_cast<CSectionDiver*>(CMainFrame::GetFrame()->m_pSection); }
};

Game& TheGame() {
    static Game* game = new Game(); // left to the process end with the services it holds
    return *game;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Each frame is timed as well: the median and the 10th and 90th percentiles of single frames.
void BM_DiveFrame(benchmark::State& state) {
    Game& g = TheGame();
    std::vector<double> frames;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        g.app->OnIdle(0);
        frames.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    std::sort(frames.begin(), frames.end());
    auto at = [&](double q) { return frames[static_cast<size_t>(q * (frames.size() - 1))]; };
    state.counters["frame_p10_ms"] = at(0.1);
    state.counters["frame_median_ms"] = at(0.5);
    state.counters["frame_p90_ms"] = at(0.9);
    state.counters["location"] = g.location;
    state.counters["creatures"] = static_cast<double>(g.creatures);
}
BENCHMARK(BM_DiveFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame in its parts, in the section's order; each part's mean in ms per frame.
void BM_DiveFrameParts(benchmark::State& state) {
    Game& g = TheGame();
    CSectionDiver* section = g.Section();
    CSurface* primary = GlobalPtr<CGlobalInfo>::Get()->GetPrimary();
    CRenderEngine* engine = GlobalPtr<CRenderEngine>::Get();
    double step = 0, display = 0, render = 0, flip = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = clock::now();
        section->m_pLevel->Update();
        auto t1 = clock::now();
        section->m_pDisplay->Draw(primary);
        auto t2 = clock::now();
        primary->Flip();
        auto t3 = clock::now();
        engine->PrepareModels();
        engine->Render();
        auto t4 = clock::now();
        step += Ms(t1 - t0), display += Ms(t2 - t1), flip += Ms(t3 - t2), render += Ms(t4 - t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["level_step_ms"] = step / n;
    state.counters["display_ms"] = display / n;
    state.counters["render_only_ms"] = render / n;
    state.counters["hud_ms"] = (display - render) / n;
    state.counters["flip_ms"] = flip / n;
}
BENCHMARK(BM_DiveFrameParts)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
