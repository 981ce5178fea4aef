// The voice effects over 5 minutes of 22,050 Hz 16-bit mono speech-like sound, one whole edit
// (blocks, fit, peak match, mix back) per iteration on one core. The counter x_realtime is how
// many times faster than the sound plays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/VoiceEffectPercents.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kSeconds = 300;

// A voice-like signal: a 120-180 Hz buzz with three formants' worth of harmonics, syllables at
// 4 Hz.
const std::vector<uint8_t>& Voice() {
  static const std::vector<uint8_t> pcm = [] {
    // 300 s * 22050 Hz * 2 bytes = 13,230,000 bytes, built once and shared by every effect.
    std::vector<uint8_t> bytes(static_cast<size_t>(kRate) * kSeconds * 2);
    double phase = 0.0;
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Base frequency 150 Hz swings by 30 Hz (120-180) at 0.7 Hz; phase accumulates so the buzz
      // stays continuous.
      phase += 2.0 * M_PI * (150.0 + 30.0 * std::sin(2.0 * M_PI * 0.7 * t)) / kRate;
      double v = 0.0;
      // Harmonics 1..20 at amplitude 1/h. Their sum stays below about 3.6, so after the 5000 scale
      // the peak is under 18,000, within int16.
      for (int h = 1; h <= 20; ++h) v += std::sin(h * phase) / h;
      // A 4 Hz envelope from 0 to 1 makes the syllables.
      v *= 0.5 + 0.5 * std::sin(2.0 * M_PI * 4.0 * t);
      const auto s = static_cast<int16_t>(5000.0 * v);
      bytes[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xff);
      bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
    }
    return bytes;
  }();
  return pcm;
}

// The effect's enum value is used both as an index into percents and as a bit in the effect mask.
void RunEffect(benchmark::State& state, voxdsp::VoiceEffect effect) {
  const std::vector<uint8_t>& voice = Voice();
  std::vector<uint8_t> work(voice.size());
  int32_t percents[4] = {0, 0, 0, 0};
  // Only the chosen effect gets a percent. With an argument of 0 the chain still runs, but at zero
  // strength.
  percents[static_cast<uint32_t>(effect)] = static_cast<int32_t>(state.range(0));
  uint32_t count = 0;
  // count comes back from the conversion and must be passed on to ApplyVoiceEffects with params.
  const voxdsp::VOICEEFFECTPARAMS params =
      voxdsp::VoiceEffectParamsFromPercents(1u << static_cast<uint32_t>(effect), percents, &count);
  for (auto _ : state) {
    state.PauseTiming();
    // The effects work in place, so work is refilled from the clean voice, untimed, before each
    // pass.
    work = voice;
    state.ResumeTiming();
    std::string error;
    // Processes the whole buffer, from byte 0 for work.size() bytes, as 22050 Hz 16-bit mono.
    if (!voxdsp::ApplyVoiceEffects({work.data(), work.size(), kRate, 16, 1}, 0, work.size(), params, count, &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(work.data());
  }
  // kIsRate divides the seconds of sound processed by elapsed time; for example, 2 iterations of
  // 300 s in 20 s would give 30.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}

void Pitch(benchmark::State& state) { RunEffect(state, voxdsp::VoiceEffect::kPitch); }
void Resample(benchmark::State& state) { RunEffect(state, voxdsp::VoiceEffect::kResample); }
void Comb(benchmark::State& state) { RunEffect(state, voxdsp::VoiceEffect::kComb); }
void Echo(benchmark::State& state) { RunEffect(state, voxdsp::VoiceEffect::kEcho); }

}  // namespace

// Fixed iteration counts bound each run, and UseRealTime reports wall-clock time.
BENCHMARK(Pitch)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Resample)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Comb)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Echo)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
