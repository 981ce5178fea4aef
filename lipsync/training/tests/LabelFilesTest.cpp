/*
 * Checks label-file parsing and frame labelling: several text formats must give the same two
 * labels, malformed text must be refused with a message, and LabelFrames must give each 16 ms
 * frame the phone whose span holds the frame's centre.
 */
#include <gtest/gtest.h>

#include "lipsync/training/Features.h"
#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {
namespace {

TEST(LabelFiles, EveryFormatGivesTheSameLabels) {
    struct Case {
        const char* name;
        const char* text;
        LabelFormat format;
    };
    // Every case holds the same two labels, 0 to 0.25 s "sil" and 0.25 to 0.30 s "hh", written as
    // seconds, as integer times in 100 ns units (2500000 × 100 ns = 0.25 s) and as long and short
    // TextGrids, so the format must be recognised from the text alone.
    const Case cases[] = {
        {"seconds with tabs", "start\tend\tphone\n0\t0.25\tsil\n0.25\t0.3\thh\n", LabelFormat::Detect},
        {"seconds, CRLF, no header", "0.0 0.25 sil\r\n0.25 0.30 hh\r\n", LabelFormat::Detect},
        {"HTK 100 ns", "0 2500000 sil\n2500000 3000000 hh\n", LabelFormat::Detect},
        {"TextGrid long",
         "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\nxmax = 0.3\ntiers? <exists>\nsize = 1\n"
         "item []:\n    item [1]:\n        class = \"IntervalTier\"\n        name = \"phones\"\n        xmin = 0\n"
         "        xmax = 0.3\n        intervals: size = 2\n        intervals [1]:\n            xmin = 0\n"
         "            xmax = 0.25\n            text = \"sil\"\n        intervals [2]:\n            xmin = 0.25\n"
         "            xmax = 0.3\n            text = \"hh\"\n",
         LabelFormat::Detect},
        {"TextGrid short",
         "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n0\n0.3\n<exists>\n1\n\"IntervalTier\"\n\"phones\"\n"
         "0\n0.3\n2\n0\n0.25\n\"sil\"\n0.25\n0.3\n\"hh\"\n",
         LabelFormat::Detect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedLabel> labels;
        std::string error;
        ASSERT_TRUE(ParseLabels(c.text, c.format, labels, &error)) << error;
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].label, "sil");
        EXPECT_EQ(labels[1].label, "hh");
        // A tolerance instead of exact equality, since times such as 3000000 × 100 ns need not
        // come out as the same double as 0.30.
        EXPECT_NEAR(labels[0].start, 0.0, 1e-12);
        EXPECT_NEAR(labels[0].end, 0.25, 1e-12);
        EXPECT_NEAR(labels[1].end, 0.30, 1e-12);
    }
}

TEST(LabelFiles, MalformedTextIsRefused) {
    // In turn: a line of two fields, an end that is not a number, an end before its start (0.2
    // then 0.1), and a short-form TextGrid whose contents do not add up.
    const char* bad[] = {"0\t0.1\n", "0\tx\tsil\n", "0.2\t0.1\tsil\n",
                         "File type = \"ooTextFile\"\n\"IntervalTier\"\n\"p\"\n0\n1\n3\n0\n1\n\"a\"\n"};
    for (const char* text : bad) {
        std::vector<TimedLabel> labels;
        std::string error;
        EXPECT_FALSE(ParseLabels(text, LabelFormat::Detect, labels, &error)) << text;
        // A refusal must also explain itself through the error string.
        EXPECT_FALSE(error.empty());
    }
}

TEST(LabelFiles, FramesTakeThePhoneAtTheirCentre) {
    // Frame t is centred on 16 t + 8 ms: frame 0 at 8 ms, frame 1 at 24 ms, frame 2 at 40 ms.
    std::vector<TimedLabel> phones = {{0.0, 0.024, "sil"}, {0.024, 0.040, "aa"}, {0.040, 0.041, "zh"}};
    std::vector<int8_t> labels;
    std::string error;
    // Traced against the centres above: 8 ms lies in sil, 24 ms is the exact start of aa and so
    // goes to aa, 40 ms goes to the 1 ms zh, and 56 ms lies past every label.
    ASSERT_TRUE(LabelFrames(phones, 4, labels, &error));
    EXPECT_EQ(labels, (std::vector<int8_t>{0, 1, 40, 0}));  // uncovered frame 3 is silence
    // "xx" is no phone name, and its span holds frame 3's 56 ms centre, so the whole labelling
    // must fail.
    phones.push_back({0.05, 0.06, "xx"});
    EXPECT_FALSE(LabelFrames(phones, 4, labels, &error));
}

}  // namespace
}  // namespace lipsync::training
