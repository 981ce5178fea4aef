// Frames per second of the AVI path at 320x240: our writer alone, the BMP reader, and a
// whole export (BMP frames + WAV -> silent AVI -> merged AVI -> output).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/DigitHelper.h"
#include "exporters/avi/AviSink.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/media/AviWriter.h"
#include "platform/media/BmpImage.h"
#include "platform/media/FourCC.h"
#include "platform/wave/WavFile.h"

using namespace platform::media;

namespace {

// Frame size and rate shared by every benchmark here; at 25 fps one frame spans 1/25 s, which the
// audio sizes below are derived from.
constexpr int kWidth = 320, kHeight = 240, kFps = 25;

// Fills every byte of a 24-bit DIB with i * 7 + seed, truncated to 8 bits, so the picture is not
// uniform and different seeds give different frames. Example: seed 1, byte 37 gives 37 * 7 + 1 =
// 260, stored as 4.
Dib24 Frame(int seed) {
    Dib24 d = MakeDib24(kWidth, kHeight);
    for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i * 7 + size_t(seed));
    return d;
}

// Each iteration opens a fresh writer on the same file and writes `frames` key frames, each
// followed by one frame's worth of audio. Only the result of Close is checked. Items are counted
// per frame, so the reported rate is frames per second.
void BM_AviWriterFrames(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("qvbench");
    const int frames = static_cast<int>(state.range(0));
    Dib24 f = Frame(1);
    // 22050 samples/s * 2 bytes / 25 fps = 1764 bytes, which is one frame's span of 16-bit mono
    // PCM.
    std::vector<uint8_t> sound(22050 * 2 / kFps);
    WAVEFORMATEX pcm = platform::wave::MakePcmFormat(22050, 16, 1);
    AviVideoSetup v;
    v.width = kWidth;
    v.height = kHeight;
    v.rate = kFps;
    v.handler = FourCC("DIB ");
    // The image size is taken from the same DIB whose bits are written, so the header agrees with
    // every frame's byte count.
    v.imageSize = f.imageSize();
    for (auto _ : state) {
        AviWriter w;
        w.Open(dir.file("w.avi"), v, &pcm);
        for (int i = 0; i < frames; ++i) {
            w.WriteVideo(f.bits, true);
            w.WriteAudio(sound);
        }
        if (!w.Close()) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
// 250 frames is 10 s of video at 25 fps. Real time is used because the work is mostly file
// writing.
BENCHMARK(BM_AviWriterFrames)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BmpDecode(benchmark::State& state) {
    // The frame is encoded once, outside the timing. Each iteration decodes the same file into the
    // same reused Dib24.
    std::vector<uint8_t> file = EncodeBmp24(Frame(2));
    Dib24 out;
    for (auto _ : state) {
        DecodeBmp(file, out);
        benchmark::DoNotOptimize(out.bits.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BmpDecode)->UseRealTime();

// The frames and the WAV are written once before timing. Each iteration builds a new sink that
// exports them to the same output path.
void BM_AviSinkExport(benchmark::State& state) {
    platform::io::PrivateTempDir dir;
    dir.Create("qvbench");
    const int frames = static_cast<int>(state.range(0));
    std::string tmpl = dir.file("f");
    for (int i = 0; i < frames; ++i)
        platform::io::WriteFileAtomically(FrameFileName(tmpl, i), EncodeBmp24(Frame(i)));
    // Sound length matches the video: 22050 * 2 * 250 / 25 = 441000 bytes, or 10 s. The product is
    // computed in size_t.
    std::vector<uint8_t> sound(size_t(22050) * 2 * size_t(frames) / kFps);
    std::string wav = dir.file("v.wav");
    platform::wave::WriteWavFile(wav, platform::wave::MakePcmFormat(22050, 16, 1), sound);
    MEDIAINFO info;
    // `info` keeps raw pointers into `tmpl` and `wav`. Both strings live until the function
    // returns, so the pointers stay valid through the loop.
    info.lpszFrameName = tmpl.c_str();
    info.lpszWaveName = wav.c_str();
    info.nFrameRate = kFps;
    info.nWidth = kWidth;
    info.nHeight = kHeight;
    info.nFrameCount = frames;
    info.nOption = 0;
    // The working directory is passed with a trailing slash.
    std::string work = dir.path() + "/";
    for (auto _ : state) {
        CAviSink sink;
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(work.c_str(), 0);
        if (!sink.Export(nullptr, dir.file("out.avi").c_str())) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_AviSinkExport)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
