/*
 * Walks the target segments once, applying up to three rewrites to each record according to the
 * params switches. The index advances except after an hh is erased, when the record that slid into
 * its place is examined next. A nonzero result from a setter stops the walk and returns that code,
 * keeping the changes made so far.
 */
#include "lipsync/targets/SegmentCleanUp.h"

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"

namespace lipsync {

int32_t CleanUpSegments(const SpeechTargetParams& params, std::vector<TargetSegment>& segments) {
    size_t i = 0;
    while (i < segments.size()) {
        TargetSegment& s = segments[i];
        // Subtracting in 64 bits keeps the duration from overflowing for extreme times.
        if (params.GetShortSilence() && s.phonemeId == kPhonemeSil &&
            int64_t(s.end) - s.start < params.GetShortSilenceMs()) {
            if (int32_t rc = s.SetPhonemeId(kPhonemeShortSil)) return rc;
        }
        // A record needs a vowel on each side, so the first and last records never flap.
        if (params.GetFlapDT() && (s.phonemeId == kPhonemeD || s.phonemeId == kPhonemeT) && i > 0 &&
            i + 1 < segments.size() && segments[i - 1].vowel && segments[i + 1].vowel) {
            if (int32_t rc = s.SetPhonemeId(kPhonemeFlap)) return rc;
        }
        // The next record takes the hh's start and the hh is erased. Skipping ++i leaves i on the
        // record that followed it, which then gets its own checks.
        if (params.GetMergeHh() && s.phonemeId == kPhonemeHh && i + 1 < segments.size() &&
            segments[i + 1].phonemeId != kPhonemeSil) {
            if (int32_t rc = segments[i + 1].SetStart(s.start)) return rc;
            segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    return eetSuccess;
}

}  // namespace lipsync
