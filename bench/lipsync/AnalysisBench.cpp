// The whole phone-loop analysis of a 60 s 44.1 kHz file through the engine interface, and
// its stages, on one core; the same with the trained networks committed in data/OsculaData
// on the harmonic file and on 60 s of espeak-ng speech; and the energy network grown to 384 state
// units, the cost of a larger trained set. Items are seconds of sound: 1 / items_per_second is the
// real-time factor (target 0.01 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lipsync/api/Murmex.h"
#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/core/PhoneSegCore.h"
#include "lipsync/frontend/FrontEnd.h"
#include "lipsync/network/EnergyNetwork.h"
#include "lipsync/network/MatVec.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"

namespace {

constexpr int32_t kStateUnits = 256;
constexpr int32_t kLargeStateUnits = 384;

// A data folder with the 256-state energy network and a 60 s speech-like file: 0.3 s of a
// 120 Hz harmonic voice, 0.2 s of quiet noise, repeated.
struct Fixture {
    platform::io::PrivateTempDir dir;
    std::string data, dataLarge, wav16, wav44, trained, wavSpeech;
    bool haveTrained = false;
    Fixture() {
        dir.Create("lipsync-bench-");
        data = dir.file("OsculaData");
        lipsync::WriteEnergyDataFolder(data, kStateUnits);
        dataLarge = dir.file("OsculaDataLarge");
        lipsync::WriteEnergyDataFolder(dataLarge, kLargeStateUnits);
        wav44 = write(44100, "a44.wav");
        wav16 = write(16000, "a16.wav");
        // The trained networks beside the energy folder's placeholders.
        trained = dir.file("Trained");
        lipsync::WriteEnergyDataFolder(trained, kStateUnits);
        haveTrained = true;
        for (const char* name : {"Wt16M9fs.dat", "Wt16M9bs.dat", "Wt8S9fs.dat", "Wt8S9bs.dat"}) {
            std::vector<uint8_t> bytes;
            haveTrained = haveTrained && platform::io::ReadFileBytes(std::string(QV_TRAINED_WEIGHTS) + "/" + name, bytes) &&
                          platform::io::WriteFileAtomically(trained + "/" + name, bytes);
        }
        // 60 s of the engine tests' spoken sentence, repeated.
        platform::wave::WavData speech;
        if (platform::wave::ReadWavFile(std::string(QV_SPEECH_WAV), speech) && !speech.data.empty()) {
            std::vector<uint8_t> bytes;
            const size_t want = size_t(speech.format.nSamplesPerSec) * 60 * 2;
            while (bytes.size() < want)
                bytes.insert(bytes.end(), speech.data.begin(),
                             speech.data.begin() + static_cast<std::ptrdiff_t>(std::min(speech.data.size(), want - bytes.size())));
            wavSpeech = dir.file("speech60.wav");
            platform::wave::WriteWavFile(wavSpeech, speech.format, bytes);
        }
    }
    std::string write(uint32_t rate, const char* name) {
        WAVEFORMATEX f{};
        f.wFormatTag = 1;
        f.nChannels = 1;
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = 16;
        f.nBlockAlign = 2;
        f.nAvgBytesPerSec = rate * 2;
        std::vector<uint8_t> bytes;
        uint32_t noise = 1;
        for (uint32_t i = 0; i < rate * 60; ++i) {
            double t = double(i) / rate, phase = std::fmod(t, 0.5);
            double v;
            if (phase < 0.3) {
                v = 0;
                for (int h = 1; h <= 20; ++h) v += std::sin(2 * M_PI * 120 * h * t) / h;
                v *= 6000 * std::sin(M_PI * phase / 0.3);
            } else {
                noise = noise * 1664525u + 1013904223u;
                v = (double(noise >> 16) / 65536.0 - 0.5) * 100;
            }
            int16_t s = static_cast<int16_t>(std::lround(v));
            bytes.push_back(static_cast<uint8_t>(s & 0xff));
            bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
        }
        std::string path = dir.file(name);
        platform::wave::WriteWavFile(path, f, bytes);
        return path;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Analyses one sound file over and over with the networks of one data folder.
void RunAnalysis(benchmark::State& state, const std::string& dataFolder, const std::string& wav) {
    MurmexShutdownLibrary();
    if (MurmexStartupLibrary(dataFolder.c_str()) != 0) state.SkipWithError("start-up failed");
    MurmexAnalysisSettings settings{sizeof(MurmexAnalysisSettings), 30, 0, -1, nullptr};
    int32_t phonemes = 0;
    for (auto _ : state) {
        MurmexAnalysis* a = nullptr;
        if (MurmexAnalyzeSoundFile(&a, wav.c_str(), nullptr, &settings) != 0) {
            state.SkipWithError("analysis failed");
            break;
        }
        MurmexGetNumPhonemes(a, &phonemes);
        MurmexFreeAnalysis(&a);
    }
    MurmexShutdownLibrary();
    state.counters["phonemes"] = phonemes;
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}

void Analysis(benchmark::State& state, bool rate44) {
    Fixture& f = fixture();
    RunAnalysis(state, f.data, rate44 ? f.wav44 : f.wav16);
}

// The same analysis with 384 state units in each network.
void AnalysisLarge(benchmark::State& state, bool rate44) {
    Fixture& f = fixture();
    RunAnalysis(state, f.dataLarge, rate44 ? f.wav44 : f.wav16);
}

void AnalysisTrained(benchmark::State& state, bool speech) {
    Fixture& f = fixture();
    if (!f.haveTrained || (speech && f.wavSpeech.empty())) {
        state.SkipWithError("no trained weight files or no speech file");
        return;
    }
    RunAnalysis(state, f.trained, speech ? f.wavSpeech : f.wav44);
}

void FrontEnd(benchmark::State& state) {
    lipsync::TDigitalAudio audio(fixture().wav16.c_str());
    for (auto _ : state) {
        lipsync::FeatureArray features;
        lipsync::TFrontEnd().Run(audio, features);
        lipsync::TFeatureNormaliser::Normalise(features);
        benchmark::DoNotOptimize(features.Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}

void NetworkPass(benchmark::State& state) {
    lipsync::TDigitalAudio audio(fixture().wav16.c_str());
    lipsync::PhoneSegCore core;
    core.DataFiles().SetFolder(fixture().data);
    for (auto _ : state) {
        lipsync::PosteriorArray posteriors;
        core.Posteriors(audio, posteriors);  // front end, both networks, merge
        benchmark::DoNotOptimize(posteriors.Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 60);
}

// One network step's product: (N - c0) x c0 for 256 state units.
void MatVec(benchmark::State& state, lipsync::MatVecKernel kernel) {
    if (kernel == lipsync::SmatVecAvx2 && !lipsync::ProcessorHasAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    lipsync::WeightFileContents w = lipsync::EnergyNetwork(kStateUnits);
    std::vector<float> y(static_cast<size_t>(w.n - w.c0));
    for (auto _ : state) {
        kernel(w.n - w.c0, w.c0, w.weights.data(), w.initial.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (w.n - w.c0) * w.c0);
}

}  // namespace

BENCHMARK_CAPTURE(Analysis, phone_loop_60s_44100, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Analysis, phone_loop_60s_16000, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AnalysisLarge, phone_loop_60s_44100_384, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AnalysisLarge, phone_loop_60s_16000_384, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AnalysisTrained, phone_loop_60s_44100, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(AnalysisTrained, phone_loop_60s_speech_22050, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrontEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(NetworkPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MatVec, scalar, lipsync::SmatVecScalar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MatVec, avx2, lipsync::SmatVecAvx2)->Unit(benchmark::kMicrosecond);
