// What the editor hands to its three views and reads back from them: the data, the keys,
// the view, the selection, play mode and play cursors.
#include <algorithm>
#include <cmath>

#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/KeyTrackRecord.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/window/EditorMessages.h"

using namespace platform::win;
using namespace voxbench::window;
namespace views = voxbench::views;

namespace {
constexpr uint32_t kExpressionPictures = 104;
constexpr COLORREF kTransparent = 0xFFFFFF;
}  // namespace

void CWaveEditor::LinkViews() {
    views::SetWaveEnabled(waveView_, style_ >= kStyleSelectable ? 1 : 0);
    LinkScrollView();
    views::SetWaveColour(waveView_, views::kEditorWaveColour, 0);
    views::LinkKeyTrack(waveView_, keyView_);
    views::LinkWaveForm(keyView_, waveView_);
}

void CWaveEditor::LoadKeyTrackPictures() {
    views::LoadExpressionPictures(keyView_, nullptr, kExpressionPictures, kTransparent);
}

// The one place the views learn where the content lives. The wave form and the key track
// keep a pointer into the samples and into the key table; every change that may move, free
// or resize either block passes here before anything can draw (a redraw, a message box or
// a dialog that runs messages). While a worker fills or replaces the samples the wave form
// gets none.
void CWaveEditor::PublishContent(bool reset) {
    if (!editorWindow_) return;
    const bool samples = HasWave() && !samplesWithWorker_;
    const uint32_t bytes = samples ? uint32_t(std::min<size_t>(sampleBytes_, samples_.size())) : 0;
    const int bits = haveFormat_ ? format_.wBitsPerSample : 16;
    views::SetWaveData(waveView_, bytes ? samples_.data() : nullptr, bytes, bits, reset ? 1 : 0);
    const int keys = std::clamp(keyCount_, 0, int(keys_.size()));
    views::SetKeys(keyView_, keys > 0 ? keys_.data() : nullptr, keys, totalTime_, 0);
}

// New samples (reset) or samples after an edit: the wave, the keys and the view to the
// three views.
void CWaveEditor::ApplyDataToViews(bool reset) {
    PublishContent(reset);
    ApplyRangeToScrollView(int32_t(SampleCount()));
    PushSelectionToViews();
    ApplyViewToViews();
}

void CWaveEditor::ApplyViewToKeyTrack() {
    views::SetTrackViewStart(keyView_, DataToTime(int(viewStart_)), 0);
    views::SetTrackViewSpan(keyView_, DataToTime(int(viewWidth_)), 0);
}

void CWaveEditor::ApplyKeysToKeyTrack() {
    PublishContent(false);
    ApplyViewToKeyTrack();
    views::MarkTrackDirty(keyView_);
    UpdateWindow(keyView_);
}

// The view start and width to the wave form, the key track (as times) and the scroll bar;
// all three redrawn at once.
void CWaveEditor::ApplyViewToViews() {
    if (!editorWindow_) return;
    views::SetViewStart(waveView_, int32_t(viewStart_), 0);
    views::SetViewLength(waveView_, int32_t(viewWidth_), 0);
    ApplyViewToKeyTrack();
    ApplyRangeToScrollView(int32_t(SampleCount()));
    RecomputeViews();
    InvalidateRect(scrollView_, nullptr, FALSE);
    UpdateWindow(scrollView_);
    SendMessage(editorWindow_, kMsgButtonStates, 0, 0);
}

void CWaveEditor::RecomputeViews() {
    PublishContent(false);
    views::MarkDirty(waveView_);
    views::MarkTrackDirty(keyView_);
    UpdateWindow(waveView_);
    UpdateWindow(keyView_);
}

void CWaveEditor::PushSelectionToViews() {
    if (!editorWindow_) return;
    views::SetWaveSelection(waveView_, int32_t(selection_.waveAnchor), int32_t(selection_.waveCursor), 0);
    if (views::KeyTrackRecord* r = views::KeyTrackOf(keyView_)) {
        r->selectionStart = selection_.timeAnchor;
        r->selectionEnd = selection_.timeCursor;
        r->dirty = 1;
    }
}

// The views own the selection while the mouse changes it; the editor takes it back when
// they report.
void CWaveEditor::PullSelectionFromViews() {
    const views::WaveFormRecord* wave = views::GetWaveForm(waveView_);
    const views::KeyTrackRecord* track = views::KeyTrackOf(keyView_);
    if (!wave || !track || !HasWave()) return;
    selection_.waveAnchor = wave->anchor;
    selection_.waveCursor = wave->cursor;
    selection_.timeAnchor = track->selectionStart;
    selection_.timeCursor = track->selectionEnd;
}

void CWaveEditor::SetViewsPlaying(bool playing) {
    views::SetPlaying(waveView_, playing ? 1 : 0);
    views::SetTrackPlaying(keyView_, playing ? 1 : 0);
}

void CWaveEditor::HidePlayCursors() {
    views::SetPlayPosition(waveView_, -1, 0);
    views::SetPlayTime(keyView_, -1, 0);
}

bool CWaveEditor::KeyTrackPlaying() const { return views::IsTrackPlaying(keyView_) != 0; }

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
    if (waveView_) {
        views::SelectWhole(waveView_, 1);
        PullSelectionFromViews();
        return;
    }
    selection_.waveAnchor = 0;
    selection_.waveCursor = int64_t(SampleCount());
    selection_.timeAnchor = 0;
    selection_.timeCursor = totalTime_;
}
