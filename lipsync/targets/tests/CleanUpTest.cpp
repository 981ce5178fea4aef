/*
 * Tests the built-in parameter values, the range checks of the setters, and the clean-up rules for
 * short silences, flaps and hh merging. The helpers lay named phonemes end to end from 0 ms, run
 * CleanUpSegments and compare the resulting phoneme ids.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lipsync/ErrorType.h"
#include "lipsync/targets/SegmentCleanUp.h"
#include "lipsync/targets/SpeechTargetParams.h"

using namespace lipsync;

namespace {
struct Seg {
    const char* name;
    int32_t ms;
};
// Segments of the given names and durations, one after the other from 0 ms.
std::vector<TargetSegment> records(std::vector<Seg> segs) {
    PhonemeSegmentList list;
    int32_t t = 0;
    for (const Seg& s : segs) {
        // Each Append is checked, so a bad name fails the test here.
        EXPECT_EQ(list.Append(PhonemeSegment(s.name, t, t + s.ms)), 0);
        t += s.ms;
    }
    return MakeTargetSegments(list);
}
std::vector<int32_t> ids(const std::vector<TargetSegment>& r) {
    std::vector<int32_t> out;
    for (const TargetSegment& s : r) out.push_back(s.phonemeId);
    return out;
}
// Uses the built-in set unless a set is passed in; the clean-up itself must report success.
std::vector<int32_t> cleaned(std::vector<Seg> segs, const SpeechTargetParams& p = SpeechTargetParams::Builtin()) {
    std::vector<TargetSegment> r = records(segs);
    EXPECT_EQ(CleanUpSegments(p, r), 0);
    return ids(r);
}
}  // namespace

TEST(SpeechTargetParams, BuiltinAndSetters) {
    // A default-constructed set has its switches on and its durations at 0.
    SpeechTargetParams fresh;
    EXPECT_EQ(fresh.GetMergeHh(), 1);
    EXPECT_EQ(fresh.GetOnsetLeadMs(), 0);
    SpeechTargetParams p = SpeechTargetParams::Builtin();
    EXPECT_EQ(p.GetMinKeyGapMs(), 16);
    EXPECT_EQ(p.GetShortSilenceMs(), 1000);
    EXPECT_EQ(p.GetOnsetLeadMs(), 300);
    EXPECT_EQ(p.GetAltOnsetLeadMs(), 80);
    EXPECT_EQ(p.GetUpperMaxMs(), 162);
    EXPECT_EQ(p.GetRampExponent(), 1.3);
    EXPECT_EQ(p.GetCoarticulation(24), 0.0);
    EXPECT_EQ(p.GetCoarticulation(35), 0.9);
    EXPECT_EQ(p.GetCoarticulation(42), 0.55);
    EXPECT_THROW(p.GetCoarticulation(43), EErrorType);
    EXPECT_EQ(p.SetCoarticulation(0, 1.5), eetArgumentFailure);
    EXPECT_EQ(p.SetCoarticulation(0, -0.1), eetArgumentFailure);
    EXPECT_EQ(p.SetCoarticulation(43, 0.5), eetRangeFailure);
    EXPECT_EQ(p.GetCoarticulation(0), 0.3);
    // A rejected value keeps the old one, as the next check shows.
    EXPECT_EQ(p.SetMinKeyGapMs(0), eetArgumentFailure);
    EXPECT_EQ(p.GetMinKeyGapMs(), 16);
    // 0 is in range for the lower minimum, unlike the key gap and the short-silence length.
    EXPECT_EQ(p.SetLowerMinMs(0), 0);
    EXPECT_EQ(p.SetRampExponent(0.0), eetArgumentFailure);
    EXPECT_EQ(p.SetShortSilenceMs(0), eetArgumentFailure);
    SpeechTargetParamsRegistry registry;
    // The registry starts with the built-in set selected under id 0.
    EXPECT_EQ(registry.GetCurrentId(), 0);
    EXPECT_EQ(registry.GetCurrent().GetUpperMinMs(), 20);
}

TEST(CleanUp, ShortSilence) {
    // The threshold is strict: 999 ms becomes ShortSil (41), while 1000 ms stays sil (40).
    EXPECT_EQ(cleaned({{"sil", 999}}), (std::vector<int32_t>{41}));
    EXPECT_EQ(cleaned({{"sil", 1000}}), (std::vector<int32_t>{40}));
    SpeechTargetParams off = SpeechTargetParams::Builtin();
    off.SetShortSilence(0);
    // With the switch off, even a 20 ms silence stays sil.
    EXPECT_EQ(cleaned({{"sil", 20}}, off), (std::vector<int32_t>{40}));
}

TEST(CleanUp, Flap) {
    // A d or t between two vowels becomes Flap (42).
    EXPECT_EQ(cleaned({{"ae", 50}, {"d", 30}, {"iy", 50}}), (std::vector<int32_t>{4, 42, 0}));
    EXPECT_EQ(cleaned({{"ae", 50}, {"t", 30}, {"iy", 50}}), (std::vector<int32_t>{4, 42, 0}));
    // A consonant that is not between vowels, or that comes before a silence, keeps its id.
    EXPECT_EQ(cleaned({{"ae", 50}, {"d", 30}, {"s", 50}}), (std::vector<int32_t>{4, 33, 16}));
    EXPECT_EQ(cleaned({{"d", 30}, {"iy", 50}}), (std::vector<int32_t>{33, 0}));
    EXPECT_EQ(cleaned({{"ae", 50}, {"t", 30}, {"sil", 2000}}), (std::vector<int32_t>{4, 37, 40}));
    std::vector<TargetSegment> r = records({{"ae", 50}, {"d", 30}, {"iy", 50}});
    CleanUpSegments(SpeechTargetParams::Builtin(), r);
    EXPECT_EQ(r[1].vowel, 0);
}

TEST(CleanUp, HhMergesForward) {
    std::vector<TargetSegment> r = records({{"sil", 2000}, {"hh", 80}, {"ae", 120}});
    ASSERT_EQ(CleanUpSegments(SpeechTargetParams::Builtin(), r), 0);
    // The vowel absorbs the hh after the silence and takes over the hh's start, so it spans
    // 2000..2200.
    ASSERT_EQ(ids(r), (std::vector<int32_t>{40, 4}));
    EXPECT_EQ(r[1].start, 2000);
    EXPECT_EQ(r[1].end, 2200);

    // An hh before a silence or at the end keeps its record; the 50 ms silence becomes ShortSil.
    EXPECT_EQ(cleaned({{"ae", 50}, {"hh", 80}, {"sil", 50}}), (std::vector<int32_t>{4, 31, 41}));
    EXPECT_EQ(cleaned({{"ae", 50}, {"hh", 80}}), (std::vector<int32_t>{4, 31}));
    // Consecutive hh records all merge into the vowel, which then starts where the first one did.
    r = records({{"hh", 30}, {"hh", 40}, {"ae", 50}});
    ASSERT_EQ(CleanUpSegments(SpeechTargetParams::Builtin(), r), 0);
    ASSERT_EQ(ids(r), (std::vector<int32_t>{4}));
    EXPECT_EQ(r[0].start, 0);
    SpeechTargetParams off = SpeechTargetParams::Builtin();
    off.SetMergeHh(0);
    // With merging off, hh keeps its own record.
    EXPECT_EQ(cleaned({{"hh", 30}, {"ae", 50}}, off), (std::vector<int32_t>{31, 4}));
    // A merged hh lets the record after it be examined at once: hh, d, then vowels.
    EXPECT_EQ(cleaned({{"ae", 40}, {"hh", 30}, {"d", 30}, {"iy", 40}}), (std::vector<int32_t>{4, 42, 0}));
}
