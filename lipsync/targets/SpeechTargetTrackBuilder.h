#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/mapping/WeightTable.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/targets/SpeechTargetParams.h"
#include "lipsync/targets/SpeechTargetTrack.h"
#include "lipsync/targets/TargetSegment.h"

namespace lipsync {

// Turns timed phonemes into one key curve per mapping column: every segment contributes a
// bump (onset, peak at its start, release at its end) scaled by its attainment and by the
// phoneme's weight in the column; the bumps of a column are summed.
class SpeechTargetTrackBuilder {
public:
    // Copies the mapping (rows 0..42, columns 0..N) and the parameters.
    SpeechTargetTrackBuilder(const WeightTable& mapping, const SpeechTargetParams& params);

    // Clears tracks, then builds them (column 0 first). A non-zero low byte of onsetFlag
    // selects the alternative onset lead. 0, or the EErrorType value of the failing step:
    // eetRangeFailure for a phoneme id outside 0..42, eetCatastrophicFailure for an
    // inconsistent sum. A failure in the last step leaves the columns finished before it.
    int32_t Run(const PhonemeSegmentList& segments, SpeechTargetTrackList& tracks, int32_t onsetFlag);

    // The working records of the last run (after clean-up, with attainments and keys).
    const std::vector<TargetSegment>& Segments() const { return segments_; }

    // Ramp bounds (lower, upper) in ms of a pair factor, as the attainment step uses them.
    struct RampBounds {
        int64_t lower;
        int64_t upper;
    };
    RampBounds BoundsOf(double pairFactor) const;
    double PairFactor(int32_t id, int32_t neighbourId) const;
    double Ramp(double durationMs, const RampBounds& bounds) const;

private:
    int32_t computeAttainment();
    void placeKeys(int32_t lead);
    void adjustKeyTimes();
    void setSegmentHandles();
    int32_t buildTracks(SpeechTargetTrackList& tracks) const;

    WeightTable mapping_;
    SpeechTargetParams params_;
    std::vector<TargetSegment> segments_;
    double fHigh_ = 0.0, fLow_ = 0.0;
};

}  // namespace lipsync
