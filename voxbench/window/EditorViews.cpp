// What the editor hands to its three views and reads back from them: the data, the keys,
// the view, the selection, play mode and play cursors.
#include <algorithm>

#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/window/EditorMessages.h"

using namespace platform::win;
using namespace voxbench::window;

void CWaveEditor::LinkViews() {}

void CWaveEditor::LoadKeyTrackPictures() {}

void CWaveEditor::ApplyDataToViews(bool reset) {
    (void)reset;
    ApplyViewToViews();
    SendMessage(editorWindow_, kMsgButtonStates, 0, 0);
}

void CWaveEditor::ApplyKeysToKeyTrack() {}

void CWaveEditor::ApplyViewToViews() {
    if (editorWindow_) SendMessage(editorWindow_, kMsgButtonStates, 0, 0);
}

void CWaveEditor::RecomputeViews() {}

void CWaveEditor::PushSelectionToViews() {}

void CWaveEditor::PullSelectionFromViews() {}

void CWaveEditor::SetViewsPlaying(bool) {}

void CWaveEditor::HidePlayCursors() {}

bool CWaveEditor::KeyTrackPlaying() const { return false; }

int CWaveEditor::WaveViewWidthPixels() const {
    RECT rc{};
    if (waveView_) GetClientRect(waveView_, &rc);
    return std::max<int>(1, rc.right);
}

double CWaveEditor::KeyTrackPixelMs() const {
    RECT rc{};
    if (!keyView_ || !GetClientRect(keyView_, &rc) || rc.right <= 0 || SampleCount() <= 0) return 0;
    return DataToTime(int(viewWidth_)) / double(rc.right);
}

void CWaveEditor::SelectWholeInViews() {
    if (!HasWave()) return;
    selection_.waveAnchor = 0;
    selection_.waveCursor = int64_t(SampleCount());
    selection_.timeAnchor = 0;
    selection_.timeCursor = totalTime_;
    SyncUpdate();
}

// 0x404 without a record: the scroll view steps by an eighth of its page.
void CWaveEditor::OnScrollMessage(WPARAM w, LPARAM l) {
    if (l == 0) {
        const int64_t step = std::max<int64_t>(1, viewWidth_ / 8);
        if (w == 6) ScrollViewTo(viewStart_ - step);
        if (w == 7) ScrollViewTo(viewStart_ + step);
        return;
    }
    SyncUpdate();
}
