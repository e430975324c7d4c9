// Reading settings texts: one key holding the most values a key may have, and as many keys as
// a file may hold with a value each. Both should grow linearly with the text.
#include "platform/fs/Settings.h"

#include <benchmark/benchmark.h>

namespace st = platform::settings;

namespace {

std::string oneFullKey(size_t values) {
    std::string text = "marrowfin-settings 1\n[\"Halvard\\Marrowfin\\Divers\"]\n";
    for (size_t i = 0; i < values; ++i)
        text += "\"Diver " + std::to_string(i) + "\" = binary:00ff00ff00ff00ff\n";
    return text + "end\n";
}

std::string manyKeys(size_t keys) {
    std::string text = "marrowfin-settings 1\n";
    for (size_t i = 0; i < keys; ++i)
        text += "[\"Halvard\\Marrowfin\\Section " + std::to_string(i) + "\"]\n\"\" = dword:" +
                std::to_string(i) + "\n";
    return text + "end\n";
}

void parse(benchmark::State& state, const std::string& text) {
    st::Data data;
    std::string reason;
    for (auto _ : state) {
        if (!st::Parse(text, data, reason)) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseValuesInOneKey(benchmark::State& state) {
    parse(state, oneFullKey(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ParseValuesInOneKey)->Arg(1000)->Arg(st::Store::kMaxValues)->Unit(benchmark::kMillisecond);

void BM_ParseKeys(benchmark::State& state) {
    parse(state, manyKeys(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_ParseKeys)->Arg(1000)->Arg(st::Store::kMaxKeys)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
