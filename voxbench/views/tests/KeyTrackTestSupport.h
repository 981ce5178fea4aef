#pragma once
// Small key tables and a recording stand-in for the track's parent and wave form.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "voxbench/views/KeyTrackKeys.h"
#include "voxbench/views/KeyTrackPeers.h"
#include "voxbench/views/WaveSnap.h"
#include "voxbench/views/KeyTrackRecord.h"

namespace voxbench::views::testing {

struct KeySpec {
    int time;
    bool boundary = false;
    int index = 0, level = 128;
    int closeMouth = 0;
};

inline std::vector<VisualKey> MakeKeys(std::initializer_list<KeySpec> rows) {
    std::vector<VisualKey> keys;
    for (const KeySpec& s : rows) {
        VisualKey k;
        k.time = s.time;
        k.tensionFlag = s.boundary ? 1 : 0;
        k.expressionIndex = s.index;
        k.expressionLevel = s.level;
        k.closeMouth = s.closeMouth;
        keys.push_back(k);
    }
    return keys;
}

// A track of `width` columns showing `span` ms from `start` of a `total` ms wave.
inline KeyTrackRecord MakeTrack(std::vector<VisualKey>& keys, double total, int width, double start, double span,
                                int height = 122) {
    KeyTrackRecord r;
    r.keys = keys.data();
    r.keyCount = int(keys.size());
    r.totalTime = total;
    r.width = width;
    r.height = height;
    r.viewStart = start;
    r.viewSpan = span;
    return r;
}

// Stands for the parent and a wave form of `samples` samples; its re-snap does what the
// wave-form view does with the snapping functions it shares.
struct RecordingPeers : KeyTrackPeers {
    KeyTrackRecord* track = nullptr;
    int64_t samples = 0;  // 0: no wave form linked
    std::vector<int> reports;
    int64_t anchor = -1, cursor = -1;
    int repaints = 0;
    void Report(int code) override { reports.push_back(code); }
    int64_t WaveSampleCount() const override { return samples; }
    void MirrorToWaveForm(int64_t a, int64_t c) override { anchor = a, cursor = c; }
    void ResnapWaveForm() override {
        if (!track || samples <= 0) return;
        const KeyTrackSnapState state = SnapStateOf(*track);
        for (int64_t* end : {&anchor, &cursor}) {
            bool snapped = false;
            *end = SnapToBoundary(state, *end, samples, &snapped);
            if (!snapped) track->rangeSelected = 0;
        }
        double a = WaveSampleToTime(anchor, track->totalTime, samples);
        double c = WaveSampleToTime(cursor, track->totalTime, samples);
        if (std::fabs(a - c) < 0.99) cursor = anchor, c = a;
        track->selectionStart = a;
        track->selectionEnd = c;
    }
    void Repaint() override { ++repaints; }
};

}  // namespace voxbench::views::testing
