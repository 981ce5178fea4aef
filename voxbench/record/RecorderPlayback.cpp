// The sound recorder's playback of its take: one header with the whole take, a 180 ms
// timer for the cursor and the hook's time stamps, and the way back to listening.
#include "platform/audio/AudioSystem.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/WinMessages.h"
#include "voxbench/record/WaveRecorder.h"

namespace voxbench {

namespace win = platform::win;
using platform::audio::AudioResult;
using platform::audio::WaveBuffer;

// Plays the take. The capture device is reset, drained and closed first, then output opens with
// the same format and stays paused while the single header covering the whole take is prepared and
// written. If opening or queueing the output fails, the output is released, capture is reopened
// and 0 is returned.
int CWaveRecorder::PlayTake() {
    if (!TakeData() || TakeBytes() == 0) return 0;
    if (input_) {
        recording_ = 0;
        input_->Reset();
        DrainCaptureMessages();
        if (input_->Close() != AudioResult::Ok) return 0;
        input_.reset();
    }
    if (!outputBackend_) outputBackend_ = &platform::audio::SystemAudio();
    // Completion is posted to owner_ as kWaveOutDoneMessage; the lambda shares ownership of the
    // notify window, so it lives as long as the device holds the callback.
    auto notify = std::make_shared<platform::audio::WinWaveNotifyWindow>(owner_, platform::audio::kWaveOutDoneMessage);
    auto done = [notify](WaveBuffer* b) { notify->PostDone(b); };
    bool ok = outputBackend_->OpenWaveOut("", *format_, done, &output_) == AudioResult::Ok;
    if (ok) {
        playHeader_.data = reinterpret_cast<char*>(records_.front()->data.data());
        playHeader_.bytes = TakeBytes();
        ok = output_->Pause() == AudioResult::Ok && output_->Prepare(&playHeader_) == AudioResult::Ok &&
             output_->Write(&playHeader_) == AudioResult::Ok;
    }
    if (!ok) {
        if (output_) {
            output_->Reset();
            output_->Unprepare(&playHeader_);
            output_.reset();
        }
        OpenDevice();
        return 0;
    }
    // Both start and current ticks are set, so the cursor starts at column 0.
    playStartTicks_ = currentTicks_ = win::GetTickCount();
    // Timer 0 on owner_ fires every kPlayTimerMs; HandleDeviceMessage turns each WM_TIMER into
    // OnPlaybackTick.
    win::SetTimer(owner_, 0, kPlayTimerMs, nullptr);
    output_->Restart();
    if (hook_) hook_->OnStartPlay();
    playing_ = 1;
    return 1;
}

// Moves the cursor by refreshing currentTicks_, which DrawLevel reads, and gives the hook the
// elapsed milliseconds.
void CWaveRecorder::OnPlaybackTick() {
    currentTicks_ = win::GetTickCount();
    viewDirty_ = 1;
    if (playing_ && hook_) hook_->OnUpdateTimeStamp(currentTicks_ - playStartTicks_);
    RedrawView();
}

// Runs when the play header comes back, whether it played to the end or TogglePlay reset the
// output. It releases the output, stops the timer and reopens capture so a new recording can
// start.
void CWaveRecorder::OnPlayDone() {
    if (!output_) return;
    output_->Reset();
    output_->Unprepare(&playHeader_);
    output_->Close();
    output_.reset();
    // The reset may have announced the header once more: that announcement is this one.
    win::MSG m;
    while (owner_ && win::PeekMessage(&m, owner_, platform::audio::kWaveOutDoneMessage, platform::audio::kWaveOutDoneMessage, win::PM_REMOVE)) {
    }
    win::KillTimer(owner_, 0);
    playing_ = 0;
    OpenDevice();
    SetButtonText(kPlay, buttonTexts_[0]);
    EnableControls({kInputLabel, kVolumeLabel, kInputList, kVolume, kRecord}, true);
    viewDirty_ = 1;
    RedrawView();
    if (hook_) hook_->OnStopPlay();
}

// While playing, resetting the output returns the header early, and its done message then finishes
// playback through OnPlayDone.
int CWaveRecorder::TogglePlay() {
    if (playing_) {
        if (output_) output_->Reset();
        if (hook_) hook_->OnStopPlay();
        return 1;
    }
    if (!PlayTake()) return 0;
    // Only in dialog mode do the buttons change: Play shows its second text and recording controls
    // are disabled.
    if (dialogMode_) {
        SetButtonText(kPlay, buttonTexts_[1]);
        EnableControls({kInputLabel, kVolumeLabel, kInputList, kVolume, kRecord}, false);
    }
    return 1;
}

}  // namespace voxbench
