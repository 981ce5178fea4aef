/*
 * Runs SpeechTargetTrackBuilder end to end with the built-in mapping and parameters, checking key
 * placement, ramp bounds and values, attainment of short segments, the silence rules, column
 * selection by weight, and clearing of the output on failure. Expected key times are traced by
 * hand through the attainment and key-adjustment steps. The last test runs the same build through
 * TrackManager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lipsync/ErrorType.h"
#include "lipsync/PhonemeTable.h"
#include "lipsync/TrackManager.h"
#include "lipsync/mapping/SpeechTargetMapping.h"
#include "lipsync/targets/SpeechTargetTrackBuilder.h"

using namespace lipsync;

namespace {
struct Seg {
    const char* name;
    int32_t start, end;
};
PhonemeSegmentList list(std::vector<Seg> segs) {
    PhonemeSegmentList l;
    for (const Seg& s : segs) EXPECT_EQ(l.Append(PhonemeSegment(s.name, s.start, s.end)), 0) << s.name;
    return l;
}
std::vector<int32_t> keyTimes(const TargetSegment& s) {
    std::vector<int32_t> out;
    for (const SpeechTargetKey& k : s.keys.Keys()) out.push_back(k.GetTime());
    return out;
}

class Builder : public ::testing::Test {
protected:
    // Each test gets a fresh built-in mapping and parameter set; tests that change parameters work
    // on a copy.
    SpeechTargetMapping mapping = BuiltinSpeechTargetMapping();
    SpeechTargetParams params = SpeechTargetParams::Builtin();
    SpeechTargetTrackList tracks;
};
}  // namespace

TEST_F(Builder, OneLongSilence) {
    SpeechTargetTrackBuilder b(mapping, params);
    ASSERT_EQ(b.Run(list({{"sil", 0, 2000}}), tracks, 0), 0);
    ASSERT_EQ(b.Segments().size(), 1u);
    // A lone segment has no neighbours, so both of its ramps stay at 1.
    EXPECT_EQ(b.Segments()[0].attainment, 1.0);
    // The onset is start - 300 (the normal lead), the peak is at the start and the release is at
    // the end.
    EXPECT_EQ(keyTimes(b.Segments()[0]), (std::vector<int32_t>{-300, 0, 2000}));
    // Only the rest column receives the sil bump; the other 15 built-in columns stay empty.
    ASSERT_EQ(tracks.size(), 16u);
    const KeyCurve& rest = tracks[0].curve;
    ASSERT_EQ(rest.GetCount(), 3);
    EXPECT_EQ(rest.Key(0).GetTime(), -300);
    EXPECT_EQ(rest.Key(1).GetValue(), 1.0);
    EXPECT_EQ(rest.Key(2).GetTime(), 2000);
    for (size_t t = 1; t < tracks.size(); ++t) {
        EXPECT_EQ(tracks[t].column, static_cast<int32_t>(t));
        EXPECT_EQ(tracks[t].curve.GetCount(), 0);
    }
    ASSERT_EQ(b.Run(list({{"sil", 0, 2000}}), tracks, 0x101), 0);  // low byte set
    EXPECT_EQ(tracks[0].curve.Key(0).GetTime(), -80);
    ASSERT_EQ(b.Run(list({{"sil", 0, 2000}}), tracks, 0x100), 0);  // low byte clear
    EXPECT_EQ(tracks[0].curve.Key(0).GetTime(), -300);
}

TEST_F(Builder, RampBounds) {
    SpeechTargetTrackBuilder b(mapping, params);
    ASSERT_EQ(b.Run(list({{"ae", 0, 100}, {"m", 100, 180}, {"ae", 180, 400}}), tracks, 0), 0);
    // m has factor 0, so m next to ae gives pair factor 1, the largest, and with it the smallest
    // bounds.
    auto mAe = b.BoundsOf(b.PairFactor(24, 4));
    EXPECT_EQ(mAe.lower, 0);
    EXPECT_EQ(mAe.upper, 20);
    // ae (0.3) next to m (0) gives 0.7 and wider bounds.
    auto aeM = b.BoundsOf(b.PairFactor(4, 24));
    EXPECT_EQ(aeM.lower, 7);
    EXPECT_EQ(aeM.upper, 67);
    // Every duration reaches its upper bound, so nothing undershoots and pass 1 moves no key.
    for (const TargetSegment& s : b.Segments()) EXPECT_EQ(s.attainment, 1.0);
    EXPECT_EQ(keyTimes(b.Segments()[0]), (std::vector<int32_t>{-300, 0, 100}));
    EXPECT_EQ(keyTimes(b.Segments()[1]), (std::vector<int32_t>{0, 100, 180}));
    EXPECT_EQ(keyTimes(b.Segments()[2]), (std::vector<int32_t>{100, 180, 400}));

    auto vowels = b.BoundsOf(b.PairFactor(4, 5));  // F = 1 - 0.3 x 0.7 = 0.79
    EXPECT_EQ(vowels.lower, 5);
    EXPECT_EQ(vowels.upper, 53);
    // On the lower half, 2 x (20 - 5) / 48 = 30/48; 40 lies above the midpoint 29, so the upper
    // half uses 2 x (53 - 40) = 26.
    EXPECT_DOUBLE_EQ(b.Ramp(20, vowels), 0.5 * std::pow(30.0 / 48.0, 1.3));
    EXPECT_EQ(b.Ramp(5, vowels), 0.0);
    EXPECT_EQ(b.Ramp(53, vowels), 1.0);
    EXPECT_DOUBLE_EQ(b.Ramp(40, vowels), 1.0 - 0.5 * std::pow(26.0 / 48.0, 1.3));
}

TEST_F(Builder, ShortVowelBetweenVowels) {
    SpeechTargetTrackBuilder b(mapping, params);
    ASSERT_EQ(b.Run(list({{"ae", 0, 100}, {"aa", 100, 120}, {"iy", 120, 300}}), tracks, 0), 0);
    // aa's prev ramp over ae's 100 ms is 1, so its attainment is its own next ramp over 20 ms,
    // about 0.27.
    const double next = 0.5 * std::pow(30.0 / 48.0, 1.3);
    EXPECT_DOUBLE_EQ(b.Segments()[1].attainment, next);
    // The record after it takes its prev ramp over the 20 ms of the short vowel.
    const double prev = b.Ramp(20, b.BoundsOf(b.PairFactor(0, 5)));
    EXPECT_DOUBLE_EQ(b.Segments()[2].attainment, std::min(1.0, prev + (1 - prev) * (1 - next)));
    const double q = next, c = b.Segments()[2].attainment;
    // Pass 1, h = 1 (l = q): b = 100, u = N1 = 120, M = mid = 110; h = 2 (l = c): b = 120,
    // u = 300, M = 210.
    EXPECT_EQ(keyTimes(b.Segments()[0]), (std::vector<int32_t>{-300, 0, int32_t(110 - 10 * q)}));
    EXPECT_EQ(keyTimes(b.Segments()[1]), (std::vector<int32_t>{0, 100, int32_t(210 - 90 * c)}));
    EXPECT_EQ(keyTimes(b.Segments()[2]), (std::vector<int32_t>{int32_t(100 * q), int32_t(110 + 10 * q), 300}));
    // trunc(110 - 10 x 0.27...) = 107 and trunc(100 x 0.27...) = 27.
    EXPECT_EQ(keyTimes(b.Segments()[0])[2], 107);
    EXPECT_EQ(keyTimes(b.Segments()[2])[0], 27);
}

TEST_F(Builder, LongSilences) {
    SpeechTargetTrackBuilder b(mapping, params);
    ASSERT_EQ(b.Run(list({{"ae", 0, 200}, {"sil", 200, 5200}, {"m", 5200, 5400}, {"sil", 5400, 5500}}), tracks, 0), 0);
    // ae before the silence releases at its start + 300 (earlier than the silence's end).
    EXPECT_EQ(b.Segments()[0].keys.Key(2).GetTime(), 300);
    // m after the silence has its onset at 5200 - 300 (later than the silence's onset at 0).
    EXPECT_EQ(b.Segments()[2].keys.Key(0).GetTime(), 4900);
    // The last 100 ms silence is ShortSil, an ordinary neighbour.
    EXPECT_EQ(b.Segments()[3].phonemeId, kPhonemeShortSil);
    EXPECT_EQ(b.Segments()[2].keys.Key(2).GetTime(), 5400);

    // A silence that ends before start + lead bounds the release.
    SpeechTargetParams shortSilences = params;
    // At 50 ms the 150 ms silence stays a long silence, so it bounds ae's release.
    shortSilences.SetShortSilenceMs(50);
    SpeechTargetTrackBuilder b2(mapping, shortSilences);
    ASSERT_EQ(b2.Run(list({{"ae", 0, 100}, {"sil", 100, 250}}), tracks, 0), 0);
    // min(silence end 250, start 0 + lead 300) = 250.
    EXPECT_EQ(b2.Segments()[0].keys.Key(2).GetTime(), 250);
}

TEST_F(Builder, WeightsSelectTheColumns) {
    // Three columns with every weight 0 except the two set below.
    SpeechTargetMapping m(3);
    m.SetWeight(4, 1, 0.5);  // ae -> column 1
    m.SetWeight(24, 1, 1.0);  // m -> column 1
    SpeechTargetTrackBuilder b(m, params);
    ASSERT_EQ(b.Run(list({{"ae", 0, 100}, {"m", 100, 180}, {"ae", 180, 400}}), tracks, 0), 0);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].curve.GetCount(), 0);  // no sil
    EXPECT_EQ(tracks[2].curve.GetCount(), 0);  // no weights
    const KeyCurve& c = tracks[1].curve;
    ASSERT_GT(c.GetCount(), 0);
    EXPECT_EQ(c.FirstTime(), -300);
    EXPECT_EQ(c.LastTime(), 400);
    // At 0 the first ae peaks at 0.5 while m's onset is 0; at 100 m peaks at 1 while both ae bumps
    // are 0; at 180 the second ae peaks at 0.5.
    EXPECT_DOUBLE_EQ(c.Evaluate(0).value, 0.5);
    EXPECT_DOUBLE_EQ(c.Evaluate(100).value, 1.0);
    EXPECT_DOUBLE_EQ(c.Evaluate(180).value, 0.5);
    // The summed keys stay in time order.
    for (int32_t k = 1; k < c.GetCount(); ++k) EXPECT_LE(c.Key(k - 1).GetTime(), c.Key(k).GetTime());
}

TEST_F(Builder, ZeroAttainmentAddsNothing) {
    SpeechTargetParams p = params;
    // A 16 ms vowel between two vowels whose ramp bounds lie above 16 ms reaches nothing.
    p.SetLowerMinMs(20);
    p.SetLowerMaxMs(40);
    SpeechTargetMapping m(3);
    m.SetWeight(5, 2, 1.0);  // aa -> column 2
    SpeechTargetTrackBuilder b(m, p);
    ASSERT_EQ(b.Run(list({{"ae", 0, 100}, {"aa", 100, 116}, {"iy", 116, 300}}), tracks, 0), 0);
    // A zero attainment makes the peak value 0, so buildTracks skips the record.
    EXPECT_EQ(b.Segments()[1].attainment, 0.0);
    EXPECT_EQ(tracks[2].curve.GetCount(), 0);
}

TEST_F(Builder, FailuresClearTheOutput) {
    SpeechTargetTrackBuilder b(mapping, params);
    ASSERT_EQ(b.Run(list({{"sil", 0, 2000}}), tracks, 0), 0);
    ASSERT_FALSE(tracks.empty());
    // The unknown name makes the run fail, and the tracks of the first run are gone.
    EXPECT_EQ(b.Run(list({{"ae", 0, 100}, {"??", 100, 200}}), tracks, 0), eetRangeFailure);
    EXPECT_TRUE(tracks.empty());
    // An empty list gives one empty track per column.
    ASSERT_EQ(b.Run(PhonemeSegmentList(), tracks, 0), 0);
    ASSERT_EQ(tracks.size(), 16u);
    for (const SpeechTargetTrack& t : tracks) EXPECT_EQ(t.curve.GetCount(), 0);
}

TEST(TrackManager, BuildsOnlyAfterAnAlignment) {
    TrackManager manager;
    // Until the segments are marked aligned, the build fails with eetDataFailure and leaves no
    // tracks.
    EXPECT_EQ(manager.BuildSpeechTargetTracks(), eetDataFailure);
    EXPECT_TRUE(manager.Tracks().empty());
    manager.Segments().SetUnaligned(false);
    ASSERT_EQ(manager.BuildSpeechTargetTracks(), 0);
    ASSERT_EQ(manager.Tracks().size(), 16u);
    for (const SpeechTargetTrack& t : manager.Tracks()) EXPECT_EQ(t.curve.GetCount(), 0);
    manager.Segments().Append(PhonemeSegment("sil", 0, 2000));
    // The onset flag selects the 80 ms alternative lead.
    manager.SetOnsetFlag(true);
    ASSERT_EQ(manager.BuildSpeechTargetTracks(), 0);
    EXPECT_EQ(manager.Tracks()[0].curve.Key(0).GetTime(), -80);
    EXPECT_EQ(&TrackManager::Instance(), &TrackManager::Instance());
}
