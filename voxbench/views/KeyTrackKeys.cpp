/*
 * Marks close expression boundaries as groups in the keys' reserved words and finds keys by time.
 * NearestKey and FirstKeyAtViewStart rely on key times ascending.
 */
#include "voxbench/views/KeyTrackKeys.h"

#include <cmath>

namespace voxbench::views {

namespace {

void MarkGroup(KeyTrackRecord& r, int first, int last) {
    for (int i = first; i <= last; ++i) {
        KeyGrouped(r.keys[i]) = 1;
        KeyGroupFirst(r.keys[i]) = first;
        KeyGroupLast(r.keys[i]) = last;
    }
}

}  // namespace

void GroupKeys(KeyTrackRecord& r) {
    if (!r.keys) return;
    for (int i = 0; i < r.keyCount; ++i) {
        KeyGrouped(r.keys[i]) = 0;
        KeyGroupFirst(r.keys[i]) = i;
        KeyGroupLast(r.keys[i]) = i;
    }
    // Boundaries closer than 16 columns in ms join. At 10 ms per column, apart is 160, so
    // boundaries at 0, 100, 200 and 500 make keys from 0 to the one at 200 one group. A zero span
    // gives 0 and groups nothing.
    const double apart = std::round(r.PixelsAsTime(16));
    int previous = -1, open = -1;
    for (int i = 0; i < r.keyCount; ++i) {
        if (!IsBoundary(r.keys[i])) continue;
        if (previous >= 0 && double(r.keys[i].time) - double(r.keys[previous].time) < apart) {
            if (open < 0) open = previous;
        } else if (open >= 0) {
            MarkGroup(r, open, previous);
            open = -1;
        }
        previous = i;
    }
    // A group still open at the end takes in every key to the table's end.
    if (open >= 0) MarkGroup(r, open, r.keyCount - 1);
}

int FirstKeyAtViewStart(const KeyTrackRecord& r) {
    const double start = double(std::lround(r.viewStart));
    for (int i = 0; i < r.keyCount; ++i)
        if (double(r.keys[i].time) >= start) return i;
    return r.keyCount;
}

int NearestKey(const KeyTrackRecord& r, double t, bool boundaryOnly) {
    if (!r.keys || r.keyCount <= 0) return -1;
    const int n = r.keyCount;
    // Starts at the proportional index, then walks to the last key at or before t (key 0 when all
    // are later). On a tie with the next key the earlier one wins.
    int i = r.totalTime > 0 ? int(std::clamp(double(n) * t / r.totalTime, 0.0, double(n - 1))) : 0;
    while (i + 1 < n && double(r.keys[i + 1].time) <= t) ++i;
    while (i > 0 && double(r.keys[i].time) > t) --i;
    auto distance = [&](int k) { return std::fabs(double(r.keys[k].time) - t); };
    int best = i;
    if (i + 1 < n && distance(i + 1) < distance(i)) best = i + 1;
    if (!boundaryOnly) return best;
    // Searches back from best and forward past it to the nearest boundary on each side, keeping
    // the closer and the earlier on a tie. With no boundary, back ends at -1 and that is returned.
    int back = best, ahead = best + 1;
    while (back >= 0 && !IsBoundary(r.keys[back])) --back;
    while (ahead < n && !IsBoundary(r.keys[ahead])) ++ahead;
    if (ahead >= n) return back;
    if (back < 0) return ahead;
    return distance(ahead) < distance(back) ? ahead : back;
}

KeyTrackSnapState SnapStateOf(const KeyTrackRecord& r) {
    KeyTrackSnapState s;
    s.keys = r.keys;
    s.keyCount = r.keys ? r.keyCount : 0;
    s.totalTime = r.totalTime;
    s.viewSpan = r.viewSpan;
    s.width = r.width;
    return s;
}

}  // namespace voxbench::views
