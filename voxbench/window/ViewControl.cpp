// The editor's one view (first sample and number of samples shown) and its selection as
// the three views show them: zoom, reset and refresh after new data or edits, the cursor
// keys' moves, and the status report to the host.
#include <algorithm>
#include <cmath>

#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"

using namespace platform::win;

namespace {
// ZoomIn and ZoomToSelection never narrow the view below this many samples.
constexpr int64_t kMinViewWidth = 256;
}

void CWaveEditor::ResetView() {
    viewStart_ = 0;
    viewWidth_ = int64_t(SampleCount());
    // Total length in milliseconds; for example, 44100 samples at 44100 Hz give 1000.0. It is 0
    // with no format or a zero rate, which avoids dividing by zero.
    totalTime_ = haveFormat_ && format_.nSamplesPerSec ? SampleCount() * 1000.0 / double(format_.nSamplesPerSec) : 0;
    selection_ = Selection{};
    if (HasWindow()) {
        HidePlayCursors();
        ApplyDataToViews(true);
    }
}

void CWaveEditor::RefreshViews() {
    const int64_t n = int64_t(SampleCount());
    // A zero width means no view has been set yet, so the view shows the whole wave.
    if (viewWidth_ == 0) viewStart_ = 0, viewWidth_ = n;
    viewWidth_ = std::min(viewWidth_, n);
    // The width is capped at the sample count and the start is clamped so that start plus width
    // stays within n; for example, n=1000, width 400 and start 800 give start 600.
    viewStart_ = std::clamp<int64_t>(viewStart_, 0, std::max<int64_t>(0, n - viewWidth_));
    if (HasWindow()) ApplyDataToViews(false);
}

void CWaveEditor::RefreshKeyTrack() {
    if (HasWindow()) ApplyKeysToKeyTrack();
    ReportStatus();
}

void CWaveEditor::SyncUpdate() {
    if (!HasWindow()) return;
    PublishContent();
    PushSelectionToViews();
    RecomputeViews();
}

// The view start and width to all three views.
void CWaveEditor::SetView(int64_t start, int64_t width) {
    viewStart_ = start;
    viewWidth_ = width;
    if (HasWindow()) ApplyViewToViews();
}

// Narrows the view to 3/4 of its width, never below kMinViewWidth, centred on the middle of the
// selection; for example, width 1000 gives 750 and width 300 gives 256.
void CWaveEditor::ZoomIn() {
    if (!HasWave() || viewWidth_ <= kMinViewWidth) return;
    const int64_t n = int64_t(SampleCount());
    const int64_t w = std::max(viewWidth_ * 3 / 4, kMinViewWidth);
    const int64_t middle = (selection_.waveAnchor + selection_.waveCursor) / 2;
    SetView(std::clamp<int64_t>(middle - w / 2, 0, std::max<int64_t>(0, n - w)), w);
}

void CWaveEditor::ZoomOut() {
    const int64_t n = int64_t(SampleCount());
    if (!HasWave() || viewWidth_ >= n) return;
    // Widens the view by 5/4, capped at n, and keeps the current centre; for example, width 1000
    // gives 1250.
    const int64_t w = std::min(viewWidth_ * 5 / 4, n);
    SetView(std::clamp<int64_t>(viewStart_ + viewWidth_ / 2 - w / 2, 0, n - w), w);
}

void CWaveEditor::UnZoom() {
    if (HasWave()) SetView(0, int64_t(SampleCount()));
}

void CWaveEditor::ZoomToSelection() {
    if (!HasWave() || viewWidth_ < kMinViewWidth + 1) return;
    const int64_t n = int64_t(SampleCount());
    const int64_t a = std::min(selection_.waveAnchor, selection_.waveCursor);
    const int64_t b = std::max(selection_.waveAnchor, selection_.waveCursor);
    // The target shows the selection at one and a half times its size; for example, samples
    // 100..300 give w=300. If that is not at most half the current width, the view only narrows to
    // 3/4 instead; for example, view 500 and w=300 give w=375.
    int64_t w = (b - a) * 3 / 2;
    if (w != 0 && viewWidth_ / w < 2) w = viewWidth_ * 3 / 4;
    // An empty or tiny selection falls back to kMinViewWidth.
    if (w < kMinViewWidth + 1) w = kMinViewWidth;
    w = std::min(w, n);
    SetView(std::clamp<int64_t>((a + b) / 2 - w / 2, 0, std::max<int64_t>(0, n - w)), w);
}

// Keeps the width and clamps the start so the view stays within the wave.
void CWaveEditor::ScrollViewTo(int64_t start) {
    const int64_t n = int64_t(SampleCount());
    SetView(std::clamp<int64_t>(start, 0, std::max<int64_t>(0, n - viewWidth_)), viewWidth_);
}

void CWaveEditor::CenterViewOn(int64_t sample) { ScrollViewTo(sample - viewWidth_ / 2); }

bool CWaveEditor::InView(int64_t sample) const { return sample >= viewStart_ && sample < viewStart_ + viewWidth_; }

void CWaveEditor::StepCursor(bool byKey, int direction, bool update) {
    if (!HasWave()) return;
    const int64_t n = int64_t(SampleCount());
    if (!InView(selection_.waveCursor)) CenterViewOn(selection_.waveCursor);
    double t = selection_.timeCursor;
    if (byKey) {
        if (direction > 0) {
            // Takes the first key, in array order, whose time lies after the cursor. If no key
            // qualifies, t stays at the cursor time.
            for (int i = 0; i < keyCount_; ++i)
                if (double(keys_[size_t(i)].time) > selection_.timeCursor) {
                    t = keys_[size_t(i)].time;
                    break;
                }
        } else {
            for (int i = keyCount_ - 1; i >= 0; --i)
                if (double(keys_[size_t(i)].time) < selection_.timeCursor) {
                    t = keys_[size_t(i)].time;
                    break;
                }
        }
    } else {
        // Steps by one pixel's worth of samples, and at least 1; for example, 10000 samples over
        // 500 pixels give 20. max(1, …) guards against a zero pixel width.
        const int64_t step = std::max<int64_t>(1, viewWidth_ / std::max(1, WaveViewWidthPixels()));
        const int64_t s = std::clamp<int64_t>(selection_.waveCursor + direction * step, 0, n - 1);
        // Converts the sample to milliseconds, floored at 1.0; for example, sample 22050 of 44100
        // over 1000 ms gives 500.
        t = std::max(1.0, double(s) * totalTime_ / double(n));
    }
    selection_.timeCursor = t;
    // The cursor sample is derived again from the chosen time and capped at n.
    selection_.waveCursor = std::min<int64_t>(TimeToSample(t), n);
    if (update) {
        // Only with `update` is the anchor brought into view and the views synced. Otherwise the
        // caller finishes the move itself.
        if (!InView(selection_.waveAnchor)) CenterViewOn(selection_.waveAnchor);
        SyncUpdate();
    }
}

void CWaveEditor::MoveCursor(bool byKey, int direction) {
    StepCursor(byKey, direction, false);
    // Collapses the selection onto the moved cursor, so no range stays selected.
    selection_.waveAnchor = selection_.waveCursor;
    selection_.timeAnchor = selection_.timeCursor;
    if (!InView(selection_.waveCursor)) CenterViewOn(selection_.waveCursor);
    SyncUpdate();
}
