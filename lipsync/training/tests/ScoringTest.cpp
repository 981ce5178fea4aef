#include <gtest/gtest.h>

#include "lipsync/training/Scoring.h"

namespace lipsync::training {
namespace {

using Labels = std::vector<TimedLabel>;

TEST(Scoring, FramesAndVisemes) {
    Labels ref = {{0, 0.032, "sil"}, {0.032, 0.064, "p"}, {0.064, 0.096, "aa"}};
    // One frame shifted (p late), "b" for "p" (same viseme), "ah" for "aa" (same viseme).
    Labels hyp = {{0, 0.048, "sil"}, {0.048, 0.064, "b"}, {0.064, 0.096, "ah"}};
    FrameCounts c = CompareFrames(ref, hyp);
    EXPECT_EQ(c.frames, 6);
    EXPECT_EQ(c.phoneCorrect, 2);   // the two silence frames
    EXPECT_EQ(c.visemeCorrect, 5);  // all but the late frame
    for (const char* phone : {"sil", "p", "zh", "ng", "y"}) EXPECT_GE(VisemeClass(phone), 0) << phone;
    EXPECT_EQ(VisemeClass("xx"), -1);
}

TEST(Scoring, PhoneErrorRateIgnoresSilenceAndRepeats) {
    Labels ref = {{0, 1, "sil"}, {1, 2, "k"}, {2, 3, "ae"}, {3, 4, "t"}, {4, 5, "sil"}};
    Labels hyp = {{0, 1, "k"}, {1, 1.5, "ae"}, {1.5, 2, "ae"}, {2, 3, "sil"}, {3, 4, "d"}, {4, 5, "s"}};
    PhoneErrors e = ComparePhoneSequences(ref, hyp);
    EXPECT_EQ(e.referencePhones, 3);
    EXPECT_EQ(e.errors, 2);  // t -> d, s inserted
}

TEST(Scoring, BoundariesMatchOneToOneWithinTolerance) {
    Labels ref = {{0, 0.1, "sil"}, {0.1, 0.2, "m"}, {0.2, 0.3, "aa"}};  // boundaries 0.1, 0.2
    Labels hyp = {{0, 0.09, "sil"}, {0.09, 0.11, "n"}, {0.11, 0.25, "m"}, {0.25, 0.3, "aa"}};  // 0.09 0.11 0.25
    BoundaryCounts c = MatchBoundaries(ref, hyp, 0.032);
    EXPECT_EQ(c.reference, 2);
    EXPECT_EQ(c.hypothesis, 3);
    EXPECT_EQ(c.matched, 1);  // 0.1 takes one of 0.09/0.11; 0.2 is 50 ms from 0.25
}

TEST(Scoring, AlignmentBoundaryErrors) {
    Labels ref = {{0, 0.1, "sil"}, {0.1, 0.2, "m"}, {0.2, 0.3, "aa"}, {0.3, 0.4, "sil"}};
    Labels hyp = {{0, 0.115, "sil"}, {0.115, 0.235, "m"}, {0.235, 0.4, "aa"}};  // last silence missing
    AlignmentErrors e = CompareAlignment(ref, hyp);
    EXPECT_EQ(e.boundaries, 3);
    EXPECT_EQ(e.within20, 1);  // 15 ms
    EXPECT_EQ(e.within40, 2);  // 35 ms; the boundary into the missing silence counts as missed
}

TEST(Scoring, WordsMatchByTextAndBothEdges) {
    Labels ref = {{0, 0.2, "sil"}, {0.2, 0.5, "hello,"}, {0.5, 0.9, "world"}, {0.9, 1.2, "again"}};
    Labels hyp = {{0.21, 0.52, "HELLO"}, {0.52, 0.99, "WORLD"}, {0.99, 1.2, "AGAINST"}};
    WordCounts c = CompareWords(ref, hyp, 0.050);
    EXPECT_EQ(c.words, 3);
    EXPECT_EQ(c.matched, 2);
    EXPECT_EQ(c.within, 1);  // "world" ends 90 ms late
}

}  // namespace
}  // namespace lipsync::training
