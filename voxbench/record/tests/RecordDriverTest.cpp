// The recording driver of the editor: the asynchronous road headless (a hidden owner) and
// windowed (the level view over the wave form), apply during capture, abandon, the
// operations without a recording, a device that cannot be opened, and modal recording
// through dialog 108.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/file/FileAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/tests/EditorTestUtil.h"

namespace {

using namespace platform::audio;
using namespace platform::win;
using voxbench::CWaveRecorder;

// Logs each hook call as a line. Cancel is always allowed, and Apply answers with applyAnswer.
class Hook : public CWaveRecordHook {
public:
    std::vector<std::string> calls;
    int applyAnswer = 0;  // a veto, which the asynchronous road ignores
    void OnStartRecord() override { calls.push_back("StartRecord"); }
    void OnStopRecord(unsigned long ms) override { calls.push_back("StopRecord " + std::to_string(ms)); }
    int OnApplyRec() override {
        calls.push_back("ApplyRec");
        return applyAnswer;
    }
    int OnCancelRec() override {
        calls.push_back("CancelRec");
        return 1;
    }
};

// Exposes the editor's protected recording set-up. LevelView is null whenever the editor holds no
// asynchronous recorder.
class Editor : public voxtest::TestEditor {
public:
    using CWaveEditor::SetRecordAudio;
    HWND LevelView() const { return asyncRecorder_ ? asyncRecorder_->LevelView() : nullptr; }
};

class RecordDriver : public ::testing::Test {
protected:
    // The file microphone and the null output share clock_, so audio moves only when run advances
    // it. The recording audio and the hook are given to the editor before any window exists.
    void SetUp() override {
        UseVirtualClock();
        // A 22,050 Hz mono microphone that says a ramp for 4 s.
        spoken_ = voxtest::Bytes(voxtest::Ramp(4 * 22050, 11));
        const std::string path =
            voxtest::WriteWav(root_.file("speech.wav"), platform::wave::MakePcmFormat(22050, 16, 1), spoken_);
        input_ = std::make_unique<FileAudioBackend>(path, clock_);
        editor_ = std::make_unique<Editor>();
        editor_->SetRecordAudio(input_.get(), &output_);
        editor_->HookRecordDialog(&hook_);
    }
    // The responder is dropped first, so no later dialog runs a closure over this fixture. The
    // editor goes before the popup it may be laid in, the pump handles what is still posted to
    // either, and the real clock comes back last.
    void TearDown() override {
        SetDialogResponder(nullptr);
        editor_.reset();
        if (top_ && IsWindow(top_)) DestroyWindow(top_);
        wintest::Pump();
        UseRealClock();
    }
    // A visible 700 × 300 popup hosts the editor, so the level view has a real wave form view to
    // cover.
    void Windowed() {
        wintest::EnsureClass("RecordDriverHost", DefWindowProc);
        top_ = CreateWindowEx(0, "RecordDriverHost", "top", WS_POPUP | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(editor_->ApplyWindow(top_), nullptr);
        editor_->Show(1);
        wintest::Pump();
    }
    // Each pass moves the audio clock and the window clock by a whole step, then handles what that
    // step posted. A total that is not a multiple of step ends at the next multiple.
    void run(int ms, int step = 50) {
        for (int done = 0; done < ms; done += step) {
            clock_->Advance(step);
            AdvanceClock(DWORD(step));
            wintest::Pump();
        }
    }

    voxtest::DataRoot root_;
    voxtest::MessageBoxes boxes_;
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
    std::unique_ptr<FileAudioBackend> input_;
    NullAudioBackend output_{clock_};
    std::vector<uint8_t> spoken_;
    Hook hook_;
    HWND top_ = nullptr;
    std::unique_ptr<Editor> editor_;
};

TEST_F(RecordDriver, HeadlessAsyncRecordingAppliedDuringCaptureKeepsEveryBuffer) {
    editor_->ApplyWindow(nullptr);
    ASSERT_EQ(editor_->StartAsyncRec(), 1);
    EXPECT_EQ(editor_->IsAsyncRecord(), 1);
    EXPECT_EQ(editor_->StartAsyncRec(), 0);  // one at a time
    run(1130, 10);                           // five whole buffers and part of the sixth
    EXPECT_EQ(editor_->ApplyAsyncRec(0), editor_->GetLeadIn());
    EXPECT_EQ(editor_->IsAsyncRecord(), 0);
    // 1130 ms of 22,050 Hz mono is 24,916.5 samples, kept as 24,916, so 49,832 bytes. They must
    // equal the microphone from its first byte, so no buffer is lost or reordered.
    ASSERT_EQ(editor_->GetSampleBytes(), 2u * (1130 * 22050 / 1000));
    EXPECT_EQ(std::memcmp(editor_->GetSamples(), spoken_.data(), editor_->GetSampleBytes()), 0);
    // The hook hears 1129 and not 1130: 49,832 bytes at 44,100 bytes a second come to 1129.97 ms,
    // cut to whole milliseconds.
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{"StartRecord", "StopRecord 1129", "ApplyRec"}));  // 49,832 bytes
    EXPECT_EQ(editor_->IsChanged(), 1);
    // Applying during capture puts up no message box.
    EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(RecordDriver, PauseStopAndApplyThroughTheEditor) {
    editor_->ApplyWindow(nullptr);
    ASSERT_EQ(editor_->StartAsyncRec(), 1);
    run(500);
    EXPECT_EQ(editor_->PauseAsyncRec(), 1);
    run(1000);
    EXPECT_EQ(editor_->ResumeAsyncRec(), 1);
    run(500);
    EXPECT_EQ(editor_->StopAsyncRec(), 1);
    EXPECT_EQ(editor_->IsAsyncRecord(), 0);
    // While the recorder exists the editor's own loads and plays do nothing.
    EXPECT_EQ(editor_->NewFile(0), 0);
    editor_->ApplyAsyncRec(0);
    // 500 ms before the pause and 500 ms after it make 1 s, which is 44,100 bytes. The paused
    // second adds nothing.
    ASSERT_EQ(editor_->GetSampleBytes(), 44100u);
    // The take's second half, from byte 22,050, equals the microphone from 1.5 s. The file input
    // kept running through the 1 s pause, so the speech from 0.5 s to 1.5 s is left out.
    EXPECT_EQ(std::memcmp(editor_->GetSamples() + 22050, spoken_.data() + 3 * 22050, 22050), 0);
}

TEST_F(RecordDriver, WithoutARecordingEveryOperationAnswersZero) {
    struct Case {
        const char* name;
        int (*op)(Editor&);
    } cases[] = {
        {"pause", [](Editor& e) { return e.PauseAsyncRec(); }},
        {"resume", [](Editor& e) { return e.ResumeAsyncRec(); }},
        {"stop", [](Editor& e) { return e.StopAsyncRec(); }},
        {"apply", [](Editor& e) { return e.ApplyAsyncRec(1); }},
        {"abandon", [](Editor& e) { return e.AbendonAsyncRec(); }},
        {"is recording", [](Editor& e) { return e.IsAsyncRecord(); }},
    };
    editor_->ApplyWindow(nullptr);
    // Each operation runs on an editor that never started a recording, and each must answer 0. The
    // case name labels any failure.
    for (const Case& c : cases) EXPECT_EQ(c.op(*editor_), 0) << c.name;
}

TEST_F(RecordDriver, ADeviceThatCannotBeOpenedLeavesNoRecording) {
    NullAudioBackend broken{clock_};
    NullAudioBackend::Input failing;
    // The input refuses to open with BadDevice. The start fails, nothing is left to abandon, and
    // exactly one message box tells the user.
    failing.openResult = AudioResult::BadDevice;
    broken.SetInput(failing);
    editor_->SetRecordAudio(&broken, &output_);
    editor_->ApplyWindow(nullptr);
    EXPECT_EQ(editor_->StartAsyncRec(), 0);
    EXPECT_EQ(editor_->IsAsyncRecord(), 0);
    EXPECT_EQ(editor_->AbendonAsyncRec(), 0);
    EXPECT_EQ(boxes_.texts.size(), 1u);
}

TEST_F(RecordDriver, WindowedLevelViewCoversTheWaveFormUntilAbandoned) {
    Windowed();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    ASSERT_EQ(editor_->StartAsyncRec(), 1);
    const HWND view = editor_->LevelView();
    ASSERT_NE(view, nullptr);
    // The level view is a child of the wave form view, has the recorder's class, and fills that
    // view's client area.
    EXPECT_EQ(GetParent(view), editor_->GetWaveFormView());
    EXPECT_EQ(GetClassNameString(view), CWaveRecorder::kLevelViewClass);
    RECT outer{}, inner{};
    GetClientRect(editor_->GetWaveFormView(), &outer);
    GetClientRect(view, &inner);
    EXPECT_EQ(inner.right, outer.right);
    EXPECT_EQ(inner.bottom, outer.bottom);
    // The host's window grows: the view follows.
    MoveWindow(top_, 0, 0, 900, 360, TRUE);
    // Moving the popup alone does not move the view; the editor's WM_SIZE handling lays it out
    // again.
    SendMessage(editor_->GetEditorWindow(), WM_SIZE, 0, MAKELPARAM(900, 360));
    wintest::Pump();
    GetClientRect(editor_->GetWaveFormView(), &outer);
    GetClientRect(view, &inner);
    EXPECT_EQ(inner.right, outer.right);
    run(400);
    // While a recording runs, the editor refuses to play.
    EXPECT_EQ(editor_->PlayAll(0), 0);
    // Abandoning destroys the level view and keeps the earlier 8000-sample wave, which is 16,000
    // bytes.
    EXPECT_EQ(editor_->AbendonAsyncRec(), 1);
    EXPECT_FALSE(IsWindow(view));
    EXPECT_EQ(editor_->GetSampleBytes(), 16000u);  // the old wave stays
}

TEST_F(RecordDriver, WindowedApplyTakesTheCaptureFromTheEditorWindow) {
    Windowed();
    ASSERT_EQ(editor_->StartAsyncRec(), 1);
    run(1000);
    // One second captured with the window shown gives 44,100 bytes, taken from the microphone's
    // start.
    editor_->ApplyAsyncRec(0);
    ASSERT_EQ(editor_->GetSampleBytes(), 44100u);
    EXPECT_EQ(std::memcmp(editor_->GetSamples(), spoken_.data(), 44100), 0);
}

TEST_F(RecordDriver, ModalRecordingAppliesOrCancels) {
    // A scripted engine for the analysis that applying a modal take may run.
    voxtest::FakeEngine engine{voxtest::TableEngine{}};
    hook_.applyAnswer = 1;
    Windowed();
    editor_->SetWave(voxtest::Ramp(8000), 8000);
    // Cancel comes first, then Apply. After Cancel the wave stays the 16,000-byte ramp; after
    // Apply it becomes the 1 s take.
    for (int id : {CWaveRecorder::kCancel, CWaveRecorder::kApply}) {
        SetDialogResponder([&](HWND dialog) {
            if (!GetDlgItem(dialog, CWaveRecorder::kInputList)) return;  // the progress of the analysis
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(CWaveRecorder::kRecord), BN_CLICKED), 0);
            run(1000);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), 0);
        });
        // The record button of the editor's toolbar.
        SendMessage(editor_->GetEditorWindow(), WM_COMMAND, MAKEWPARAM(3u, BN_CLICKED), 0);
        if (id == CWaveRecorder::kCancel) {
            EXPECT_EQ(editor_->GetSampleBytes(), 16000u);
        }
    }
    EXPECT_EQ(editor_->GetSampleBytes(), 44100u);
    // Each pass records exactly 1000 ms. With applyAnswer at 1, the modal Apply goes through.
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{"StartRecord", "StopRecord 1000", "CancelRec", "StartRecord",
                                                     "StopRecord 1000", "ApplyRec"}));
}

}  // namespace
