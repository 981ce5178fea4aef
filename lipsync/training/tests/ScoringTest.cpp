/*
 * Checks each scoring function on small label lists whose counts can be worked out by hand: frame
 * and viseme agreement, phone errors, one-to-one boundary matching, alignment boundary errors,
 * word timing, lip closures, stretches of silenced speech and pooled curve agreement. The
 * frame-based cases use the 16 ms grid, with frame t centred on 16 t + 8 ms.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lipsync/training/Scoring.h"

namespace lipsync::training {
namespace {

using Labels = std::vector<TimedLabel>;

TEST(Scoring, FramesAndVisemes) {
    Labels ref = {{0, 0.032, "sil"}, {0.032, 0.064, "p"}, {0.064, 0.096, "aa"}};
    // One frame shifted (p late), "b" for "p" (same viseme), "ah" for "aa" (same viseme).
    Labels hyp = {{0, 0.048, "sil"}, {0.048, 0.064, "b"}, {0.064, 0.096, "ah"}};
    // Six frames up to the reference's 96 ms end, centred on 8, 24, 40, 56, 72 and 88 ms: the
    // reference reads sil sil p p aa aa and the hypothesis sil sil sil b ah ah, so only frame 2
    // (40 ms) differs in viseme and in silence against speech.
    FrameCounts c = CompareFrames(ref, hyp);
    EXPECT_EQ(c.frames, 6);
    EXPECT_EQ(c.phoneCorrect, 2);   // the two silence frames
    EXPECT_EQ(c.visemeCorrect, 5);  // all but the late frame
    EXPECT_EQ(c.restCorrect, 5);    // the late frame is silence against speech
    // A spot check across the table, from silence to the last class.
    for (const char* phone : {"sil", "p", "zh", "ng", "y"}) EXPECT_GE(VisemeClass(phone), 0) << phone;
    EXPECT_EQ(VisemeClass("xx"), -1);
}

TEST(Scoring, PhoneErrorRateIgnoresSilenceAndRepeats) {
    Labels ref = {{0, 1, "sil"}, {1, 2, "k"}, {2, 3, "ae"}, {3, 4, "t"}, {4, 5, "sil"}};
    // The hypothesis becomes k ae d s once the repeated ae is merged and its silence dropped,
    // against the reference's k ae t.
    Labels hyp = {{0, 1, "k"}, {1, 1.5, "ae"}, {1.5, 2, "ae"}, {2, 3, "sil"}, {3, 4, "d"}, {4, 5, "s"}};
    PhoneErrors e = ComparePhoneSequences(ref, hyp);
    EXPECT_EQ(e.referencePhones, 3);
    EXPECT_EQ(e.errors, 2);  // t -> d, s inserted
}

TEST(Scoring, BoundariesMatchOneToOneWithinTolerance) {
    Labels ref = {{0, 0.1, "sil"}, {0.1, 0.2, "m"}, {0.2, 0.3, "aa"}};  // boundaries 0.1, 0.2
    Labels hyp = {{0, 0.09, "sil"}, {0.09, 0.11, "n"}, {0.11, 0.25, "m"}, {0.25, 0.3, "aa"}};  // 0.09 0.11 0.25
    // With a 32 ms tolerance 0.09 and 0.11 both lie 10 ms from 0.1, but matching is one to one, so
    // one of them stays unmatched.
    BoundaryCounts c = MatchBoundaries(ref, hyp, 0.032);
    EXPECT_EQ(c.reference, 2);
    EXPECT_EQ(c.hypothesis, 3);
    EXPECT_EQ(c.matched, 1);  // 0.1 takes one of 0.09/0.11; 0.2 is 50 ms from 0.25
}

TEST(Scoring, AlignmentBoundaryErrors) {
    Labels ref = {{0, 0.1, "sil"}, {0.1, 0.2, "m"}, {0.2, 0.3, "aa"}, {0.3, 0.4, "sil"}};
    Labels hyp = {{0, 0.115, "sil"}, {0.115, 0.235, "m"}, {0.235, 0.4, "aa"}};  // last silence missing
    // Both sequences are aligned sil m aa; the reference's final sil has no partner. The boundary
    // at 0.1 s lands 15 ms from 0.115, the one at 0.2 s lands 35 ms from 0.235, and the one at 0.3
    // s has no neighbouring pair; within40 also counts what is within20.
    AlignmentErrors e = CompareAlignment(ref, hyp);
    EXPECT_EQ(e.boundaries, 3);
    EXPECT_EQ(e.within20, 1);  // 15 ms
    EXPECT_EQ(e.within40, 2);  // 35 ms; the boundary into the missing silence counts as missed
}

TEST(Scoring, WordsMatchByTextAndBothEdges) {
    Labels ref = {{0, 0.2, "sil"}, {0.2, 0.5, "hello,"}, {0.5, 0.9, "world"}, {0.9, 1.2, "again"}};
    Labels hyp = {{0.21, 0.52, "HELLO"}, {0.52, 0.99, "WORLD"}, {0.99, 1.2, "AGAINST"}};
    // By the counts expected, "hello," matches "HELLO" despite its comma and case, while "again"
    // and "AGAINST" differ. Hello is off by 10 and 20 ms, inside 50 ms; world starts 20 ms late
    // but ends 90 ms late.
    WordCounts c = CompareWords(ref, hyp, 0.050);
    EXPECT_EQ(c.words, 3);
    EXPECT_EQ(c.matched, 2);
    EXPECT_EQ(c.within, 1);  // "world" ends 90 ms late
}

TEST(Scoring, ClosuresCountReferenceLipPhonesOverlappedByOne) {
    // Three lip closures: p from 0.1, m from 0.3 and b from 0.4 s.
    Labels ref = {{0, 0.1, "sil"}, {0.1, 0.2, "p"}, {0.2, 0.3, "aa"}, {0.3, 0.4, "m"}, {0.4, 0.5, "b"}};
    struct Case {
        const char* what;
        Labels hyp;
        int64_t closed;
    };
    const Case cases[] = {
        {"each heard as a lip phone of another kind", {{0, 0.15, "sil"}, {0.15, 0.2, "b"}, {0.2, 0.35, "aa"},
                                                       {0.35, 0.45, "p"}, {0.45, 0.5, "m"}}, 3},
        {"p heard as t, m and b as one m", {{0, 0.1, "sil"}, {0.1, 0.2, "t"}, {0.2, 0.3, "aa"}, {0.3, 0.5, "m"}}, 2},
        {"touching but not overlapping", {{0, 0.1, "m"}, {0.1, 0.3, "aa"}, {0.3, 0.4, "n"}, {0.4, 0.5, "d"}}, 0},
    };
    for (const Case& c : cases) {
        ClosureCounts counts = CompareClosures(ref, c.hyp);
        EXPECT_EQ(counts.closures, 3) << c.what;
        EXPECT_EQ(counts.closed, c.closed) << c.what;
    }
}

TEST(Scoring, SilencedSpeechNeedsVoicedReferenceForTheWholeStretch) {
    // 0.32 s of "aa" then 0.32 s of "s" (unvoiced), then silence; frames of 16 ms.
    Labels ref = {{0, 0.32, "aa"}, {0.32, 0.64, "s"}, {0.64, 0.8, "sil"}};
    struct Case {
        const char* what;
        Labels hyp;
        int64_t stretches, frames;
    };
    // Traced: a cut at 208 ms leaves frames 13 to 19 silent, 7 × 16 = 112 ms; a cut at 224 ms
    // leaves frames 14 to 19, 96 ms, too short. In the last case frames 0 to 6 and 8 to 14 are
    // silent while frame 7 (120 ms) lies in aa: two stretches of 7 frames each.
    const Case cases[] = {
        {"all speech heard", {{0, 0.64, "aa"}, {0.64, 0.8, "sil"}}, 0, 0},
        {"vowel cut 112 ms early", {{0, 0.208, "aa"}, {0.208, 0.8, "sil"}}, 1, 7},
        {"vowel cut 96 ms early: short of 100 ms", {{0, 0.224, "aa"}, {0.224, 0.8, "sil"}}, 0, 0},
        {"unvoiced s called silence does not count", {{0, 0.32, "aa"}, {0.32, 0.8, "sil"}}, 0, 0},
        {"two stretches split by a heard frame",
         {{0, 0.112, "sil"}, {0.112, 0.128, "aa"}, {0.128, 0.24, "sil"}, {0.24, 0.8, "aa"}}, 2, 14},
    };
    for (const Case& c : cases) {
        SilencedSpeech s = FindSilencedSpeech(ref, c.hyp);
        EXPECT_EQ(s.stretches, c.stretches) << c.what;
        EXPECT_EQ(s.frames, c.frames) << c.what;
    }
}

TEST(Scoring, CurveAgreementPoolsFilesAndToleratesFlatCurves) {
    CurveAgreement first, second, pooled;
    // Only three pairs count here, all equal; the second file adds two pairs differing by 0.5
    // each, so 5 pooled samples with an absolute difference summing to 1.
    first.Add({0, 1, 2}, {0, 1, 2, 99});  // the longer curve is cut to the shorter
    second.Add({3, 4}, {3.5, 4.5});
    pooled.Add(first);
    pooled.Add(second);
    EXPECT_EQ(pooled.samples, 5);
    EXPECT_NEAR(pooled.MeanDifference(), 1.0 / 5, 1e-12);
    // The pooled curves, 0 1 2 3 4 against 0 1 2 3.5 4.5, rise almost in a line.
    EXPECT_GT(pooled.Correlation(), 0.98);
    CurveAgreement opposite;
    opposite.Add({0, 1, 2}, {2, 1, 0});
    EXPECT_NEAR(opposite.Correlation(), -1.0, 1e-12);
    CurveAgreement flat;
    // A constant curve has no variance, so the correlation's denominator is zero.
    flat.Add({1, 1, 1}, {0, 1, 2});
    EXPECT_TRUE(std::isnan(flat.Correlation()));
    EXPECT_TRUE(std::isnan(CurveAgreement().MeanDifference()));
}

}  // namespace
}  // namespace lipsync::training
