// How late the editor's playback announces each key: a run over three seconds of sound
// with a key every 40 ms on the null device in real time, its done notices coming back
// through a window's message loop as they would in the editor. For every Visual the delay
// from the moment its buffer starts to sound (the run's start plus the buffer's begin
// time) is taken; the 50th and 95th percentiles and the largest are printed and reported
// as counters (ms). The goal: the 95th percentile within 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/audio/null/NullAudio.h"
#include "platform/win/User.h"
#include "voxbench/WaveNotify.h"
#include "voxbench/playback/WavePlayback.h"

namespace {

namespace win = platform::win;
using Clock = std::chrono::steady_clock;

voxbench::CWavePlayback* gPlayback = nullptr;
bool gEnded = false;

win::LRESULT NotifyProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == platform::audio::kWaveOutDoneMessage) {
        if (gPlayback) gPlayback->OnBufferDone(w, l);
        return 0;
    }
    if (msg == voxbench::CWavePlayback::kEndOfPlayMessage) {
        gEnded = true;
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

class Delays final : public CWaveNotify {
public:
    void Visual(YKVISUALINFO* v) override {
        const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ms.push_back(now - double(v->time - startMs));
    }
    Clock::time_point start;
    uint32_t startMs = 0;
    std::vector<double> ms;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_PlaybackVisualDelay(benchmark::State& state) {
    win::WNDCLASS wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = "QvPlaybackTimingBench";
    win::RegisterClass(wc);
    win::HWND window = win::CreateWindowEx(0, "QvPlaybackTimingBench", "notify", 0, 0, 0, 10, 10, nullptr, nullptr,
                                           nullptr, nullptr);
    const WAVEFORMATEX format = platform::wave::MakePcmFormat(22050, 16, 1);
    const int seconds = 3;
    std::vector<uint8_t> samples(size_t(format.nAvgBytesPerSec) * seconds);
    std::vector<VisualKey> keys(size_t(seconds * 1000 / 40 + 1));
    for (size_t i = 0; i < keys.size(); ++i) keys[i].time = int32_t(i * 40);

    platform::audio::NullAudioBackend backend;  // real time
    Delays delays;
    for (auto _ : state) {
        voxbench::CWavePlayback playback(&delays, &backend);
        gPlayback = &playback;
        playback.SetNotifyWindow(window);
        gEnded = false;
        if (!playback.Open(&format, samples.data(), uint32_t(samples.size()), keys.data(), int(keys.size()))) {
            state.SkipWithError("the null device did not open");
            break;
        }
        delays.start = Clock::now();
        delays.startMs = 0;
        playback.Start(0, seconds * 1000);
        win::MSG m;
        while (!gEnded && win::GetMessage(&m, nullptr, 0, 0) > 0) win::DispatchMessage(&m);
        gPlayback = nullptr;
    }
    const double p50 = Percentile(delays.ms, 0.5), p95 = Percentile(delays.ms, 0.95);
    const double worst = delays.ms.empty() ? 0 : *std::max_element(delays.ms.begin(), delays.ms.end());
    std::printf("Visual delay over %zu keys: p50 %.2f ms, p95 %.2f ms, max %.2f ms\n", delays.ms.size(), p50, p95,
                worst);
    state.counters["visuals"] = double(delays.ms.size());
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["max_ms"] = worst;
    win::DestroyWindow(window);
}
// Real time: each run takes as long as its sound.
BENCHMARK(BM_PlaybackVisualDelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
