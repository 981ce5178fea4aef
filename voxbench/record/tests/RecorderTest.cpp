// The sound recorder on the headless presenter and the virtual clock: the file microphone
// or the null input on a test clock, dialog 108 driven by the dialog responder, the
// asynchronous road through an owner window, the hook's calls and vetoes, and the mixer
// through a scripted fake.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/file/FileAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/tests/WinTestSupport.h"
#include "voxbench/UserFiles.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/tests/EditorTestUtil.h"

using namespace platform::audio;
using namespace platform::win;
using voxbench::CWaveRecorder;

namespace {

// Every hook call as a line; time stamps only counted, with the last one kept.
class LogHook : public CWaveRecordHook {
public:
    std::vector<std::string> calls;
    // Counts OnUpdateTimeStamp calls without logging them in calls, so the call lists stay short.
    int stamps = 0;
    unsigned long lastStamp = 0;
    // 1 lets Apply and Cancel through; 0 vetoes them.
    int applyAnswer = 1, cancelAnswer = 1;

    void OnInit(HWND) override { calls.push_back("Init"); }
    void OnStartRecord() override { calls.push_back("StartRecord"); }
    void OnPauseRecord() override { calls.push_back("PauseRecord"); }
    void OnResumeRecord() override { calls.push_back("ResumeRecord"); }
    void OnStopRecord(unsigned long ms) override { calls.push_back("StopRecord " + std::to_string(ms)); }
    void OnStartPlay() override { calls.push_back("StartPlay"); }
    void OnStopPlay() override { calls.push_back("StopPlay"); }
    void OnUpdateTimeStamp(unsigned long ms) override {
        ++stamps;
        lastStamp = ms;
    }
    int OnCancelRec() override {
        calls.push_back("CancelRec");
        return cancelAnswer;
    }
    int OnApplyRec() override {
        calls.push_back("ApplyRec");
        return applyAnswer;
    }
};

// The owner window of the asynchronous road passes the device messages on.
LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The recorder rides in the window's user data. While that is 0, as between recorders, every
    // message goes to DefWindowProc.
    if (auto* r = reinterpret_cast<CWaveRecorder*>(GetWindowLongPtr(h, GWLP_USERDATA)))
        if (r->HandleDeviceMessage(msg, w, l)) return 0;
    return DefWindowProc(h, msg, w, l);
}

std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    // Text longer than 255 characters is cut.
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class Recorder : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock();
        wintest::EnsureClass("RecorderTestHost", HostProc);
        host = CreateWindowEx(0, "RecorderTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        // Every message box is answered OK, and its text is kept for the checks.
        SetMessageBoxResponder([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        dir.Create("recorder-test-");
        // Each test starts with a recorder on the null input; useFileInput or a further
        // useNullInput replaces it.
        useNullInput();
    }
    void TearDown() override {
        SetDialogResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        // The user data is cleared before the recorder is freed, so messages pumped afterwards
        // cannot reach it. The host window goes after the recorder.
        SetWindowLongPtr(host, GWLP_USERDATA, 0);
        recorder.reset();
        DestroyWindow(host);
        wintest::Pump();
        UseRealClock();
    }

    void makeRecorder(AudioBackend* input) {
        // Cleared first because the assignment below frees the previous recorder while the host
        // may still hold its pointer.
        SetWindowLongPtr(host, GWLP_USERDATA, 0);
        recorder = std::make_unique<CWaveRecorder>();
        recorder->SetAudio(input, &output);
        recorder->SetHook(&hook);
    }
    void useNullInput() { makeRecorder(&nullInput); }
    // A 22,050 Hz mono microphone that says a ramp for `seconds`.
    void useFileInput(double seconds) {
        std::vector<uint8_t> data(size_t(seconds * 22050) * 2);
        for (size_t i = 0; i < data.size() / 2; ++i) {
            // Sample i is i × 13 mod 30,000, less 15,000, giving -15,000, -14,987 and so on. 13
            // and 30,000 share no factor, so each value occurs once per 30,000 samples (about 1.36
            // s), and a take copied from the wrong place shows up in memcmp.
            const int16_t v = int16_t(int(i * 13 % 30000) - 15000);
            std::memcpy(&data[i * 2], &v, 2);
        }
        spoken = data;
        const std::string path = dir.file("speech.wav");
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, platform::wave::BuildWav(platform::wave::MakePcmFormat(22050, 16, 1), data)));
        // The file backend delivers the WAV as the recording input, paced by the shared clock.
        fileInput = std::make_unique<FileAudioBackend>(path, clock);
        makeRecorder(fileInput.get());
    }
    // The asynchronous road: the host window owns the devices.
    void openAsync(uint32_t limitMs = 300000) {
        // With the pointer in the host's user data, HostProc forwards MM_WIM_DATA, MM_WOM_DONE and
        // the playback timer. Dialog mode 0 selects the asynchronous road, and the default 300,000
        // ms is five minutes.
        SetWindowLongPtr(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(recorder.get()));
        recorder->SetOwner(host);
        recorder->SetDialogMode(0);
        recorder->SetTimeLimit(limitMs);
        recorder->SetFormat(&format);
        recorder->SetViewColour(CWaveRecorder::kViewColour);
        // OpenInput writes the device's chosen format into the fixture's format.
        ASSERT_EQ(recorder->OpenInput(), 1);
    }
    // Both clocks move on in steps, and the messages of each step are handled.
    void run(int ms, int step = 50) {
        for (int done = 0; done < ms; done += step) {
            // The last step is cut to what remains, so run(1130, 200) stops at exactly 1130 ms.
            const int n = std::min(step, ms - done);
            clock->Advance(n);
            AdvanceClock(DWORD(n));
            wintest::Pump();
        }
    }
    static void click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), 0); }

    // Shared by both null backends and the file input, so audio time moves only through run.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    NullAudioBackend nullInput{clock};
    NullAudioBackend output{clock};
    std::unique_ptr<FileAudioBackend> fileInput;
    std::vector<uint8_t> spoken;
    platform::io::PrivateTempDir dir;
    LogHook hook;
    std::vector<std::string> boxes;
    WAVEFORMATEX format{};
    HWND host = nullptr;
    std::unique_ptr<CWaveRecorder> recorder;
};

}  // namespace

TEST_F(Recorder, DialogRecordsTheMicrophoneAndApplyHandsOverTheTake) {
    useFileInput(3);
    std::string listening, recorded;
    bool playEnabledWhileRecording = true;
    SetDialogResponder([&](HWND dialog) {
        listening = ItemText(dialog, CWaveRecorder::kStatus);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, CWaveRecorder::kApply)));
        click(dialog, CWaveRecorder::kRecord);
        // The record button doubles as Stop while capturing. Play is read here and expected to be
        // disabled.
        EXPECT_EQ(ItemText(dialog, CWaveRecorder::kRecord), "Stop");
        playEnabledWhileRecording = IsWindowEnabled(GetDlgItem(dialog, CWaveRecorder::kPlay));
        run(2250);
        click(dialog, CWaveRecorder::kRecord);
        recorded = ItemText(dialog, CWaveRecorder::kStatus);
        EXPECT_EQ(ItemText(dialog, CWaveRecorder::kRecord), "Record");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CWaveRecorder::kApply)));
        click(dialog, CWaveRecorder::kApply);
    });
    EXPECT_EQ(recorder->RunDialog(host, &format, 300000), 1);
    EXPECT_EQ(listening, "22KHz 16bits mono");
    EXPECT_EQ(recorded, "22KHz 16bits mono, Recorded 2.25 seconds.");
    EXPECT_FALSE(playEnabledWhileRecording);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.cbSize, 18);
    // The take is what the microphone said, from its first sample, 2.25 s of it.
    ASSERT_EQ(recorder->TakeBytes(), 99224u);
    EXPECT_EQ(std::memcmp(recorder->TakeData(), spoken.data(), recorder->TakeBytes()), 0);
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"Init", "StartRecord", "StopRecord 2249", "ApplyRec"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Recorder, StatusSaysSecondUpToOneSecond) {
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(500);
    ASSERT_EQ(recorder->StopAsync(), 1);
    // Half a second is written "second", singular, with two decimals.
    EXPECT_EQ(recorder->StatusText(), "22KHz 16bits mono, Recorded 0.50 second.");
}

TEST_F(Recorder, FiveMinuteCapStopsByItselfWithExactlyTheLimit) {
    openAsync();
    // 300,000 ms of 22,050 Hz 16-bit mono at 44,100 bytes a second is 13,230,000 bytes.
    EXPECT_EQ(recorder->ByteLimit(), 13230000u);
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    // 200 ms steps run to 301 s, one second past the cap.
    run(301000, 200);
    // The capture ends at the cap by itself. It shows one message and reports a StopRecord of
    // exactly 300,000.
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(hook.stamps, 1500);  // buffers queued
    EXPECT_EQ(hook.lastStamp, 300000u);
    EXPECT_EQ(recorder->TakeBytes(), 13230000u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Audio data is limited to a maximum of 5 minutes."}));
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"StartRecord", "StopRecord 300000"}));
}

TEST_F(Recorder, APauseIsLeftOutOfTakeAndLimit) {
    useFileInput(6);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1000);
    ASSERT_EQ(recorder->Pause(), 1);
    run(3000);
    ASSERT_EQ(recorder->Resume(), 1);
    run(1000);
    ASSERT_EQ(recorder->StopAsync(), 1);
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"StartRecord", "PauseRecord", "ResumeRecord", "StopRecord 2000"}));
    // 1 s before the pause and 1 s after it make 88,200 bytes; no buffer from the paused 3 s is in
    // the take.
    ASSERT_EQ(recorder->TakeBytes(), 88200u);
    // The first second and the second after the pause, nothing of the three in between.
    EXPECT_EQ(std::memcmp(recorder->TakeData(), spoken.data(), 44100), 0);
    // The second half starts at 4 s of the speech (4 × 44,100 bytes), because the input kept
    // moving during the pause.
    EXPECT_EQ(std::memcmp(recorder->TakeData() + 44100, spoken.data() + 4 * 44100, 44100), 0);
    EXPECT_EQ(recorder->RecordedBytes(), 88200u);
    // 8820 bytes is one 200 ms buffer at 44,100 bytes a second.
    EXPECT_EQ(recorder->CountedBytes(), 18u * 8820);  // 8 at the start, 5 + 5 handed on while not paused
}

TEST_F(Recorder, StoppingWhileCapturingKeepsThePartialBuffer) {
    useFileInput(3);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1130, 10);  // 5 whole buffers and 130 ms of the sixth
    ASSERT_EQ(recorder->StopAsync(), 1);
    EXPECT_FALSE(recorder->IsRecording());
    // 1130 ms in 10 ms steps gives five buffers and 130 ms of a sixth: 24,916 samples, or 49,832
    // bytes. The partial buffer is kept whole.
    ASSERT_EQ(recorder->TakeBytes(), 2u * (1130 * 22050 / 1000));
    EXPECT_EQ(std::memcmp(recorder->TakeData(), spoken.data(), recorder->TakeBytes()), 0);
}

TEST_F(Recorder, HookVetoesKeepTheDialogOpenAndTheTake) {
    useFileInput(3);
    int ended = -1;
    uint32_t takeAfterVeto = 0;
    SetDialogResponder([&](HWND dialog) {
        click(dialog, CWaveRecorder::kRecord);
        run(1000);
        hook.applyAnswer = 0;
        hook.cancelAnswer = 0;
        click(dialog, CWaveRecorder::kApply);  // stops the capture, then vetoed
        click(dialog, CWaveRecorder::kCancel);
        // Both vetoes leave the dialog open. The capture that Apply stopped stays at 1 s, 44,100
        // bytes.
        EXPECT_TRUE(IsWindow(dialog));
        takeAfterVeto = recorder->TakeBytes();
        hook.cancelAnswer = 1;
        click(dialog, CWaveRecorder::kCancel);
    });
    ended = int(recorder->RunDialog(host, &format, 300000));
    // The allowed Cancel ends the dialog with 2. CancelRec is logged once per click, the vetoed
    // one included.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(takeAfterVeto, 44100u);
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"Init", "StartRecord", "StopRecord 1000", "ApplyRec", "CancelRec",
                                                    "CancelRec"}));
}

TEST_F(Recorder, PlayingTheTakeTicksAndStopsTwiceWhenStoppedByHand) {
    useFileInput(3);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1000);
    ASSERT_EQ(recorder->StopAsync(), 1);
    hook.calls.clear();
    hook.stamps = 0;
    ASSERT_EQ(recorder->TogglePlay(), 1);
    EXPECT_FALSE(recorder->HasInput());  // the input is closed while the take plays
    run(400, 20);
    EXPECT_EQ(hook.stamps, 2);  // ticks at 180 and 360 ms
    EXPECT_EQ(hook.lastStamp, 360u);
    // Stopping by hand reopens the input and reports StopPlay twice. Below, a 1 s take left to run
    // out within 1100 ms reports it once.
    ASSERT_EQ(recorder->TogglePlay(), 1);
    wintest::Pump();
    EXPECT_FALSE(recorder->IsPlaying());
    EXPECT_TRUE(recorder->HasInput());
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"StartPlay", "StopPlay", "StopPlay"}));
    // Played to its end, the take stops once.
    hook.calls.clear();
    ASSERT_EQ(recorder->TogglePlay(), 1);
    run(1100);
    EXPECT_FALSE(recorder->IsPlaying());
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"StartPlay", "StopPlay"}));
}

TEST_F(Recorder, ADeviceWithOnlyFortyFourKilohertzStereoRecordsThat) {
    NullAudioBackend::Input input;
    input.formats = kRecord44kStereo16;
    nullInput.SetInput(input);
    openAsync();
    // The null input offers only 44.1 kHz 16-bit stereo, so the format becomes that: 44,100 × 2
    // channels × 2 bytes = 176,400 bytes a second.
    EXPECT_EQ(recorder->FormatText(), "44KHz 16bits stereo");
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(600);
    ASSERT_EQ(recorder->StopAsync(), 1);
    // 600 ms is three 200 ms buffers of 35,280 bytes each.
    EXPECT_EQ(recorder->TakeBytes(), 3u * 35280);
}

TEST_F(Recorder, DeviceFailuresEndTheDialogWithTheirMessage) {
    struct Case {
        const char* what;
        uint32_t formats;
        AudioResult formatsResult, openResult;
        const char* message;
    };
    // Each case gives the null input a format mask, a capabilities answer and an open answer, and
    // names the one message expected. In the last case the query and the open succeed, but the
    // shifted mask is expected to give the unsupported-device message.
    const Case cases[] = {
        {"capabilities", kAllRecordFormats, AudioResult::Error, AudioResult::Ok,
         "Unable to query audio device capabilities !"},
        {"no device", kAllRecordFormats, AudioResult::BadDevice, AudioResult::BadDevice,
         "No sound device could be opened: nothing can be recorded.\n\n"
         "Check that a sound card is connected and not in use by another program."},
        {"open", kAllRecordFormats, AudioResult::Ok, AudioResult::BadDevice,
         "Unable to open wave device ! Please terminate other application then try again."},
        {"no format", kRecord11kMono16 >> 1, AudioResult::Ok, AudioResult::Ok,
         "Unsupported wave device ! Please select another wave device in windows MAPPER."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NullAudioBackend::Input input;
        input.formats = c.formats;
        input.formatsResult = c.formatsResult;
        input.openResult = c.openResult;
        nullInput.SetInput(input);
        // The recorder is rebuilt after SetInput, so each case starts fresh on the new input.
        useNullInput();
        boxes.clear();
        EXPECT_EQ(recorder->RunDialog(host, &format, 300000), 2);
        // The dialog ends with 2 and exactly one message box. hook.calls is never cleared between
        // cases, so it must still be empty after all of them.
        EXPECT_EQ(boxes, (std::vector<std::string>{c.message}));
        EXPECT_TRUE(hook.calls.empty());  // OnInit never came
    }
}

namespace {

// A recording line choosing among three sources; Line In is on.
std::shared_ptr<FakeMixerState> ThreeSourceMixer(uint32_t lineInSteps = 65536, int64_t lineInMax = 65535) {
    auto m = std::make_shared<FakeMixerState>();
    m->AddLine({1, "Recording", MixerLineKind::WaveIn, 2, true});
    m->AddLine({10, "Microphone", MixerLineKind::Microphone, 1, false});
    m->AddLine({11, "Line In", MixerLineKind::LineIn, 2, false});
    m->AddLine({12, "CD Audio", MixerLineKind::Other, 2, false});
    MixerControl selector;
    selector.id = 100;
    selector.kind = MixerControlKind::Multiplexer;
    selector.uniform = true;
    selector.multipleItems = 3;
    m->AddControl(1, selector);
    m->SetItems(100, {{"Microphone", 10}, {"Line In", 11}, {"CD Audio", 12}});
    m->SetValues(100, {0, 1, 0});
    MixerControl mic;
    mic.id = 110;
    mic.kind = MixerControlKind::Volume;
    mic.uniform = true;
    mic.maximum = 100;
    mic.steps = 101;
    m->AddControl(10, mic);
    m->SetValues(110, {25});
    MixerControl line;
    line.id = 111;
    line.kind = MixerControlKind::Volume;
    line.maximum = lineInMax;
    line.steps = lineInSteps;
    m->AddControl(11, line);
    m->SetValues(111, {32768, 32768});
    return m;
}

struct ListEntry {
    std::string name;
    LRESULT data;
    bool operator==(const ListEntry&) const = default;
};

// Reads each entry of the input combo box as its text and item data. Text beyond 63 characters is
// cut.
std::vector<ListEntry> Entries(HWND dialog) {
    std::vector<ListEntry> entries;
    const LRESULT n = SendDlgItemMessage(dialog, CWaveRecorder::kInputList, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[64] = {};
        SendDlgItemMessage(dialog, CWaveRecorder::kInputList, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        entries.push_back({text, SendDlgItemMessage(dialog, CWaveRecorder::kInputList, CB_GETITEMDATA, WPARAM(i), 0)});
    }
    return entries;
}

}  // namespace

TEST_F(Recorder, MixerListsSortedSourcesSelectsTheOneOnAndScalesTheVolumeBothWays) {
    auto mixer = ThreeSourceMixer();
    nullInput.SetMixer(mixer);
    SetDialogResponder([&](HWND dialog) {
        // Entries are sorted by name, and each keeps its selector index as item data: CD Audio 2,
        // Line In 1, Microphone 0. Selection 1 is therefore Line In, the source that is on.
        EXPECT_EQ(Entries(dialog), (std::vector<ListEntry>{{"CD Audio", 2}, {"Line In", 1}, {"Microphone", 0}}));
        EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kInputList, CB_GETCURSEL, 0, 0), 1);
        for (int id : {1007, 1008, 1009, 1010}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        // 32768 of 0..65535 on a 0..32767 slider.
        EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kVolume, TBM_GETRANGEMAX, 0, 0), 32767);
        // 32,768 scaled from 0..65,535 onto 0..32,767 is 16,383.75, shown as 16,383.
        EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kVolume, TBM_GETPOS, 0, 0), 16383);
        // The slider moved to 8192: a quarter of the control's range on both channels.
        SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 8192), 0);
        // Microphone chosen in the list.
        SendDlgItemMessage(dialog, CWaveRecorder::kInputList, CB_SETCURSEL, 2, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(CWaveRecorder::kInputList, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, CWaveRecorder::kInputList)));
        // Choosing Microphone gives the slider that control's own range, 0..100, at its value 25.
        EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kVolume, TBM_GETRANGEMAX, 0, 0), 100);
        EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kVolume, TBM_GETPOS, 0, 0), 25);
        // A thumb being dragged writes the volume too, not only a released thumb.
        SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 60), 0);
        click(dialog, CWaveRecorder::kCancel);
    });
    EXPECT_EQ(recorder->RunDialog(host, &format, 300000), 2);
    // The writes come in order. First, 8192 of 32,767 scaled to 16,384 of 65,535 on both channels.
    // Next, the selector set to its first item, Microphone. Last, the microphone volume at 60.
    EXPECT_EQ(mixer->Writes(), (std::vector<FakeMixerWrite>{{111, {16384, 16384}}, {100, {1, 0, 0}}, {110, {60}}}));
}

TEST_F(Recorder, AVolumeOfOneStepOrNoSpanStaysAtZeroAndIsNeverWritten) {
    struct Case {
        const char* what;
        uint32_t steps;
        int64_t maximum;
    };
    // One case has a single step and the other a maximum of 0. In both, the slider stays at 0 and
    // moving it to 1 writes nothing.
    const Case cases[] = {{"one step", 1, 65535}, {"no span", 65536, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mixer = ThreeSourceMixer(c.steps, c.maximum);
        nullInput.SetMixer(mixer);
        // The recorder is rebuilt so its dialog reads the mixer just set.
        useNullInput();
        SetDialogResponder([&](HWND dialog) {
            EXPECT_EQ(SendDlgItemMessage(dialog, CWaveRecorder::kVolume, TBM_GETPOS, 0, 0), 0);
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 1), 0);
            click(dialog, CWaveRecorder::kCancel);
        });
        EXPECT_EQ(recorder->RunDialog(host, &format, 300000), 2);
        EXPECT_TRUE(mixer->Writes().empty());
    }
}

TEST_F(Recorder, WithoutAMixerTheInputAndVolumeControlsAreDisabled) {
    SetDialogResponder([&](HWND dialog) {
        // With no mixer on the null input, the input list, the volume slider and their labels are
        // disabled, while Record stays usable.
        for (int id : {1007, 1008, 1009, 1010}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, CWaveRecorder::kRecord)));
        click(dialog, CWaveRecorder::kCancel);
    });
    EXPECT_EQ(recorder->RunDialog(host, &format, 300000), 2);
}

TEST_F(Recorder, LevelViewShowsTheTakeAndADashedPlayCursor) {
    useFileInput(3);
    openAsync();
    EXPECT_TRUE(recorder->DrawLevel(100, 20).empty());  // nothing recorded yet: the dark fill
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1000);
    ASSERT_EQ(recorder->StopAsync(), 1);
    EXPECT_TRUE(recorder->DrawLevel(4, 20).empty());  // too narrow
    EXPECT_TRUE(recorder->DrawLevel(100, 8).empty()); // too low
    // A picture 100 columns wide and 64 rows high of the 1 s take.
    const auto picture = recorder->DrawLevel(100, 64);
    ASSERT_FALSE(picture.empty());
    // Column 50 spans the samples from the last one of column 49 up to index 50 × n / 100,
    // from the row of their minimum up to the row of their maximum.
    const int n = 22050;
    auto sample = [&](int i) { return int(int16_t(spoken[size_t(i) * 2] | spoken[size_t(i) * 2 + 1] << 8)); };
    // Starts from the last sample of column 49, index 49 × 22,050 / 100 − 1 = 10,803. It then
    // takes the samples up to, but not including, 50 × 22,050 / 100 = 11,025.
    int lo = sample(49 * n / 100 - 1), hi = lo;
    for (int i = 49 * n / 100; i < 50 * n / 100; ++i) lo = std::min(lo, sample(i)), hi = std::max(hi, sample(i));
    // A sample maps to one of 64 rows by its offset from -32,768; for example, -15,000 gives
    // 17,768 × 64 / 65,536 = 17.
    auto row = [](int v) { return ((v + 32768) & 0xFFFF) * 64 / 65536; };
    ASSERT_LT(row(lo), row(hi));
    for (int memoryRow = 0; memoryRow < 64; ++memoryRow)
        EXPECT_EQ(picture.at(50, 63 - memoryRow), memoryRow >= row(lo) && memoryRow <= row(hi) ? 1 : 0) << memoryRow;
    ASSERT_EQ(recorder->TogglePlay(), 1);
    run(500, 20);  // the cursor at 360 ms of 1000: column 36
    const auto playing = recorder->DrawLevel(100, 64);
    std::string column;
    // Ticks come only every 180 ms, so after 500 ms the cursor still stands at the 360 ms tick.
    // Read from the bottom up, its bit 128 runs two on, two off.
    for (int y = 0; y < 8; ++y) column += char('0' + (playing.at(36, 63 - y) >> 7));
    EXPECT_EQ(column, "11001100");
    // The column beside the cursor carries no cursor bit.
    EXPECT_EQ(playing.at(35, 40) & 128, 0);
    const auto palette = recorder->LevelPalette();
    // kViewColour 0xEAA053 is already a COLORREF with red in the low byte, so it equals RGB(0x53,
    // 0xA0, 0xEA).
    EXPECT_EQ(palette.get(1), RGB(0x53, 0xA0, 0xEA));
    // Index 128 is the cursor alone, and 129 (128 | 1) is the cursor over the wave.
    EXPECT_EQ(palette.get(128), RGB(192, 192, 255));
    EXPECT_EQ(palette.get(129), RGB(255, 192, 0));
}

namespace {

// The editor the take goes to, with a scripted lip-sync engine and its own data root.
struct TakeEditor {
    // A headless editor, whose engine answers from one scripted target table.
    TakeEditor() : fake(Engine()) { editor.ApplyWindow(nullptr); }
    static voxtest::TableEngine Engine() {
        voxtest::TableEngine e;
        e.targets = {{{0.0, 0.2}, {0.3, 0.4}}};
        return e;
    }
    voxtest::DataRoot root;
    voxtest::FakeEngine fake;
    voxtest::TestEditor editor;
};

std::string TakeFile() {
    std::string error;
    // The error out-parameter is not looked at.
    return platform::io::ProcessTempPath(&error) + "/" + voxbench::kRecordedTakeName;
}

}  // namespace

TEST_F(Recorder, AnAppliedTakeBecomesTheWaveAndItsAnalysisSaysRecorded) {
    useFileInput(3);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1000);
    ASSERT_EQ(recorder->StopAsync(), 1);
    // The same take is applied once with analysis and once without, each time to a fresh editor.
    for (int analyse : {1, 0}) {
        SCOPED_TRACE(analyse);
        TakeEditor t;
        ASSERT_EQ(t.editor.ApplyRec(recorder.get(), analyse), 1);
        EXPECT_EQ(t.editor.Samples().size() >= 44100, true);
        ASSERT_EQ(t.editor.GetSampleBytes(), 44100u);
        EXPECT_EQ(std::memcmp(t.editor.GetSamples(), spoken.data(), 44100), 0);
        EXPECT_TRUE(t.editor.IsChanged());
        // The "Action 1" event appears only when analysis was asked for.
        const bool action = std::find(t.editor.events.begin(), t.editor.events.end(), "Action 1") != t.editor.events.end();
        EXPECT_EQ(action, analyse == 1);
        EXPECT_GT(t.editor.GetKeyCount(), 0) << "lip-synced, or a key at each end";
        EXPECT_FALSE(std::filesystem::exists(TakeFile()));  // analysed and removed
    }
}

TEST_F(Recorder, ATakeUnderAFifthOfASecondIsRefusedAndTheOldWaveKept) {
    useFileInput(3);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(150, 10);
    // 150 ms at 22,050 Hz is 3307.5 samples, kept as 3307: 6,614 bytes. That is under the 8,820
    // bytes of a fifth of a second.
    ASSERT_EQ(recorder->StopAsync(), 1);
    ASSERT_EQ(recorder->TakeBytes(), 6614u);  // 150 ms at 22,050 Hz: below 44,100 / 5
    TakeEditor t;
    voxtest::MessageBoxes boxes;
    t.editor.SetWave(std::vector<int16_t>(800, 5), 8000);
    // The take is refused with 0 and one message box.
    EXPECT_EQ(t.editor.ApplyRec(recorder.get(), 1), 0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Cannot import! The recorded sound is too short."}));
    // The old 800 samples at 8000 Hz, 1,600 bytes, are left unchanged.
    EXPECT_EQ(t.editor.GetSampleBytes(), 1600u);
    EXPECT_EQ(t.editor.GetWaveFormat()->nSamplesPerSec, 8000u);
}

TEST_F(Recorder, AStereoTakeBecomesASixteenBitMonoWave) {
    NullAudioBackend::Input input;
    input.formats = kRecord44kStereo16;
    input.tone = true;
    nullInput.SetInput(input);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(400);
    ASSERT_EQ(recorder->StopAsync(), 1);
    TakeEditor t;
    ASSERT_EQ(t.editor.ApplyRec(recorder.get(), 0), 1);
    const WAVEFORMATEX* f = t.editor.GetWaveFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->nChannels, 1);
    EXPECT_EQ(f->wBitsPerSample, 16);
    // Stereo to mono halves the byte count, at the same 16 bits and the same rate.
    EXPECT_EQ(t.editor.GetSampleBytes(), recorder->TakeBytes() / 2);
}

TEST_F(Recorder, ATakeWhoseFileCannotBeWrittenStaysTheWaveWithoutKeys) {
    useFileInput(3);
    openAsync();
    ASSERT_EQ(recorder->ToggleRecord(), 1);
    run(1000);
    ASSERT_EQ(recorder->StopAsync(), 1);
    // A folder where the take's file should go: it can be neither removed nor made.
    ASSERT_TRUE(std::filesystem::create_directory(TakeFile()));
    TakeEditor t;
    voxtest::MessageBoxes boxes;
    // Apply still succeeds and the take becomes the wave. One message box reports the failed file,
    // and with no file nothing is analysed.
    EXPECT_EQ(t.editor.ApplyRec(recorder.get(), 1), 1);
    // The folder is removed so that later runs can write the take's file.
    std::filesystem::remove(TakeFile());
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Wave file creation failure !"}));
    EXPECT_EQ(t.editor.GetSampleBytes(), 44100u);
    EXPECT_EQ(t.editor.GetKeyCount(), 2) << "a key at each end, so that it plays";
    EXPECT_TRUE(t.editor.HasKeyTable());
    EXPECT_TRUE(t.fake.calls().empty());  // no analysis
}
