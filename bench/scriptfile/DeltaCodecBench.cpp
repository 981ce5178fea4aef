// Throughput of the adaptive-delta codec and of the 8 kHz resampler, in bytes of 16-bit
// PCM per second. The input is a speech-like signal (a gliding tone with pauses).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/wave/WaveFormat.h"
#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/DeltaEncoder.h"
#include "scriptfile/Resample.h"

namespace {

// Returns rate * seconds mono 16-bit samples as little-endian bytes. It is fully deterministic, so
// every run encodes the same input.
std::vector<uint8_t> speechLike(int rate, int seconds) {
    std::vector<uint8_t> out;
    const int n = rate * seconds;
    out.reserve(2 * static_cast<size_t>(n));
    double phase = 0;
    uint32_t noise = 12345;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The frequency glides between 50 and 250 Hz at 0.7 Hz. Accumulating phase keeps the wave
        // continuous while the frequency changes.
        phase += 2 * M_PI * (150 + 100 * std::sin(2 * M_PI * 0.7 * t)) / rate;
        // A fixed-seed linear congruential step. noise >> 20 keeps the top 12 bits (0..4095), and
        // subtracting 2048 centres the noise at -2048..2047.
        noise = noise * 1664525u + 1013904223u;
        // Windows are rate/5 samples (200 ms), and every fifth is silent. At 22050 Hz that is
        // samples 17640..22049 of each second.
        const bool pause = (i / (rate / 5)) % 5 == 4;
        // The peak is at most 9000 + 3000 + 2048 = 14048, inside the int16 range.
        const double v = pause ? 0 : 9000 * std::sin(phase) + 3000 * std::sin(3 * phase) + double(int(noise >> 20) - 2048);
        const auto s = static_cast<int16_t>(v);
        // Low byte first, then the high byte: little-endian PCM.
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

// Arguments: target rate (0 = source), bits per code.
void BM_DeltaEncode(benchmark::State& state) {
    const int rate = 22050;
    // 10 s at 22050 Hz is 441,000 bytes.
    const auto pcm = speechLike(rate, 10);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    for (auto _ : state) {
        // A fresh encoder each iteration keeps state from one pass out of the next.
        CDeltaEncoder enc;
        enc.m_param.sampleRate = static_cast<int32_t>(state.range(0));
        enc.m_param.bitsPerCode = static_cast<int32_t>(state.range(1));
        enc.m_param.codeMode = 2;
        int r = enc.Encode(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size()));
        benchmark::DoNotOptimize(r);
        // GetData(nullptr) yields the encoded length (BM_DeltaDecode sizes its buffer from it),
        // which keeps the result live.
        benchmark::DoNotOptimize(enc.GetData(nullptr));
    }
    // Counts the 16-bit input bytes, not the encoded output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}
BENCHMARK(BM_DeltaEncode)->Args({0, 4})->Args({0, 3})->Args({8000, 3})->Args({0, 2})->Unit(benchmark::kMillisecond);

// Arguments: bits per code. Bytes counted are the decoded 16-bit PCM.
void BM_DeltaDecode(benchmark::State& state) {
    const int rate = 22050;
    const auto pcm = speechLike(rate, 10);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    // Encoding happens once, untimed. The decoder reuses enc.m_param, so it reads the stream with
    // the parameters that made it.
    CDeltaEncoder enc;
    enc.m_param.bitsPerCode = static_cast<int32_t>(state.range(0));
    enc.m_param.codeMode = 2;
    enc.Encode(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size()));
    // Two calls: the null call gives the length, the second copies the stream out.
    std::vector<uint8_t> data(static_cast<size_t>(enc.GetData(nullptr)));
    enc.GetData(data.data());
    std::vector<char> out(pcm.size());
    for (auto _ : state) {
        // Each pass needs a fresh decoder, with SetStream and Prepare done before Decode.
        CDeltaDecoder dec;
        dec.SetStream(data.data(), &enc.m_param);
        dec.Prepare();
        benchmark::DoNotOptimize(dec.Decode(out.data(), static_cast<int>(out.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_DeltaDecode)->Arg(4)->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond);

// Arguments: source rate, channels. Bytes counted are the 16-bit input.
void BM_ResampleTo8kMono(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    auto mono = speechLike(rate, 10);
    std::vector<uint8_t> pcm;
    // Stereo input interleaves each mono sample twice, 2 bytes per channel, so both channels carry
    // identical data.
    if (channels == 1) {
        pcm = mono;
    } else {
        for (size_t i = 0; i < mono.size(); i += 2)
            for (int c = 0; c < 2; ++c) pcm.insert(pcm.end(), {mono[i], mono[i + 1]});
    }
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, static_cast<uint16_t>(channels));
    const char* in = reinterpret_cast<const char*>(pcm.data());
    const unsigned bytes = static_cast<unsigned>(pcm.size());
    // The null call gives the output size in bytes. Halving converts it to shorts, and one more
    // gives slack for an odd byte count.
    std::vector<short> out(static_cast<size_t>(ResampleTo8kMono(&f, in, bytes, nullptr)) / 2 + 1);
    for (auto _ : state) benchmark::DoNotOptimize(ResampleTo8kMono(&f, in, bytes, out.data()));
    // Counts the input bytes, so stereo at 44100 Hz counts four times as many bytes per second as
    // mono at 22050.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
}
BENCHMARK(BM_ResampleTo8kMono)->Args({22050, 1})->Args({44100, 2})->Args({16000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
