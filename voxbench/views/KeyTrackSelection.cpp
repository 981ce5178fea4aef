/*
 * Turns presses, drags and level edits into changes of the record's selection and key levels, and
 * passes them on through KeyTrackPeers. Every selection change is mirrored to the wave form in
 * samples. ExtendSelection always has the wave form resnap; SetTrackAnchor does so only when
 * redrawing. SetLevel rewrites the selected keys' levels and reports to the parent.
 */
#include "voxbench/views/KeyTrackSelection.h"

#include <cmath>
#include <cstdlib>

#include "voxbench/views/KeyTrackKeys.h"
#include "voxbench/views/WaveSnap.h"

namespace voxbench::views {

namespace {

void Mirror(KeyTrackRecord& r, KeyTrackPeers& peers) {
    const int64_t n = peers.WaveSampleCount();
    // With no linked samples nothing is mirrored.
    if (n > 0)
        peers.MirrorToWaveForm(WaveTimeToSample(r.selectionStart, r.totalTime, n),
                               WaveTimeToSample(r.selectionEnd, r.totalTime, n));
}

}  // namespace

void ApplyPointOnBoundary(KeyTrackRecord& r, KeyTrackPeers& peers) {
    if (!r.SelectionIsPoint() || !r.keys) return;
    const double t = r.selectionStart;
    const int k = NearestKey(r, t, true);
    // A point selection within SnapTolerance of a boundary grows to the whole expression range, up
    // to the next boundary or the total time.
    if (k < 0 || std::fabs(double(r.keys[k].time) - t) > SnapTolerance(SnapStateOf(r))) return;
    double end = r.totalTime;
    for (int i = k + 1; i < r.keyCount; ++i)
        if (IsBoundary(r.keys[i])) {
            end = r.keys[i].time;
            break;
        }
    r.selectionEnd = end;
    Mirror(r, peers);
}

void SetTrackAnchor(KeyTrackRecord& r, KeyTrackPeers& peers, int x, bool redraw) {
    GroupKeys(r);  // the groups of the current zoom, whatever the keys held before
    const double t = r.TimeAtX(x);
    double start = t, end = t;
    if (r.pressZone == kZoneRuler) {
        const int k = NearestKey(r, t, false);
        // In the ruler the nearest key of any kind within 32 columns takes the point.
        if (k >= 0 && std::abs(r.ColumnOf(r.keys[k].time) - x) < 32) start = end = r.keys[k].time;
        r.rangeSelected = 0;
    } else {
        r.rangeSelected = 0;
        const int k = NearestKey(r, t, true);
        if (r.keys && r.keyCount > 0) {
            // With no boundary at all, k is -1 and the whole table counts as one group, so a press
            // between the first and last key's times selects that span.
            const bool grouped = k < 0 || KeyGrouped(r.keys[k]);
            const int first = k < 0 ? 0 : KeyGroupFirst(r.keys[k]);
            const int last = k < 0 ? r.keyCount - 1 : KeyGroupLast(r.keys[k]);
            if (grouped && first >= 0 && last < r.keyCount && t >= r.keys[first].time && t <= r.keys[last].time) {
                start = r.keys[first].time;
                end = r.keys[last].time;
                r.rangeSelected = 1;
            } else if (k >= 0 && !grouped && std::abs(r.ColumnOf(r.keys[k].time) - x) < 8) {
                start = end = r.keys[k].time;
            }
        }
    }
    r.selectionStart = start;
    r.selectionEnd = end;
    Mirror(r, peers);
    if (redraw) {
        // The wave form's resnap writes its snapped times back into the record, so the point
        // expansion afterwards works on the snapped selection.
        peers.ResnapWaveForm();
        ApplyPointOnBoundary(r, peers);
        r.dirty = 1;
        peers.Repaint();
    }
}

void ExtendSelection(KeyTrackRecord& r, KeyTrackPeers& peers, int x, bool redraw) {
    r.selectionEnd = r.TimeAtX(x);
    Mirror(r, peers);
    peers.ResnapWaveForm();
    ApplyPointOnBoundary(r, peers);
    if (redraw) {
        r.dirty = 1;
        peers.Repaint();
    }
}

void SetLevel(KeyTrackRecord& r, KeyTrackPeers& peers, int level, bool redraw) {
    level = std::clamp(level, 0, 255);
    if (r.keys && r.keyCount > 0) {
        const double low = double(std::lround(r.SelectionLow())), high = double(std::lround(r.SelectionHigh()));
        int i = 0;
        while (i < r.keyCount && double(r.keys[i].time) < low) ++i;
        int last = -1, lastOld = 0;
        for (; i < r.keyCount && double(r.keys[i].time) < high; ++i) {
            VisualKey& k = r.keys[i];
            // Report 5 goes out once, before the first real change, and clears undoPending so one
            // drag reports it only once.
            if (k.expressionLevel != level && r.undoPending) {
                r.undoPending = 0;
                peers.Report(5);
            }
            last = i;
            lastOld = k.expressionLevel;
            k.expressionLevel = level;
        }
        // Keys after the range that are not boundaries and still carry the last selected key's
        // expression and old level take the new level too. With boundaries at 0 and 30 and keys at
        // 10 and 20, selecting 0 to 15 also changes key 20.
        if (last >= 0) {
            const int index = r.keys[last].expressionIndex;
            for (; i < r.keyCount; ++i) {
                VisualKey& k = r.keys[i];
                if (IsBoundary(k) || k.expressionIndex != index || k.expressionLevel != lastOld) break;
                k.expressionLevel = level;
            }
        }
    }
    // Sent even when no key changed.
    peers.Report(4);
    if (redraw) {
        r.dirty = 1;
        peers.Repaint();
    }
}

}  // namespace voxbench::views
