// Rendering a talking head to numbered BMP files: 10 s of voice at 25 fps, 320x240, over
// the synthetic sample model, with the mouth moving every 100 ms; and the whole main job:
// the voice as a WAV file, the frames, and the AVI movie made from them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/MediaInfo.h"
#include "exporters/avi/AviSink.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptFile.h"

namespace {

std::string WriteTalkingScript(const std::string& path, int ms) {
    CScriptFile s;
    const int rate = 22050, samples = rate * ms / 1000;
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t(8000 * std::sin(i * 0.05));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 3, 0);
    const int keys = ms / 100 + 1;
    s.SetKeyCount(keys);
    for (int i = 0; i < keys; ++i) {
        TPSKEY& k = s.Keys()[size_t(i)];
        k.time = i * 100;
        k.mouthHeight = uint8_t(i % 2 ? 200 : 20);
        k.mouthWidth = uint8_t(i % 3 ? 128 : 170);
        k.mouthPresent = 1;
    }
    s.Write(path.c_str(), 1);
    return path;
}

// A job over the synthetic sample model with 10 s of talking script in `dir`, set for
// 25 fps at 320x240; false (and the benchmark skipped) when the model cannot be loaded.
bool PrepareTalkingJob(benchmark::State& state, kernel::CRenderJob& job, const platform::io::PrivateTempDir& dir) {
    job.InitPlayer();
    job.CreateContext(320, 240);
    if (job.LoadTjm(QV_SOURCE_DIR "/data/models/synthetic.tjm") != 1) {
        state.SkipWithError("cannot load the sample model");
        return false;
    }
    const std::string script = WriteTalkingScript(dir.path() + "/talk.tps", 10000);
    job.LoadTps(script.c_str());
    job.SetAnimation(25, 320, 240, 256, 1);
    return true;
}

void BM_RenderTenSecondsToBmp(benchmark::State& state) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    dir.Create("qv-frames-bench-");
    kernel::CRenderJob job{0, kernel::MakeJobServices()};
    if (!PrepareTalkingJob(state, job, dir)) return;
    int frames = 0;
    for (auto _ : state) {
        job.Rng().Seed(1);
        if (job.RenderBmp((dir.path() + "/f").c_str(), 0) != 1) {
            state.SkipWithError("rendering failed");
            return;
        }
        frames = job.GetVisualCount();
    }
    state.counters["frames"] = frames;
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTenSecondsToBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10 s of speech to voice.wav, 250 BMP frames and an uncompressed AVI, one thread.
void BM_TenSecondsToFramesAndAvi(benchmark::State& state) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    dir.Create("qv-main-job-bench-");
    kernel::CRenderJob job{0, kernel::MakeJobServices()};
    if (!PrepareTalkingJob(state, job, dir)) return;
    const std::string frames = dir.path() + "/f", wave = dir.path() + "/voice.wav", work = dir.path() + "/";
    for (auto _ : state) {
        job.Rng().Seed(1);
        if (job.ExportWave(wave.c_str(), 0, 0) != 1 || job.RenderBmp(frames.c_str(), 0) != 1) {
            state.SkipWithError("rendering failed");
            return;
        }
        MEDIAINFO info;
        info.lpszFrameName = frames.c_str();
        info.lpszWaveName = wave.c_str();
        info.nFrameRate = 25, info.nWidth = 320, info.nHeight = 240;
        info.nFrameCount = job.GetVisualCount();
        CAviSink sink;
        sink.SetMediaInfo(&info);
        sink.SetupWorkingDirectory(work.c_str(), 0);
        if (!sink.Export(nullptr, (dir.path() + "/out.avi").c_str())) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenSecondsToFramesAndAvi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
