/*
 * Builds one key curve per mapping column from a phoneme segment list, in steps that Run drives in
 * a fixed order. The segments are copied and cleaned up, and each gets an attainment from ramps
 * over its own and its neighbours' durations. Each segment then gets three keys, which are pulled
 * together where a target falls short and spaced by the minimum gap. Last, the scaled curves of
 * each column are summed. The steps share segments_, and BoundsOf reads fHigh_ and fLow_, which
 * computeAttainment sets before it evaluates any ramp.
 */
#include "lipsync/targets/SpeechTargetTrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"
#include "lipsync/targets/SegmentCleanUp.h"
#include "lipsync/util/Scores.h"

namespace lipsync {
namespace {
// NaN gives 0; other values are truncated toward zero (107.9 gives 107, -2.5 gives -2) and then
// saturated to the int32_t range.
int32_t toTime(double y) {
    if (std::isnan(y)) return 0;
    y = std::trunc(y);
    if (y <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (y >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(y);
}
// Saturates a 64-bit result such as start - lead to the int32_t range instead of letting it wrap.
int32_t toTime(int64_t y) {
    return static_cast<int32_t>(std::clamp<int64_t>(y, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
int32_t keyTime(const TargetSegment& s, int32_t k) { return s.keys.Key(k).GetTime(); }
void setKeyTime(TargetSegment& s, int32_t k, int32_t t) { s.keys.Key(k).SetTime(t); }
}  // namespace

SpeechTargetTrackBuilder::SpeechTargetTrackBuilder(const WeightTable& mapping, const SpeechTargetParams& params)
    : mapping_(mapping), params_(params) {}

// With factors in 0..1 the result is also in 0..1: it is 1 when id's factor is 0, and falls as
// id's factor rises and the neighbour's falls; factors 0.3 and 0.3 give 1 - 0.3 x 0.7 = 0.79.
double SpeechTargetTrackBuilder::PairFactor(int32_t id, int32_t neighbourId) const {
    return 1.0 - params_.GetCoarticulation(id) * (1.0 - params_.GetCoarticulation(neighbourId));
}

// Maps a pair factor linearly onto the bounds: fLow_ (g = 0) gives lowerMax and upperMax, and
// fHigh_ (g = 1) gives lowerMin and upperMin, so a higher factor needs less time. Lower 0..20,
// upper 20..160 and g = 0.5 give 10 and 90.
SpeechTargetTrackBuilder::RampBounds SpeechTargetTrackBuilder::BoundsOf(double x) const {
    // When all factors are equal there is no range to interpolate over, so the widest span is used
    // and the division below is avoided.
    if (fHigh_ == fLow_) return {params_.GetLowerMinMs(), params_.GetUpperMaxMs()};
    const double g = (x - fLow_) / (fHigh_ - fLow_);
    const int32_t lMin = params_.GetLowerMinMs(), lMax = params_.GetLowerMaxMs();
    const int32_t uMin = params_.GetUpperMinMs(), uMax = params_.GetUpperMaxMs();
    RampBounds b;
    b.lower = Sround(lMax - static_cast<double>(int64_t(lMax) - lMin) * g);
    b.upper = Sround(uMax - static_cast<double>(int64_t(uMax) - uMin) * g);
    if (b.upper <= b.lower) b.upper = b.lower + 1;
    return b;
}

// An S-shaped rise from 0 at lower to 1 at upper that passes 0.5 at the midpoint; each half is a
// power curve with the ramp exponent. Bounds 5..53, exponent 1.3 and t = 20 give 0.5 x
// (30/48)^1.3.
double SpeechTargetTrackBuilder::Ramp(double t, const RampBounds& b) const {
    const double lower = static_cast<double>(b.lower), upper = static_cast<double>(b.upper);
    const double r = params_.GetRampExponent();
    if (t >= upper) return 1.0;
    if (t < (lower + upper) / 2.0) {
        if (t <= lower) return 0.0;
        return 0.5 * std::pow(2.0 * (t - lower) / (upper - lower), r);
    }
    return 1.0 - 0.5 * std::pow(2.0 * (upper - t) / (upper - lower), r);
}

int32_t SpeechTargetTrackBuilder::computeAttainment() {
    // The extreme pair factors: amax / amin are the lowest ids with the largest / smallest factor.
    int32_t amax = 0, amin = 0;
    for (int32_t id = 1; id < kPhonemeCount; ++id) {
        if (params_.GetCoarticulation(id) > params_.GetCoarticulation(amax)) amax = id;
        if (params_.GetCoarticulation(id) < params_.GetCoarticulation(amin)) amin = id;
    }
    // amin against amax gives the largest pair factor any two ids can have, and the reverse gives
    // the smallest, so g in BoundsOf stays within 0..1 for every pair.
    fHigh_ = PairFactor(amin, amax);
    fLow_ = PairFactor(amax, amin);

    const size_t n = segments_.size();
    // carry holds the previous segment's own ramp toward its next neighbour; it is 1 before the
    // first segment.
    double carry = 1.0;
    for (size_t i = 0; i < n; ++i) {
        TargetSegment& s = segments_[i];
        double prev = 1.0, next = 1.0;
        if (i > 0) {
            const TargetSegment& before = segments_[i - 1];
            // prev shows how far the preceding segment's duration lets this one be reached, using
            // the bounds of this phoneme next to that one.
            prev = Ramp(static_cast<double>(int64_t(before.end) - before.start), BoundsOf(PairFactor(s.phonemeId, before.phonemeId)));
        }
        // The last segment keeps next = 1, so a lone segment gets attainment 1.
        if (i + 1 < n) {
            next = Ramp(static_cast<double>(int64_t(s.end) - s.start), BoundsOf(PairFactor(s.phonemeId, segments_[i + 1].phonemeId)));
        }
        // A predecessor that undershoots (carry below 1) lifts the value toward 1; prev 0.6 with
        // carry 0.5 gives 0.6 + 0.4 x 0.5 = 0.8.
        const double combined = prev + (1.0 - prev) * (1.0 - carry);
        s.attainment = combined < next ? combined : next;
        carry = next;
    }
    return eetSuccess;
}

// Runs in index order because a segment after a silence reads the first key that the silence
// received in the previous iteration.
void SpeechTargetTrackBuilder::placeKeys(int32_t lead) {
    const size_t n = segments_.size();
    const KeyHandle none{0, 0.0, 0.0};
    for (size_t i = 0; i < n; ++i) {
        TargetSegment& s = segments_[i];
        // By default a bump rises from the previous segment's start and falls to its own end; the
        // first segment rises lead ms before its start.
        int64_t onset = i > 0 ? segments_[i - 1].start : int64_t(s.start) - lead;
        int64_t release = s.end;
        // Only kPhonemeSil shortens a neighbour's ramps; ShortSil counts as an ordinary neighbour.
        if (s.phonemeId != kPhonemeSil) {
            if (i > 0 && segments_[i - 1].phonemeId == kPhonemeSil)
                onset = std::max<int64_t>(int64_t(s.start) - lead, segments_[i - 1].keys.FirstTime());
            if (i + 1 < n && segments_[i + 1].phonemeId == kPhonemeSil)
                release = std::min<int64_t>(segments_[i + 1].end, int64_t(s.start) + lead);
        }
        s.keys.Clear();
        s.keys.Append(SpeechTargetKey(toTime(onset), 0.0, none, none));
        s.keys.Append(SpeechTargetKey(s.start, s.attainment, none, none));
        s.keys.Append(SpeechTargetKey(toTime(release), 0.0, none, none));
    }
}

void SpeechTargetTrackBuilder::adjustKeyTimes() {
    const size_t n = segments_.size();
    // Pass 1: a segment that does not reach its target lets its neighbours' keys close in.
    for (size_t h = 0; h < n; ++h) {
        const double l = segments_[h].attainment;
        if (!(l < 1.0)) continue;
        const int64_t A = keyTime(segments_[h], 0), P = keyTime(segments_[h], 1);
        int64_t N0, N1;
        if (h + 1 < n) {
            N0 = keyTime(segments_[h + 1], 0);
            N1 = keyTime(segments_[h + 1], 1);
        } else {
            N0 = N1 = segments_[n - 1].end;
        }
        // b is the previous release and u the onset after next, with fallbacks at both ends of the
        // list; M, their midpoint truncated toward zero, is where both close in when l is 0.
        const int64_t b = h > 0 ? keyTime(segments_[h - 1], 2) : P;
        int64_t u;
        if (h == n - 1) u = keyTime(segments_[h], 2);
        else if (h + 2 < n) u = keyTime(segments_[h + 2], 0);
        else u = N1;
        const int64_t M = (b + u) / 2;
        const int64_t mid = (P + N1) / 2;
        auto T = [](double y) { return toTime(y); };
        // l = 1 leaves a key in place and l = 0 moves it fully to its target. Times are read fresh
        // for each h, so a move made for one h feeds the next. b = 100, M = 110 and l = 0.27 give
        // 107.
        if (h > 0) setKeyTime(segments_[h - 1], 2, T(M + (b - M) * l));
        if (h + 1 < n) {
            setKeyTime(segments_[h + 1], 0, T(A + (N0 - A) * l));
            setKeyTime(segments_[h + 1], 1, T(mid + (N1 - mid) * l));
        }
        if (h + 2 < n) setKeyTime(segments_[h + 2], 0, T(M + (u - M) * l));
    }
    // Pass 2: keep the three keys of a segment at least minKeyGapMs apart.
    const int64_t gap = params_.GetMinKeyGapMs();
    for (TargetSegment& s : segments_) {
        const int64_t k0 = keyTime(s, 0), k1 = keyTime(s, 1), k2 = keyTime(s, 2);
        // Keys 100, 110, 300 with gap 16 become 94, 110, 300.
        if (k1 < k0 + gap) setKeyTime(s, 0, toTime(k1 - gap));
        if (k2 - gap < k1) setKeyTime(s, 2, toTime(k1 + gap));
    }
}

void SpeechTargetTrackBuilder::setSegmentHandles() {
    for (TargetSegment& s : segments_) s.keys.SetFlatHandles();
}

int32_t SpeechTargetTrackBuilder::buildTracks(SpeechTargetTrackList& tracks) const {
    tracks.clear();
    for (int32_t column = mapping_.FirstColumn(); column <= mapping_.LastColumn(); ++column) {
        std::vector<KeyCurve> inputs;
        for (const TargetSegment& s : segments_) {
            // A zero peak (attainment 0) or a zero weight adds no keys to the column.
            if (s.keys.Key(1).GetValue() == 0.0) continue;
            const double w = mapping_.GetWeight(s.phonemeId, column);
            if (w == 0.0) continue;
            KeyCurve scaled = s.keys;
            scaled.Key(1).Scale(w);
            inputs.push_back(std::move(scaled));
        }
        SpeechTargetTrack track;
        track.column = column;
        // On failure the tracks of the columns already built stay in the list.
        if (int32_t rc = KeyCurve::Sum(inputs, track.curve)) return rc;
        tracks.push_back(std::move(track));
    }
    return eetSuccess;
}

int32_t SpeechTargetTrackBuilder::Run(const PhonemeSegmentList& list, SpeechTargetTrackList& tracks, int32_t onsetFlag) {
    // A failed build never hands back an earlier build's tracks.
    tracks.clear();
    try {
        segments_ = MakeTargetSegments(list);
        if (int32_t rc = CleanUpSegments(params_, segments_)) return rc;
        if (int32_t rc = computeAttainment()) return rc;
        // Only the low byte counts, so 0x101 selects the alternative lead and 0x100 the normal
        // one.
        const int32_t lead = (onsetFlag & 0xFF) ? params_.GetAltOnsetLeadMs() : params_.GetOnsetLeadMs();
        placeKeys(lead);
        adjustKeyTimes();
        setSegmentHandles();
        return buildTracks(tracks);
    } catch (EErrorType e) {
        return e;
    }
}

}  // namespace lipsync
