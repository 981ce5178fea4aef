// Capturing from the null input device: a whole 5-minute take through the sound recorder
// on the test clock (as fast as the machine goes), and the wave-in stream alone on the real
// clock, with the buffers handed back from the window thread as the recorder does. The
// counters say whether any buffer or frame was lost.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/audio/null/NullAudio.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"
#include "voxbench/record/WaveRecorder.h"

using namespace platform::audio;
using namespace platform::win;

namespace {

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (auto* r = reinterpret_cast<voxbench::CWaveRecorder*>(GetWindowLongPtr(h, GWLP_USERDATA)))
        if (r->HandleDeviceMessage(msg, w, l)) return 0;
    return DefWindowProc(h, msg, w, l);
}

HWND MakeHost() {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, "RecorderBenchHost", &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "RecorderBenchHost";
        RegisterClass(wc);
    }
    return CreateWindowEx(0, "RecorderBenchHost", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// 300 s of 22,050 Hz mono on the test clock in 20 ms steps; the take must hold every byte
// of the limit and end within the 8 buffers queued at the limit.
void BM_FiveMinuteTakeOnTestClock(benchmark::State& state) {
    SetMessageBoxResponder([](const MessageBoxRecord&) { return IDOK; });
    int64_t takeBytes = 0, endMs = 0;
    for (auto _ : state) {
        auto clock = std::make_shared<TestClock>();
        NullAudioBackend input(clock), output(clock);
        HWND host = MakeHost();
        WAVEFORMATEX format{};
        {
            voxbench::CWaveRecorder recorder;
            SetWindowLongPtr(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&recorder));
            recorder.SetAudio(&input, &output);
            recorder.SetOwner(host);
            recorder.SetDialogMode(0);
            recorder.SetTimeLimit(300000);
            recorder.SetFormat(&format);
            if (!recorder.OpenInput() || !recorder.ToggleRecord()) state.SkipWithError("cannot record");
            while (recorder.IsRecording() && clock->NowMs() < 310000) {
                clock->Advance(20);
                Pump();
            }
            takeBytes = recorder.TakeBytes();
            endMs = clock->NowMs();
            SetWindowLongPtr(host, GWLP_USERDATA, 0);
        }
        DestroyWindow(host);
        Pump();
    }
    SetMessageBoxResponder(nullptr);
    state.counters["take_bytes"] = double(takeBytes);
    state.counters["lost_bytes"] = double(13230000 - takeBytes);
    state.counters["clock_ms_at_end"] = double(endMs);
}
BENCHMARK(BM_FiveMinuteTakeOnTestClock)->Unit(benchmark::kMillisecond)->Iterations(1);

// The stream alone in real time: 8 buffers of 200 ms re-queued from the window thread,
// range(0) seconds long; lost frames are sound that found no buffer queued.
void BM_RealTimeCapture(benchmark::State& state) {
    const int seconds = int(state.range(0));
    int64_t lost = 0, buffers = 0;
    for (auto _ : state) {
        NullAudioBackend backend;
        HWND host = MakeHost();
        auto notify = std::make_shared<WinWaveNotifyWindow>(host, kWaveInDataMessage);
        std::unique_ptr<WaveIn> in;
        const WAVEFORMATEX format = platform::wave::MakePcmFormat(22050, 16, 1);
        backend.OpenWaveIn("", format, [notify](WaveBuffer* b) { notify->PostDone(b); }, &in);
        std::vector<std::vector<char>> data(8, std::vector<char>(8820));
        std::vector<WaveBuffer> headers(8);
        for (int i = 0; i < 8; ++i) {
            headers[size_t(i)].data = data[size_t(i)].data();
            headers[size_t(i)].bytes = 8820;
            in->Prepare(&headers[size_t(i)]);
            in->AddBuffer(&headers[size_t(i)]);
        }
        in->Start();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        buffers = 0;
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            if (!GetMessage(&m, nullptr, 0, 0)) break;
            if (WaveBuffer* b = WaveBufferOfMessage(m.message, m.lParam, kWaveInDataMessage)) {
                ++buffers;
                in->AddBuffer(b);
            } else {
                DispatchMessage(&m);
            }
        }
        in->Reset();
        lost = in->LostFrames();
        in->Close();
        DestroyWindow(host);
        Pump();
    }
    state.counters["buffers"] = double(buffers);
    state.counters["lost_frames"] = double(lost);
}
BENCHMARK(BM_RealTimeCapture)->Arg(10)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
