// How fast the wave player makes its buffers: ten seconds of voice with a key every 40 ms
// played through the null backend on a test clock that jumps 40 ms at a time, so every
// buffer is decoded, queued, finished and answered by a done notice on the stream's thread.
// Reported as voice seconds per second (items) and PCM bytes per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <vector>

#include "kernel/player/WavePlayer.h"
#include "platform/audio/null/NullAudio.h"
#include "scriptfile/ScriptFile.h"

namespace {

class StopPlayer final : public kernel::CPlayerBase {
public:
    int AudioStop() override { return stopped = true, 0; }
    std::atomic<bool> stopped{false};
};

// Argument: the script quality (1: delta at 22050 Hz, 3: delta at 8000 Hz, 4: CELP).
void BM_WavePlayerPlays(benchmark::State& state) {
    const int rate = 22050, seconds = 10;
    std::vector<int16_t> pcm(static_cast<size_t>(rate) * seconds);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * (150 + 100 * std::sin(i * 1e-4)) * double(i) / rate));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    CScriptFile script;
    script.SetText("", 0);
    script.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size() * 2),
                       static_cast<int>(state.range(0)), 0);
    int keyCount = seconds * 1000 / 40;
    std::vector<TPSKEY> keys(static_cast<size_t>(keyCount));
    for (int i = 0; i < keyCount; ++i) keys[i].time = 40 * i;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto clock = std::make_shared<platform::audio::TestClock>();
        platform::audio::NullAudioBackend backend(clock);
        StopPlayer player;
        kernel::CWavePlayer wave(&player, &backend);
        wave.Open(&script.m_param, script.m_voiceData.data(), &keyCount, keys.data(), script.m_voice.codec);
        wave.Start();
        while (!player.stopped) clock->Advance(40);
        bytes += int64_t(script.m_param.sampleCount) * script.m_param.bitsPerSample / 8;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * seconds);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WavePlayerPlays)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
