// Fuzzes the wave player with what a hostile script can hand it: voice parameters, keys
// (unsorted, negative, far off, with word positions), encoded data of either codec, a seek,
// pauses and early closes. The voice is played on a test clock until it ends; it must end
// within the time its claimed length allows.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/player/WavePlayer.h"
#include "platform/audio/null/NullAudio.h"

namespace {

class EndPlayer final : public kernel::CPlayerBase {
public:
    int AudioStop() override { return ++stops, 0; }
    int RecVisual(const void* key) override {
        volatile int32_t t = static_cast<const TPSKEY*>(key)->time;  // the key must be readable
        (void)t;
        return 0;
    }
    std::atomic<int> stops{0};
};

struct Input {
    const uint8_t* p;
    size_t n;
    template <typename T>
    T take() {
        T v{};
        const size_t k = n < sizeof v ? n : sizeof v;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const uint8_t control = in.take<uint8_t>();
    const int codec = (control & 1) ? 2 : 1;
    static const int kRates[] = {8000, 11025, 22050, 1000};
    TPSVOICEPARAM param;
    param.sampleRate = kRates[(control >> 1) & 3];
    param.bitsPerCode = 1 + in.take<uint8_t>() % 5;
    param.codeMode = in.take<uint8_t>() & 1;
    param.runLength = in.take<uint8_t>() & 1;
    param.bitsPerSample = (control & 8) ? 8 : 16;
    param.sampleCount = static_cast<int32_t>(in.take<uint16_t>() % 24000);  // at most 24 s at 1000 Hz
    int keyCount = in.take<uint8_t>() % 48;
    std::vector<TPSKEY> keys(static_cast<size_t>(keyCount) + 1);
    for (int i = 0; i < keyCount; ++i) {
        keys[i].time = in.take<int16_t>() * ((control & 16) ? 1 : 7);
        keys[i].aux = in.take<int8_t>();
    }
    const int seek = in.take<int16_t>();
    std::vector<uint8_t> voice(in.p, in.p + in.n);
    if (voice.empty()) voice.push_back(0);
    param.dataSize = static_cast<int32_t>(voice.size());

    auto clock = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend(clock);
    EndPlayer player;
    {
        kernel::CWavePlayer wave(&player, &backend);
        if (!wave.Open(&param, voice.data(), &keyCount, keys.data(), codec)) return 0;
        if (seek >= 0) wave.Seek(seek);
        wave.Start();
        // Claimed length plus one buffer's worth of slack, in 50 ms steps.
        const int64_t limitMs = int64_t(param.sampleCount) * 1000 / (codec == 2 ? 8000 : param.sampleRate) + 400;
        int64_t ms = 0;
        for (; wave.IsOpen() && ms <= limitMs; ms += 50) {
            if ((control & 32) && ms == 100) wave.Pause();
            if ((control & 32) && ms == 150) wave.Resume();
            if ((control & 64) && ms == 200) wave.Close(control & 128);
            clock->Advance(50);
        }
        if (wave.IsOpen()) {
            std::fprintf(stderr, "the voice did not end within %lld ms\n", static_cast<long long>(limitMs));
            std::abort();
        }
    }
    if (player.stops.load() < 1) {
        std::fprintf(stderr, "playing ended without a stop\n");
        std::abort();
    }
    return 0;
}
