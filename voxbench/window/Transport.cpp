// Playback of the whole wave or of the selection, and the play cursors that follow it.
#include <algorithm>

#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"

using namespace platform::win;

int CWaveEditor::PlayAll(int mute) {
    if (!playback_ || asyncRecording_) return 0;
    mute_ = mute;
    // No editor window and no notify window: the keys go through the notifications at once.
    RunKeys();
    return 1;
}

int CWaveEditor::PlaySection() {
    if (!playback_ || asyncRecording_) return 0;
    mute_ = 0;
    RunKeys();
    return 0;
}

int CWaveEditor::Stop() {
    if (asyncRecording_) return 0;
    playing_ = 0;
    playingSelection_ = 0;
    return 0;
}

int CWaveEditor::IsPlayAll() const { return playing_ && !playingSelection_ ? 1 : 0; }
int CWaveEditor::IsPlaySelection() const { return playing_ && playingSelection_ ? 1 : 0; }

void CWaveEditor::WordPosition(unsigned long) {}

void CWaveEditor::SetPlaybackNotifyWindow(HWND) {}

void CWaveEditor::ClosePlayback() {}

bool CWaveEditor::HandlePlaybackMessage(UINT, WPARAM, LPARAM) { return false; }
