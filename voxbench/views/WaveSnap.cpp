/*
 * Converts between wave sample indices and key-track times in proportion to the total time, and
 * moves a sample onto the nearest key whose tensionFlag is set. The key must lie within a
 * tolerance of four key-track columns of that sample's time.
 */
#include "voxbench/views/WaveSnap.h"

#include <algorithm>
#include <cmath>

namespace voxbench::views {

double WaveSampleToTime(int64_t sample, double totalTime, int64_t sampleCount) {
    return sampleCount > 0 ? double(sample) * totalTime / double(sampleCount) : 0.0;
}

int64_t WaveTimeToSample(double time, double totalTime, int64_t sampleCount) {
    return totalTime > 0 ? std::llround(time * double(sampleCount) / totalTime) : 0;
}

double SnapTolerance(const KeyTrackSnapState& track) {
    // Milliseconds per key-track column times four: a span of 8000 over 800 columns gives 40 ms; a
    // width of 0 gives 0, which the next line raises to 1.
    const double t = track.width > 0 ? track.viewSpan / double(track.width) * 4.0 : 0.0;
    return std::max(t, 1.0);
}

int64_t SnapToBoundary(const KeyTrackSnapState& track, int64_t sample, int64_t sampleCount, bool* snapped) {
    if (snapped) *snapped = false;
    // Without keys, a total time or samples the sample comes back unchanged and `snapped` stays
    // false.
    if (!track.keys || track.keyCount <= 0 || track.totalTime <= 0 || sampleCount <= 0) return sample;
    const double t = WaveSampleToTime(sample, track.totalTime, sampleCount);
    const double tolerance = SnapTolerance(track);
    const VisualKey* begin = track.keys;
    const VisualKey* end = track.keys + track.keyCount;
    // First key at or after the time; look back and forth from there.
    const VisualKey* at =
        std::lower_bound(begin, end, t, [](const VisualKey& k, double v) { return double(k.time) < v; });
    const VisualKey* best = nullptr;
    double bestDistance = 0;
    // The forward scan takes the first flagged key within tolerance and skips unflagged keys on
    // the way; lower_bound above needs the keys sorted by time.
    for (const VisualKey* k = at; k != end && double(k->time) - t <= tolerance; ++k)
        if (k->tensionFlag) {
            best = k, bestDistance = double(k->time) - t;
            break;
        }
    for (const VisualKey* k = at; k != begin;) {
        --k;
        const double d = t - double(k->time);
        if (d > tolerance) break;
        if (k->tensionFlag) {
            // A key before the time wins only when strictly closer, so ties go to the later key;
            // e.g. tolerance 40, flagged key at 5000, time 5030: nothing ahead, 30 behind, so it
            // snaps to 5000.
            if (!best || d < bestDistance) best = k;
            break;
        }
    }
    if (!best) return sample;
    if (snapped) *snapped = true;
    return WaveTimeToSample(double(best->time), track.totalTime, sampleCount);
}

}  // namespace voxbench::views
