#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "lipsync/PhonemeTable.h"

namespace lipsync {

// What steers the speech-target builder: the clean-up switches, the durations (ms), the
// ramp exponent and one coarticulation factor per phoneme id 0..42. Setters answer 0, or
// eetArgumentFailure for a value out of range (eetRangeFailure for a phoneme id outside
// 0..42) and keep the old value.
class SpeechTargetParams {
public:
    // Switches on, every duration and the exponent 0, every factor 0.
    SpeechTargetParams() = default;
    // The built-in set.
    static SpeechTargetParams Builtin();

    int32_t SetMergeHh(uint8_t on) { mergeHh_ = on; return 0; }
    int32_t SetFlapDT(uint8_t on) { flapDT_ = on; return 0; }
    int32_t SetShortSilence(uint8_t on) { shortSilence_ = on; return 0; }
    int32_t SetMinKeyGapMs(int32_t ms) { return set(minKeyGapMs_, ms, ms >= 1); }
    int32_t SetShortSilenceMs(int32_t ms) { return set(shortSilenceMs_, ms, ms > 0); }
    int32_t SetOnsetLeadMs(int32_t ms) { return set(onsetLeadMs_, ms, ms > 0); }
    int32_t SetAltOnsetLeadMs(int32_t ms) { return set(altOnsetLeadMs_, ms, ms > 0); }
    int32_t SetLowerMinMs(int32_t ms) { return set(lowerMinMs_, ms, ms >= 0); }
    int32_t SetLowerMaxMs(int32_t ms) { return set(lowerMaxMs_, ms, ms > 0); }
    int32_t SetUpperMinMs(int32_t ms) { return set(upperMinMs_, ms, ms >= 0); }
    int32_t SetUpperMaxMs(int32_t ms) { return set(upperMaxMs_, ms, ms > 0); }
    int32_t SetRampExponent(double r) { return set(rampExponent_, r, r > 0.0); }
    int32_t SetCoarticulation(int32_t id, double factor);

    uint8_t GetMergeHh() const { return mergeHh_; }
    uint8_t GetFlapDT() const { return flapDT_; }
    uint8_t GetShortSilence() const { return shortSilence_; }
    int32_t GetMinKeyGapMs() const { return minKeyGapMs_; }
    int32_t GetShortSilenceMs() const { return shortSilenceMs_; }
    int32_t GetOnsetLeadMs() const { return onsetLeadMs_; }
    int32_t GetAltOnsetLeadMs() const { return altOnsetLeadMs_; }
    int32_t GetLowerMinMs() const { return lowerMinMs_; }
    int32_t GetLowerMaxMs() const { return lowerMaxMs_; }
    int32_t GetUpperMinMs() const { return upperMinMs_; }
    int32_t GetUpperMaxMs() const { return upperMaxMs_; }
    double GetRampExponent() const { return rampExponent_; }
    // Throws eetRangeFailure for an id outside 0..42.
    double GetCoarticulation(int32_t id) const;

private:
    template <class T>
    static int32_t set(T& field, T value, bool ok) {
        if (!ok) return 2;
        field = value;
        return 0;
    }

    uint8_t mergeHh_ = 1;
    uint8_t flapDT_ = 1;
    uint8_t shortSilence_ = 1;
    int32_t minKeyGapMs_ = 0;
    int32_t shortSilenceMs_ = 0;
    int32_t onsetLeadMs_ = 0;
    int32_t altOnsetLeadMs_ = 0;
    int32_t lowerMinMs_ = 0;
    int32_t lowerMaxMs_ = 0;
    int32_t upperMinMs_ = 0;
    int32_t upperMaxMs_ = 0;
    double rampExponent_ = 0.0;
    std::array<double, kPhonemeCount> coarticulation_{};
};

// The parameter sets of the track manager; holds the built-in set under id 0.
class SpeechTargetParamsRegistry {
public:
    SpeechTargetParamsRegistry();
    // 0, or 1 when no set has id 0 (nothing changes).
    int32_t SelectDefault();
    const SpeechTargetParams& GetCurrent() const { return current_; }
    int32_t GetCurrentId() const { return currentId_; }

private:
    struct Entry {
        SpeechTargetParams params;
        int32_t id;
    };
    SpeechTargetParams current_;
    std::vector<Entry> sets_;
    int32_t currentId_ = -1;
};

}  // namespace lipsync
