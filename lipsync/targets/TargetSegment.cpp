/*
 * Creates and updates the builder's per-segment records; MakeTargetSegments copies timing, id and
 * vowel flag from a segment list, while the setters guard the id range and the start/end order.
 */
#include "lipsync/targets/TargetSegment.h"

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"

namespace lipsync {

int32_t TargetSegment::SetPhonemeId(int32_t id) {
    // A rejected id changes nothing, so the id and the vowel flag stay consistent.
    if (id < 0 || id >= kPhonemeCount) return eetRangeFailure;
    phonemeId = id;
    // ShortSil takes the flag of sil and Flap that of d: both 0.
    vowel = static_cast<uint8_t>(PhonemeIsVowel(id));
    return eetSuccess;
}

int32_t TargetSegment::SetStart(int32_t ms) {
    // A start equal to the end is accepted.
    if (ms > end) return eetRangeFailure;
    start = ms;
    return eetSuccess;
}

std::vector<TargetSegment> MakeTargetSegments(const PhonemeSegmentList& list) {
    std::vector<TargetSegment> out;
    out.reserve(static_cast<size_t>(list.GetCount()));
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const PhonemeSegment& s = list.GetSegment(i);
        TargetSegment t;
        t.start = s.GetStart();
        t.end = s.GetEnd();
        // The id is copied as it is, without a range check.
        t.phonemeId = s.GetPhonemeId();
        t.vowel = static_cast<uint8_t>(s.IsVowel());
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace lipsync
