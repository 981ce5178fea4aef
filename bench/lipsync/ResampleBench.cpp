// Resampling for the analysis core: seconds of sound per second of work, one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lipsync/audio/Resampler.h"

namespace {
void Resample(benchmark::State& state, uint32_t inRate, uint32_t outRate) {
    const uint32_t seconds = 10;
    std::vector<double> x(size_t(inRate) * seconds);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 8000.0 * std::sin(0.0613 * double(i)) + 300.0 * std::sin(0.9 * double(i));
    std::vector<double> y;
    for (auto _ : state) {
        if (lipsync::ResampleAudio(x.data(), uint32_t(x.size()), inRate, y, outRate, 0.125, 60.0) != 0)
            state.SkipWithError("resampling failed");
        benchmark::DoNotOptimize(y.data());
    }
    // Items are seconds of sound: items_per_second is the real-time factor.
    state.SetItemsProcessed(int64_t(state.iterations()) * seconds);
}
}  // namespace

BENCHMARK_CAPTURE(Resample, 44100_to_16000, 44100, 16000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resample, 48000_to_16000, 48000, 16000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resample, 22050_to_16000, 22050, 16000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resample, 11025_to_8000, 11025, 8000)->Unit(benchmark::kMillisecond);
