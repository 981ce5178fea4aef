// Dialog 101 over the workers of a windowed editor: what each job shows, the time spent
// on the virtual clock, the analysis estimate and the speed it records.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/win/WinMessages.h"
#include "voxbench/EditorEngine.h"
#include "voxbench/dialogs/tests/WindowedEditor.h"

namespace {

using namespace dialogtest;

// The job text and progress-bar range read when a progress dialog appears.
struct Shown {
    std::string job;
    int low, high;
};

class ProgressDialog : public WindowedEditor {};

// A stereo import opens two dialogs in turn, the load and then the fold, both with the upper bound
// 430. The folded mono samples must equal those of a windowless import.
TEST_F(ProgressDialog, ImportOfStereoShowsTheLoadThenTheFoldWithTheirRanges) {
    // 10 s of 44,100 Hz 16-bit stereo: 1,764,000 bytes and 441,000 frames.
    std::vector<uint8_t> data(1764000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    const std::string path =
        voxtest::WriteWav(root_.file("stereo.wav"), platform::wave::MakePcmFormat(44100, 16, 2), data);
    std::vector<Shown> shown;
    SetDialogResponder([&](HWND dialog) {
        int range[2] = {-1, -1};
        // PBM_GETRANGE writes the low and high bounds into the two ints that lParam points to, in
        // that order.
        SendDlgItemMessage(dialog, 1002, PBM_GETRANGE, 0, LPARAM(range));
        shown.push_back({ItemText(dialog, 1001), range[0], range[1]});
    });
    ASSERT_EQ(editor_->ImportWave(path.c_str(), nullptr, 0), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].job, "Loading audio file..");
    EXPECT_EQ(shown[0].high, 430);
    EXPECT_EQ(shown[1].job, "Resampling audio data..");
    EXPECT_EQ(shown[1].high, 430);
    EXPECT_EQ(shown[1].low, 0);
    // The fold gave the same samples the windowless import gives.
    ASSERT_NE(editor_->GetWaveFormat(), nullptr);
    EXPECT_EQ(editor_->GetWaveFormat()->nChannels, 1);
    // 441,000 mono 16-bit frames make 882,000 bytes.
    EXPECT_EQ(editor_->GetSampleBytes(), 882000u);
    voxtest::TestEditor headless;
    ASSERT_EQ(headless.ImportWave(path.c_str(), nullptr, 0), 0);
    ASSERT_EQ(headless.GetSampleBytes(), editor_->GetSampleBytes());
    EXPECT_EQ(0, std::memcmp(headless.GetSamples(), editor_->GetSamples(), headless.GetSampleBytes()));
    // Once the import is over, no progress bar is left under the top window.
    EXPECT_EQ(GetDlgItem(top_, 1002), nullptr);
}

int g_progressMessages = 0;
// A message-filter hook sees the messages of the dialog's own loop; this counts the PBM_SETPOS
// ones that the load posts to the dialog.
LRESULT CountProgress(int, WPARAM, LPARAM l) {
    if (reinterpret_cast<const MSG*>(l)->message == PBM_SETPOS) ++g_progressMessages;
    return 0;
}

TEST_F(ProgressDialog, MonoWaveNeedsNoFoldAndTheLoadPostsAtMostEvery50Ms) {
    // 10 s of 22,050 Hz mono: 54 pieces of 8 KB read while the clock stands still.
    const std::string path = voxtest::WriteWav(root_.file("mono.wav"), platform::wave::MakePcmFormat(22050, 16, 1),
                                               voxtest::Bytes(voxtest::Ramp(220500)));
    std::vector<std::string> jobs;
    SetDialogResponder([&](HWND dialog) { jobs.push_back(ItemText(dialog, 1001)); });
    g_progressMessages = 0;
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, CountProgress, nullptr, 0);
    ASSERT_EQ(editor_->ImportWave(path.c_str(), nullptr, 0), 0);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(jobs, std::vector<std::string>{"Loading audio file.."});
    // 441,000 bytes read in 8 KB pieces take 54 reads. With the virtual clock standing still, the
    // 50 ms limit lets only the first and the last position through.
    EXPECT_LE(g_progressMessages, 2);  // the first piece and the last
    EXPECT_EQ(editor_->GetSampleBytes(), 441000u);
}

// An engine whose analysis waits until the test lets it go.
struct HeldEngine : voxtest::TableEngine {
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
    };
    // The gate is shared by the factory lambda, every engine it makes and the test, so it outlives
    // whichever of them ends first.
    std::shared_ptr<Gate> gate;
    int32_t Analyze(MurmexAnalysis** result, const char* file, const MurmexAnalysisSettings* s) override {
        std::unique_lock lock(gate->m);
        // Holds the analysis on the worker until the test opens the gate, so the dialog stays up
        // while the clock is moved.
        gate->cv.wait(lock, [&] { return gate->open; });
        return TableEngine::Analyze(result, file, s);
    }
};

// With 163,840 samples at 2,000 ms per 16,384, the estimate is 10 × 2,000 = 20,000 ms. The clock
// then moves 1,500 + 500 + 18,000 = 20,000 ms. On close the speed is recorded as 20,000 × 16,384 /
// 163,840 = 2,000, the value already stored.
TEST_F(ProgressDialog, AnalysisShowsTimeSpentAndTheEstimateBarAndRecordsItsSpeed) {
    auto gate = std::make_shared<HeldEngine::Gate>();
    voxbench::SetEngineFactory([gate] {
        auto e = std::make_unique<HeldEngine>();
        e->gate = gate;
        return e;
    });
    // 163,840 samples at 2,000 ms per 16,384: an estimate of 20 s.
    editor_->SetWave(voxtest::Ramp(163840), 22050);
    // The stored speed is what the timer uses to form the estimate.
    editor_->PutAnalysisPerformance(2000);
    ASSERT_EQ(editor_->AnalysisSpeed(), 2000u);

    std::vector<std::string> texts;
    int bar = -1;
    std::string job;
    SetDialogResponder([&](HWND dialog) {
        job = ItemText(dialog, 1001);
        texts.push_back(ItemText(dialog, 1000));
        // Pumping delivers the start message that the dialog posted to itself, which starts the
        // worker.
        wintest::Pump();  // the worker starts, and waits in the engine
        // After 1,500 ms the time text reads one second, and after 2,000 ms it reads two.
        for (DWORD step : {1500u, 500u}) {
            AdvanceClock(step);
            wintest::Pump();
            texts.push_back(ItemText(dialog, 1000));
        }
        AdvanceClock(18000);
        wintest::Pump();
        bar = int(SendDlgItemMessage(dialog, 1002, PBM_GETPOS, 0, 0));
        {
            // The flag is set under the mutex and then notified, so the engine's wait predicate
            // cannot miss it.
            std::lock_guard lock(gate->m);
            gate->open = true;
        }
        gate->cv.notify_all();
    });
    editor_->AnalysisWave(root_.file("voice.wav").c_str());
    // Restoring the default factory keeps the held engine out of later tests.
    voxbench::SetEngineFactory(nullptr);
    EXPECT_EQ(job, "Analyzing voice..");
    EXPECT_EQ(texts, (std::vector<std::string>{"starting progress...", "spent 1 second...", "spent 2 seconds..."}));
    EXPECT_EQ(bar, 30);
    // 20 s for 163,840 samples is the 2,000 already stored.
    EXPECT_EQ(editor_->AnalysisSpeed(), 2000u);
}

// Saving at quality 2 shows only the encoding job. The file must load back as 22,050 samples at
// 22,050 Hz, about 1,000 ms, within 2 ms.
TEST_F(ProgressDialog, SaveEncodesUnderTheDialog) {
    editor_->SetWave(voxtest::Ramp(22050), 22050);
    std::vector<std::string> jobs;
    SetDialogResponder([&](HWND dialog) { jobs.push_back(ItemText(dialog, 1001)); });
    const std::string path = root_.file("saved.tps");
    ASSERT_EQ(editor_->SaveTPS(path.c_str(), 2, 0), 0);
    EXPECT_EQ(jobs, std::vector<std::string>{"Encoding audio data.."});
    voxtest::TestEditor loaded;
    ASSERT_EQ(loaded.LoadTPS(path.c_str()), 0);
    EXPECT_NEAR(loaded.GetTotalTime(), 1000, 2);
}

}  // namespace
