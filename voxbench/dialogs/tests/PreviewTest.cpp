// Dialog 107: how long and at which rate the preview plays, OK stopping it, and a wave-less
// preview that closes by itself. The sound goes to a device that only records what it gets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/audio/AudioBackend.h"
#include "platform/win/WinMessages.h"
#include "voxbench/dialogs/PreviewState.h"
#include "voxbench/dialogs/tests/WindowedEditor.h"

namespace {

using namespace dialogtest;
using namespace platform::audio;

// Written by the preview worker through the backend and read by the test thread, so every access
// goes through m.
struct Played {
    std::mutex m;
    WAVEFORMATEX format{};
    uint64_t bytes = 0;
    int opens = 0, writes = 0, resets = 0;
};

// An output that accepts every call. It adds up the bytes and the number of writes, and counts
// resets, which is how stopping the preview shows up.
class RecordingOut final : public WaveOut {
public:
    RecordingOut(Played* played, const WAVEFORMATEX& format) : played_(played), format_(format) {}
    AudioResult Prepare(WaveBuffer*) override { return AudioResult::Ok; }
    AudioResult Unprepare(WaveBuffer*) override { return AudioResult::Ok; }
    AudioResult Write(WaveBuffer* b) override {
        std::lock_guard lock(played_->m);
        played_->bytes += b->bytes;
        ++played_->writes;
        return AudioResult::Ok;
    }
    AudioResult Pause() override { return AudioResult::Ok; }
    AudioResult Restart() override { return AudioResult::Ok; }
    AudioResult Reset() override {
        std::lock_guard lock(played_->m);
        ++played_->resets;
        return AudioResult::Ok;
    }
    AudioResult Close() override { return AudioResult::Ok; }
    // Reports the format the output was opened with, as recorded by the backend.
    const WAVEFORMATEX& Format() const override { return format_; }

private:
    Played* played_;
    WAVEFORMATEX format_;
};

// Lists no devices. Each OpenWaveOut stores the requested format, counts one open and returns a
// RecordingOut that writes into the same Played record.
class RecordingBackend final : public AudioBackend {
public:
    Played played;
    std::string Name() const override { return "recording"; }
    std::vector<AudioDeviceInfo> Devices(AudioDirection) override { return {}; }
    AudioResult OpenWaveOut(const std::string&, const WAVEFORMATEX& format, WaveDoneCallback,
                            std::unique_ptr<WaveOut>* out) override {
        std::lock_guard lock(played.m);
        played.format = format;
        ++played.opens;
        *out = std::make_unique<RecordingOut>(&played, format);
        return AudioResult::Ok;
    }
};

// Each test plays through the recording backend; TearDown removes it before the editor base is
// torn down, so no later preview reaches a backend that no longer exists.
class Preview : public WindowedEditor {
protected:
    void SetUp() override {
        WindowedEditor::SetUp();
        voxbench::SetPreviewAudio(&backend_);
    }
    void TearDown() override {
        voxbench::SetPreviewAudio(nullptr);
        WindowedEditor::TearDown();
    }
    // Waits (real time) until the worker has written its sound.
    bool WaitForSound() {
        // 2,000 rounds of 5 ms put a limit of about 10 s of real time on waiting for the worker's
        // first write.
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(backend_.played.m);
                if (backend_.played.writes) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    RecordingBackend backend_;
};

// The played rate follows the quality. Quality 1 gives 22,050 Hz but never more than the wave's
// rate (11,025 stays 11,025; 44,100 drops to 22,050). Quality 2 gives 11,025 Hz, quality 3 gives
// 8,000 Hz, and quality 4 uses CELP at 8,000 Hz.
TEST_F(Preview, PlaysTheWholeSecondsOfTheWaveAtTheQualitysRate) {
    struct Case {
        const char* name;
        uint32_t waveRate;
        int quality;
        uint32_t playedRate;
    } cases[] = {
        {"CELP of 22,050 Hz", 22050, 4, 8000},
        {"best delta of 11,025 Hz keeps its rate", 11025, 1, 11025},
        {"best delta of 44,100 Hz", 44100, 1, 22050},
        {"middle delta of 22,050 Hz", 22050, 2, 11025},
        {"lowest delta of 22,050 Hz", 22050, 3, 8000},
    };
    for (const Case& c : cases) {
        // The counters are cleared so that each case measures only its own preview.
        backend_.played.bytes = 0, backend_.played.writes = 0, backend_.played.opens = 0;
        // 3.4 s of wave and a 5 s preview: 3 s are played.
        editor_->SetWave(voxtest::Ramp(size_t(c.waveRate * 34 / 10), 3), c.waveRate);
        bool sounded = false;
        // Runs while the dialog is up. It waits in real time for the first write, then moves the
        // virtual clock 3 s on, past the length of the sound.
        SetDialogResponder([&](HWND) {
            sounded = WaitForSound();
            AdvanceClock(3000);
        });
        editor_->Preview(top_, 5, c.quality);
        EXPECT_TRUE(sounded) << c.name;
        EXPECT_EQ(voxbench::ThePreviewState().seconds.load(), 3) << c.name;
        std::lock_guard lock(backend_.played.m);
        EXPECT_EQ(backend_.played.opens, 1) << c.name;
        EXPECT_EQ(backend_.played.format.nSamplesPerSec, c.playedRate) << c.name;
        EXPECT_EQ(backend_.played.format.nChannels, 1) << c.name;
        EXPECT_EQ(backend_.played.format.wBitsPerSample, 16) << c.name;
        // Three seconds of sound, give or take a codec frame.
        const uint64_t expected = uint64_t(c.playedRate) * 2 * 3;
        EXPECT_NEAR(double(backend_.played.bytes), double(expected), 480.0) << c.name;
    }
}

// A 4 s wave with a 3 s preview at quality 2. After 1.2 s on the virtual clock the text names the
// second in progress, 2, and OK must stop the output with exactly one reset.
TEST_F(Preview, OkStopsThePlayingAndCountsUpTheSeconds) {
    editor_->SetWave(voxtest::Ramp(22050 * 4, 3), 22050);
    std::string counting;
    int resetsBeforeOk = -1;
    SetDialogResponder([&](HWND dialog) {
        ASSERT_TRUE(WaitForSound());
        AdvanceClock(1200);
        // The worker shows the second it is in on its next round.
        for (int i = 0; i < 200 && counting != "Preview audio quality 2 seconds."; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            wintest::Pump();
            counting = ItemText(dialog, 1003);
        }
        {
            std::lock_guard lock(backend_.played.m);
            // Zero resets before OK shows that nothing stopped the output early, so the one reset
            // after it comes from OK.
            resetsBeforeOk = backend_.played.resets;
        }
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    editor_->Preview(top_, 3, 2);
    EXPECT_EQ(counting, "Preview audio quality 2 seconds.");
    EXPECT_EQ(resetsBeforeOk, 0);
    EXPECT_EQ(backend_.played.resets, 1);
}

// With no wave the dialog closes on its own after at least 900 ms of real time and never opens an
// output.
TEST_F(Preview, WithoutAWaveItSaysNoneAndCloses) {
    const auto start = std::chrono::steady_clock::now();
    editor_->Preview(top_, 5, 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_EQ(backend_.played.opens, 0);
}

// An editor without a window only stores the seconds and quality in the shared state and plays
// nothing.
TEST_F(Preview, AHeadlessEditorOnlyKeepsTheSettings) {
    voxtest::TestEditor headless;
    headless.SetWave(voxtest::Ramp(22050 * 4), 22050);
    headless.Preview(nullptr, 2, 3);
    EXPECT_EQ(voxbench::ThePreviewState().seconds.load(), 2);
    EXPECT_EQ(voxbench::ThePreviewState().quality, 3);
    EXPECT_EQ(backend_.played.opens, 0);
}

}  // namespace
