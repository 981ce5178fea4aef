// CELP encode and decode speed on the speech fixture. The counters "x_realtime" (seconds of
// speech per second of work) and "rtf" (work per second of speech) are per core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"
#include "scriptfile/celp/Celp.h"

namespace {

// Reads the fixture from the source tree and exits with status 1 if it cannot be read. It then
// converts little-endian 16-bit bytes to samples, keeping only whole frames. Example: 1000 bytes
// give 500 samples, rounded down to a multiple of kCelpFrameSamples.
std::vector<int16_t> Speech() {
    platform::wave::WavData wav;
    const std::string path = std::string(QV_SOURCE_DIR) + "/scriptfile/celp/tests/data/speech8k.wav";
    if (!platform::wave::ReadWavFile(path, wav)) {
        std::fprintf(stderr, "celp_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<int16_t> s(wav.data.size() / 2 / kCelpFrameSamples * kCelpFrameSamples);
    // Low byte first, and the cast restores the sign: bytes 0x34, 0x12 give 0x1234, and 0xFF, 0xFF
    // give -1.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8));
    return s;
}

// Seconds of speech handled = samples / 8000 * iterations. kIsRate divides this by the run's time,
// and kInvert gives the reciprocal. Example: 10 s of speech, 100 iterations in 2 s gives
// x_realtime 500 and rtf 0.002.
void Report(benchmark::State& state, size_t samples) {
    const double seconds = static_cast<double>(samples) / 8000.0 * static_cast<double>(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["rtf"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CelpEncode(benchmark::State& state) {
    const auto speech = Speech();
    // Tables are set up before the coder is created and freed only after it is freed.
    CelpInitTables();
    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    CelpCreateEncoder(&config, &enc);
    CELPFRAME frame{};
    uint8_t bytes[kCelpFrameBytes];
    // One encoder serves every iteration, so its state carries over from the end of one pass into
    // the start of the next.
    for (auto _ : state) {
        for (size_t at = 0; at < speech.size(); at += kCelpFrameSamples) {
            CelpEncode(enc, &speech[at], &frame);
            // Packing to bytes is part of the timed work, as a writer of the coded stream would
            // pay for it.
            CelpPack(&frame, bytes);
            benchmark::DoNotOptimize(bytes);
        }
    }
    Report(state, speech.size());
    CelpFreeEncoder(enc);
    CelpFreeTables();
}
BENCHMARK(BM_CelpEncode)->Unit(benchmark::kMillisecond);

void BM_CelpDecode(benchmark::State& state) {
    const auto speech = Speech();
    CelpInitTables();
    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    CelpCreateEncoder(&config, &enc);
    std::vector<uint8_t> stream;
    // The whole stream is encoded and packed once, outside timing, so the timed loop measures only
    // unpack plus decode.
    for (size_t at = 0; at < speech.size(); at += kCelpFrameSamples) {
        CELPFRAME frame{};
        uint8_t bytes[kCelpFrameBytes];
        CelpEncode(enc, &speech[at], &frame);
        CelpPack(&frame, bytes);
        stream.insert(stream.end(), bytes, bytes + kCelpFrameBytes);
    }
    CelpFreeEncoder(enc);
    CelpDecoder* dec = nullptr;
    CelpCreateDecoder(&config, &dec);
    int16_t pcm[kCelpFrameSamples];
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kCelpFrameBytes) {
            CELPFRAME frame;
            CelpUnpack(&stream[at], &frame);
            CelpDecode(dec, &frame, pcm);
            benchmark::DoNotOptimize(pcm);
        }
    }
    // Both benchmarks report against the same speech length, so their counters can be compared
    // directly.
    Report(state, speech.size());
    CelpFreeDecoder(dec);
    CelpFreeTables();
}
BENCHMARK(BM_CelpDecode)->Unit(benchmark::kMillisecond);

}  // namespace
