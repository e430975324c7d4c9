// The standard underwater frame at 640 x 480 through the render engine: a 128 x 128-quad
// terrain (32,768 triangles, two textures), 40 animated fish of 312 triangles, the two
// translucent water planes, fog on. Reports time per frame and the triangles and pixels drawn.
#include "../tests/scene/UnderwaterScene.h"

#include "platform/gfx/Png.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_UnderwaterFrame(benchmark::State& state) {
    underwater::Scene scene(640, 480, static_cast<int>(state.range(0)));
    scene.Frame(); // warm: vertex buffers built, textures made
    platform::RasterDevice* dev = scene.Device();
    dev->ResetStats();
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.Color().data());
    }
    const platform::RasterStats& st = dev->Stats();
    state.counters["tris_in/frame"] = benchmark::Counter(static_cast<double>(st.trianglesIn), benchmark::Counter::kAvgIterations);
    state.counters["tris_drawn/frame"] =
        benchmark::Counter(static_cast<double>(st.trianglesDrawn), benchmark::Counter::kAvgIterations);
    state.counters["pixels/frame"] = benchmark::Counter(static_cast<double>(st.pixels), benchmark::Counter::kAvgIterations);
    state.counters["tris_in/s"] = benchmark::Counter(static_cast<double>(st.trianglesIn), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(st.pixels), benchmark::Counter::kIsRate);
    // MF_BENCH_PICTURE=path writes the last frame.
    if (const char* out = std::getenv("MF_BENCH_PICTURE")) {
        std::string error;
        platform::WritePng(out, platform::RgbFrom565(scene.Color().data(), 640, 480, 640), error);
    }
}
BENCHMARK(BM_UnderwaterFrame)->Arg(40)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
