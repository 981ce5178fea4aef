/*
 * Checks the alignment filter against hand-built cases. CheckAlignment is given a fault of phones
 * or words and must return the matching verdict against a fixed energy track. FrameEnergyDb is
 * tested on one silent frame and one full-scale frame, MeanPosterior on two networks' outputs, and
 * CountWords on texts in several scripts. Each table-driven test loops over its cases and prints
 * the case's text when one fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/lipsync-align/AlignmentCheck.h"

namespace align {
namespace {

using corpus::TimedLabel;

// One second at 100 frames a second: quiet (-80 dB) but for speech from 0.2 to 0.8 s (-20 dB).
std::vector<double> SpeechInTheMiddle() {
    std::vector<double> db(100, -80.0);
    for (size_t f = 20; f < 80; ++f) db[f] = -20.0;
    return db;
}

// The cases mark the limits by example. A 300 ms "m" or "ow" is kept but a 450 ms "ow" is not, and
// a 500 ms "sil" is kept. A word from 0.75 to 1.0 s fails although its first 50 ms lie in speech,
// so reaching into quiet frames is enough to fail.
TEST(AlignmentCheck, JudgesPhonesAndWords) {
    const std::vector<TimedLabel> phones = {
        {0.0, 0.2, "sil"}, {0.2, 0.35, "hh"}, {0.35, 0.5, "ow"}, {0.5, 0.8, "m"}, {0.8, 1.0, "sil"}};
    // Two words match expectedWords 2; the HOME case gives one word against the same count and
    // fails on WordCount.
    const std::vector<TimedLabel> words = {{0.2, 0.5, "HO"}, {0.5, 0.8, "M"}};
    struct Case {
        const char* what;
        std::vector<TimedLabel> phones;
        std::vector<TimedLabel> words;
        size_t expectedWords;
        Verdict verdict;
    } cases[] = {
        {"a good alignment", phones, words, 2, Verdict::Kept},
        {"no words at all", phones, {}, 2, Verdict::NoWords},
        {"a word of the text missing", phones, {{0.2, 0.8, "HOME"}}, 2, Verdict::WordCount},
        {"a vowel of 450 ms", {{0.0, 0.2, "sil"}, {0.2, 0.65, "ow"}, {0.65, 1.0, "sil"}}, words, 2,
         Verdict::PhoneTooLong},
        {"a long silence is fine", {{0.0, 0.2, "sil"}, {0.2, 0.5, "ow"}, {0.5, 1.0, "sil"}}, words, 2, Verdict::Kept},
        {"a word past the end", phones, {{0.2, 0.5, "HO"}, {0.5, 1.2, "M"}}, 2, Verdict::WordOutsideFile},
        {"a word over the quiet end", phones, {{0.2, 0.5, "HO"}, {0.75, 1.0, "M"}}, 2, Verdict::WordOutsideSpeech},
        {"a word over the quiet start", phones, {{0.0, 0.15, "HO"}, {0.5, 0.8, "M"}}, 2, Verdict::WordOutsideSpeech},
    };
    // CheckAlignment runs a second time only to name the wrong verdict in the message. The 1.0 s
    // length and 0.01 s frame step fit the 100 frames of SpeechInTheMiddle.
    for (const Case& c : cases)
        EXPECT_EQ(CheckAlignment(c.phones, c.words, c.expectedWords, 1.0, SpeechInTheMiddle(), 0.01), c.verdict)
            << c.what << ": " << VerdictName(CheckAlignment(c.phones, c.words, c.expectedWords, 1.0,
                                                             SpeechInTheMiddle(), 0.01));
}

TEST(AlignmentCheck, FrameEnergyOfSilenceAndFullScale) {
    std::vector<float> samples(250, 0.0f);
    for (size_t i = 100; i < 200; ++i) samples[i] = (i % 2) ? 1.0f : -1.0f;
    const std::vector<double> db = FrameEnergyDb(samples, 10000, 0.01);  // 100-sample frames; 50 left over
    // 250 samples give two whole frames; the 50 left over form no frame.
    ASSERT_EQ(db.size(), 2u);
    EXPECT_LT(db[0], -100.0);
    // Samples of plus and minus 1 have a mean square of 1, which reads as 0 dB.
    EXPECT_NEAR(db[1], 0.0, 1e-6);
}

TEST(AlignmentCheck, MeanPosteriorOfTheSpeechFrames) {
    // Three outputs, silence is 0. Frame 0 silence; frames 1 and 2 labelled 1 and 2.
    const std::vector<int8_t> labels = {0, 1, 2};
    struct Case {
        const char* what;
        std::vector<float> forward, backward;
        double mean;
    } cases[] = {
        {"both sure and right", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0},
        {"both sure and wrong on frame 2", {1, 0, 0, 0, 1, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 1, 0}, 0.5},
        {"silence frames do not count", {0, 1, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 1, 0, 0, 0, 1}, 1.0},
        {"the product, normalised", {.2f, .4f, .4f, .2f, .4f, .4f, .2f, .4f, .4f},
         {.2f, .6f, .2f, .2f, .6f, .2f, .2f, .2f, .6f}, (0.24 / 0.36 + 0.24 / 0.36) / 2},
        {"networks that disagree completely", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 1, 0}, 0.0},
    };
    // forward and backward hold three values per frame, frame after frame; 3 is the output count
    // and 0 the silence output. In the normalised case, frame 1 multiplies to .04, .24 and .08,
    // whose sum is .36, so its label 1 scores .24/.36. Where every product is zero, the frame
    // scores 0.
    for (const Case& c : cases) EXPECT_NEAR(MeanPosterior(c.forward, c.backward, labels, 3, 0), c.mean, 1e-6) << c.what;
    EXPECT_EQ(MeanPosterior({1, 0, 0}, {1, 0, 0}, {0}, 3, 0), 0.0);  // no speech at all
}

TEST(AlignmentCheck, CountsWordsOfEveryScript) {
    const struct {
        const char* text;
        size_t words;
    } cases[] = {{"", 0}, {"  ball  ", 1}, {"boucle d oreille", 3}, {"Vítejte v našem městě.", 4},
                 {"Well - then ...", 2}, {"seven", 1}, {"око", 1}};
    // Blanks around and between words add nothing, and a word of one letter counts. A lone dash or
    // dots does not count, while letters outside ASCII, Czech or Cyrillic, do.
    for (const auto& c : cases) EXPECT_EQ(CountWords(c.text), c.words) << c.text;
}

}  // namespace
}  // namespace align
