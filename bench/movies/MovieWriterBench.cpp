// The movie writer converting a 256x256, 15 frames per second AVI (as the AVI exporter
// writes it) into WMV, MOV and RealMedia with the exporters' codecs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/io/TempDir.h"
#include "platform/media/AviWriter.h"
#include "platform/media/FourCC.h"
#include "platform/media/MovieWriter.h"

namespace {

using namespace platform::media;

// A silent-free AVI of `seconds` in a private folder, made once per length.
const std::string& sourceAvi(int seconds) {
    // The folder and both paths are static, so each source AVI is written once per process and
    // reused by every benchmark; lengths under 100 s share slot 0 and longer ones slot 1.
    static platform::io::PrivateTempDir dir;
    static std::string paths[2];
    std::string& path = paths[seconds >= 100 ? 1 : 0];
    if (!path.empty()) return path;
    if (dir.path().empty()) dir.Create("qv-moviebench-");
    path = dir.file("src" + std::to_string(seconds) + ".avi");
    AviVideoSetup v;
    v.width = v.height = 256;
    v.rate = 15;
    v.handler = FourCC("DIB ");
    // 24-bit DIB frames: 256 * 256 * 3 = 196,608 bytes each.
    v.imageSize = 256 * 256 * 3;
    WAVEFORMATEX a{};
    // PCM mono at 22,050 Hz and 16 bits: two bytes per block and 22,050 * 2 = 44,100 bytes per
    // second.
    a.wFormatTag = 1;
    a.nChannels = 1;
    a.nSamplesPerSec = 22050;
    a.wBitsPerSample = 16;
    a.nBlockAlign = 2;
    a.nAvgBytesPerSec = 44100;
    AviWriter w;
    w.OpenNew(path, v, &a);
    // One video frame at 15 fps covers 44,100 / 15 = 2,940 bytes of sound, that is 1,470 samples.
    std::vector<uint8_t> frame(v.imageSize), sound(44100 / 15 * 1);
    for (int i = 0; i < seconds * 15; ++i) {
        for (size_t p = 0; p < frame.size(); ++p) frame[p] = static_cast<uint8_t>((p / 3 % 256) + i * ((p % 3) + 1));
        for (size_t s = 0; s + 1 < sound.size(); s += 2) {
            // i * 1470 + s / 2 is the running sample index, so the sine continues across frames;
            // 9000 keeps it inside the int16 range, and each sample is stored low byte first.
            auto x = static_cast<int16_t>(std::sin((i * 1470 + s / 2) * 0.0855) * 9000);
            sound[s] = static_cast<uint8_t>(x & 0xFF);
            sound[s + 1] = static_cast<uint8_t>((x >> 8) & 0xFF);
        }
        w.WriteVideo(frame, true);
        w.WriteAudio(std::span<const uint8_t>(sound.data(), 2940));
    }
    w.Close();
    return path;
}

void convert(benchmark::State& state, const char* container, const char* video, const char* audio) {
    const std::string& src = sourceAvi(static_cast<int>(state.range(0)));
    platform::io::PrivateTempDir out;
    out.Create("qv-moviebench-out-");
    for (auto _ : state) {
        auto source = OpenAviMovieSource(src);
        MovieSettings s;
        s.container = container;
        s.videoCodec = video;
        s.audioCodec = audio;
        MovieWriter w;
        std::string error;
        // The source is reopened each pass and the output overwrites the same file, so every pass
        // does one whole conversion.
        if (!w.Write(*source, s, out.file("out"), &error)) state.SkipWithError(error.c_str());
    }
    // Seconds of movie times iterations as a rate: divided by the measured time it gives seconds
    // of movie converted per second, above 1 when faster than real time.
    state.counters["x_real_time"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_Wmv(benchmark::State& state) { convert(state, "asf", "wmv2", "wmav2"); }
void BM_Mov(benchmark::State& state) { convert(state, "mov", "libx264", "aac"); }
void BM_Rm(benchmark::State& state) { convert(state, "rm", "rv20", "ac3"); }

}  // namespace

BENCHMARK(BM_Wmv)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mov)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rm)->Arg(10)->Unit(benchmark::kMillisecond);
