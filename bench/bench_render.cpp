// Underwater frames through the render engine: a terrain of N x N quads (two textures), animated
// fish of 312 triangles, the two translucent water planes, fog on. Arguments: fish, terrain
// quads, width (the height is three quarters of it). The standard frame is 40 fish over a
// 128 x 128-quad terrain at 640 x 480. Reports time per frame and the triangles and pixels drawn.
#include "../tests/scene/UnderwaterScene.h"

#include "platform/gfx/Png.h"
#include "platform/raster/RasterInternal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

void BM_UnderwaterFrame(benchmark::State& state) {
    const int fish = static_cast<int>(state.range(0)), quads = static_cast<int>(state.range(1));
    const int width = static_cast<int>(state.range(2)), height = width * 3 / 4;
    // MF_BENCH_SPANS=pixels, sse2 or avx2 draws with that span loop (when there is one).
    if (const char* path = std::getenv("MF_BENCH_SPANS")) {
        using namespace platform::raster;
        SetSpanPath(!std::strcmp(path, "pixels") ? kSpanPixels : !std::strcmp(path, "sse2") ? kSpanSse2 : kSpanAvx2);
    }
    underwater::Scene scene(width, height, fish, quads);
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
        platform::WritePng(out, platform::RgbFrom565(scene.Color().data(), width, height, width), error);
    }
}
BENCHMARK(BM_UnderwaterFrame)
    ->ArgNames({"fish", "quads", "width"})
    ->Args({40, 128, 640}) // the standard frame
    ->Args({0, 128, 640})
    ->Args({200, 128, 640})
    ->Args({40, 256, 640})
    ->Args({40, 128, 1280})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
