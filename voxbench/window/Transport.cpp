// Playback of the whole wave or of the selection through the playback object, and the play
// cursors that follow it.
#include <algorithm>

#include "platform/audio/WaveNotifyWindow.h"
#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/playback/WavePlayback.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/window/EditorMessages.h"

using namespace platform::win;
using namespace voxbench::window;
namespace views = voxbench::views;

namespace {
// Message number shown when the device cannot be opened or started.
constexpr int kDeviceBusy = 26;
}

// Made once and kept; ApplyWindow calls this before it decides whether a window exists.
void CWaveEditor::MakePlayback() {
    if (!playback_) playback_ = std::make_unique<voxbench::CWavePlayback>(this);
}

void CWaveEditor::SetPlaybackNotifyWindow(HWND window) {
    if (playback_) playback_->SetNotifyWindow(window);
}

// Stops the run and sends later notifications to the separate notify window, which is null when
// none was made.
void CWaveEditor::ClosePlayback() {
    if (!playback_) return;
    playback_->Stop(1);
    playback_->SetNotifyWindow(playNotifyWindow_);
}

// Only buffer-done notices are taken. Returning false lets the caller fall through to
// DefWindowProc.
bool CWaveEditor::HandlePlaybackMessage(UINT msg, WPARAM w, LPARAM l) {
    if (msg != platform::audio::kWaveOutDoneMessage || !playback_) return false;
    playback_->OnBufferDone(w, l);
    return true;
}

// Toggles the buttons only when both the play-stop and toolbar styles are set.
void CWaveEditor::ShowPlayButton(bool playing) {
    if (!(style_ & kStylePlayStop) || !(style_ & kStyleToolbar)) return;
    ShowWindow(playButton_, playing ? SW_HIDE : SW_SHOW);
    ShowWindow(stopButton_, playing ? SW_SHOW : SW_HIDE);
}

// Opens the device and starts the run; message 26 when the device refuses.
bool CWaveEditor::StartPlayback(uint32_t fromMs, uint32_t toMs) {
    if (!HasWave() || !playback_->Open(&format_, samples_.data(), sampleBytes_, keys_.data(), keyCount_) ||
        !playback_->Start(fromMs, toMs)) {
        Message(kDeviceBusy);
        return false;
    }
    return true;
}

// Refused while an asynchronous recording runs. With neither an editor window nor a notify window,
// the keys run at once without sound. Otherwise a run that is already playing is stopped first and
// the device plays from 0 to totalTime_. The views and buttons switch to playing only when the
// editor window exists.
int CWaveEditor::PlayAll(int mute) {
    if (!playback_ || asyncRecording_) return 0;
    if (!editorWindow_ && !playback_->NotifyWindow()) {
        // No window at all: the keys go through the notifications at once, without sound.
        mute_ = mute;
        playback_->RunKeys(keys_.empty() ? nullptr : keys_.data(), keyCount_);
        return 1;
    }
    if (playing_) playback_->Stop(0);
    mute_ = mute;
    playback_->SetMute(mute);
    if (!StartPlayback(0, uint32_t(totalTime_))) {
        playing_ = 0;
        return 0;
    }
    if (editorWindow_) {
        SetViewsPlaying(true);
        ShowPlayButton(true);
    }
    playing_ = 1;
    playingSelection_ = 0;
    return 1;
}

int CWaveEditor::PlaySection() {
    if (!playback_ || asyncRecording_) return 0;
    if (!editorWindow_ && !playback_->NotifyWindow()) {
        mute_ = 0;
        playback_->RunKeys(keys_.empty() ? nullptr : keys_.data(), keyCount_);
        return 0;
    }
    if (playing_) playback_->Stop(0);
    mute_ = 0;
    playback_->SetMute(0);
    const uint32_t from = uint32_t(SelectionStart());
    uint32_t to = uint32_t(SelectionEnd());
    // A point selection plays from that point to the end; for example, a cursor at 1200 ms with a
    // total of 5000 ms plays 1200 to 5000.
    if (from == to) to = uint32_t(totalTime_);
    if (from >= to) {
        // Nothing left to play (a point at the very end): the run ends at once.
        playing_ = 1;
        playingSelection_ = 1;
        AudioStop();
        // The end notice is sent synchronously to the window that receives playback notifications,
        // so its handler clears the playing state before PlaySection returns.
        SendMessage(playback_->NotifyWindow() ? playback_->NotifyWindow() : editorWindow_, kMsgPlayEnd, 0, 0);
        return 0;
    }
    if (!StartPlayback(from, to)) {
        playing_ = 0;
        return 0;
    }
    if (editorWindow_) SetViewsPlaying(true);
    playing_ = 1;
    playingSelection_ = 1;
    return 0;
}

// Refused during an asynchronous recording. The playback object is told to stop every time, but
// the cursors, buttons and redraw change only when a run was marked playing.
int CWaveEditor::Stop() {
    if (asyncRecording_) return 0;
    if (playback_) playback_->Stop(0);
    if (playing_) {
        AudioStop();
        ShowPlayButton(false);
        if (editorWindow_) {
            HidePlayCursors();
            SetViewsPlaying(false);
            SyncUpdate();
        }
    }
    playing_ = 0;
    playingSelection_ = 0;
    return 0;
}

int CWaveEditor::IsPlayAll() const { return playing_ && !playingSelection_ ? 1 : 0; }
int CWaveEditor::IsPlaySelection() const { return playing_ && playingSelection_ ? 1 : 0; }

// Progress callback of a run: it moves both play cursors to ms and posts a redraw, so the cursors
// follow the sound. It is ignored when muted, without a live editor window, or when nothing is
// marked playing.
void CWaveEditor::WordPosition(unsigned long ms) {
    if (mute_ || !editorWindow_ || !IsWindow(editorWindow_) || !playing_) return;
    views::SetPlayPosition(waveView_, int32_t(TimeToSample(double(ms))), 0);
    views::SetPlayTime(keyView_, int(ms), 0);
    PostMessage(editorWindow_, kMsgRedraw, 0, 0);
}
