// The voice editor on five minutes of sound: the headless import with the mono fold, the
// undo snapshot, cut, paste and undo with 10,000 keys, and a CELP save. The process's peak
// memory is reported with every run (max_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "voxbench/WaveEditor.h"

namespace {

constexpr int kSeconds = 300;

// ru_maxrss is read as kilobytes, so dividing by 1024 gives megabytes. It is the peak so far for
// the whole process, not for one benchmark.
double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

const std::string& Folder() {
    // A function-local static is made on the first call and lives until exit. It also installs a
    // responder that answers OK to every message box, so dialogs raised during import or save do
    // not stop the run.
    static platform::io::PrivateTempDir dir = [] {
        platform::io::PrivateTempDir d;
        d.Create("voxbench-bench-");
        platform::win::SetMessageBoxResponder([](const platform::win::MessageBoxRecord&) { return platform::win::IDOK; });
        return d;
    }();
    return dir.path();
}

// Five minutes of 48 kHz 16-bit stereo speech-like sound.
const std::string& StereoWave() {
    // The file is written once, on the first call. BM_ImportWithMonoFold calls this before its
    // loop, so making the file is never timed.
    static const std::string path = [] {
        const std::string p = Folder() + "/stereo.wav";
        std::vector<int16_t> s(size_t(kSeconds) * 48000 * 2);
        // i/2 is the frame index, so both channels share the sine. Odd (right-channel) samples get
        // a 300 offset, so the channels differ and the fold has real work to do.
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(double(i / 2) * 0.031) + (i & 1) * 300);
        platform::wave::WriteWavFile(p, platform::wave::MakePcmFormat(48000, 16, 2),
                                     std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size() * 2));
        return p;
    }();
    return path;
}

// An editor holding five minutes of 48 kHz mono with 10,000 keys.
class BenchEditor : public CWaveEditor {
public:
    // Fills the editor's members directly instead of importing, so setup is fast and the content
    // is fixed.
    BenchEditor() {
        ApplyWindow(nullptr);
        format_ = platform::wave::MakePcmFormat(48000, 16, 1);
        format_.cbSize = 18;
        haveFormat_ = true;
        // 300 s * 96,000 bytes: 48,000 mono frames a second, 2 bytes each.
        samples_.assign(size_t(kSeconds) * 96000, 0);
        // Only the even (low) bytes get a pattern; the high bytes stay zero.
        for (size_t i = 0; i < samples_.size(); i += 2) samples_[i] = uint8_t(i * 7);
        sampleBytes_ = uint32_t(samples_.size());
        ResetView();
        // Capacity is made before keys_ is written by index. keyCount_ is set only after all
        // 10,000 keys are filled.
        EnsureKeyCapacity(10001);
        for (int i = 0; i < 10000; ++i) {
            VisualKey& k = keys_[size_t(i)];
            k.time = i * 30;
            k.mouthPresent = 1;
            k.expressionLevel = 128;
            // Expression index changes every 500 keys, cycling 0, 1, 2.
            k.expressionIndex = (i / 500) % 3;
        }
        keyCount_ = 10000;
    }
};

void BM_ImportWithMonoFold(benchmark::State& state) {
    const std::string path = StereoWave();
    for (auto _ : state) {
        CWaveEditor editor;
        editor.ApplyWindow(nullptr);
        if (editor.ImportWave(path.c_str(), nullptr, 0) != 0) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(editor.GetSampleBytes());
    }
    // 192,000 bytes a second is 48 kHz * 2 channels * 2 bytes: the stereo input read.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSeconds * 192000);
    state.counters["max_rss_mb"] = PeakMegabytes();
}
// The work runs on the editor's worker thread: wall-clock time.
BENCHMARK(BM_ImportWithMonoFold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoSnapshot(benchmark::State& state) {
    BenchEditor editor;
    for (auto _ : state) {
        // Only taking the snapshot is timed. Restoring it runs untimed, giving each iteration the
        // same starting editor.
        void* snapshot = editor.ReserveData();
        benchmark::DoNotOptimize(snapshot);
        state.PauseTiming();
        editor.RestoreData(snapshot);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSeconds * 96000);
    state.counters["max_rss_mb"] = PeakMegabytes();
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

// Minor page faults for the whole process so far; the difference across an edit attributes faults
// to it.
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// One edit on a fresh five-minute editor, timed alone; its page faults are counted
// (faults per edit).
void EditBench(benchmark::State& state, int which) {
    // which selects the timed edit: 0 cut, 1 paste, 2 undo.
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The editor is built untimed. Paste and undo each need an earlier cut, which is also
        // untimed; for paste, the selection is then collapsed to 20000 as the insertion point.
        auto editor = std::make_unique<BenchEditor>();
        editor->SetSelection(100000, 160000);
        if (which > 0) editor->Cut();
        if (which == 1) editor->SetSelection(20000, 20000);
        // The fault count is sampled just before the timed edit, and again just after it, both
        // while timing is paused.
        const long before = MinorFaults();
        state.ResumeTiming();
        if (which == 0) editor->Cut();
        if (which == 1) editor->Paste();
        if (which == 2) editor->Undo();
        state.PauseTiming();
        faults += MinorFaults() - before;
        // Destruction runs untimed, so freeing five minutes of samples is not charged to the edit.
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["max_rss_mb"] = PeakMegabytes();
    // kAvgIterations divides the total faults by iterations, giving faults per edit.
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
void BM_Cut(benchmark::State& state) { EditBench(state, 0); }
void BM_Paste(benchmark::State& state) { EditBench(state, 1); }
void BM_Undo(benchmark::State& state) { EditBench(state, 2); }
BENCHMARK(BM_Cut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);

void BM_SaveCelp(benchmark::State& state) {
    BenchEditor editor;
    const std::string path = Folder() + "/save.tps";
    for (auto _ : state)
        if (editor.SaveTPS(path.c_str(), 4, 0) != 0) state.SkipWithError("save failed");
    state.counters["max_rss_mb"] = PeakMegabytes();
}
// A single iteration: one save is measured.
BENCHMARK(BM_SaveCelp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
