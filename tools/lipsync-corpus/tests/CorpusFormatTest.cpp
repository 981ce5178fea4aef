/*
 * Tests the tab-separated corpus text formats and the label timeline helpers. Phone labels,
 * items.tsv rows and manifest rows are each formatted and parsed back. Each format is then fed
 * malformed text that the parser must refuse with an error naming the offending line.
 * MakeContiguous is checked against hand-built cases, and every result must also pass
 * IsContiguous, so both functions share one notion of a gapless timeline from zero to the clip's
 * duration.
 */
#include <gtest/gtest.h>

#include "tools/lipsync-corpus/CorpusFormat.h"

namespace corpus {
namespace {

TEST(CorpusFormat, LabelsRoundTrip) {
    // 1.000001 uses the sixth decimal, the finest the written text keeps, as the exact string
    // checked below shows, so it survives the round trip only within the 1e-6 tolerance.
    const std::vector<TimedLabel> labels = {{0.0, 0.25, "sil"}, {0.25, 0.3125, "hh"}, {0.3125, 1.000001, "ow"}};
    std::vector<TimedLabel> back;
    std::string error;
    ASSERT_TRUE(ParseLabels(FormatLabels(labels), back, &error)) << error;
    ASSERT_EQ(back.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_NEAR(back[i].start, labels[i].start, 1e-6);
        EXPECT_NEAR(back[i].end, labels[i].end, 1e-6);
        EXPECT_EQ(back[i].name, labels[i].name);
    }
    // The exact text: start, end and name joined by tabs, times with six decimals, and every line
    // ending in a newline, the last included.
    EXPECT_EQ(FormatLabels(labels), "0.000000\t0.250000\tsil\n0.250000\t0.312500\thh\n0.312500\t1.000001\tow\n");
}

TEST(CorpusFormat, MalformedLabelLinesAreRejected) {
    for (const char* text : {"0.1\t0.2\n", "0.1\t0.2\tsil\textra\n", "a\t0.2\tsil\n", "0.3\t0.2\tsil\n",
                             "0.1\t0.2\t\n", "0.1 0.2 sil\n", "nan\t0.2\tsil\n"}) {
        std::vector<TimedLabel> out;
        std::string error;
        EXPECT_FALSE(ParseLabels(text, out, &error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << text;
    }
}

// The header line must come first; of the rates shown 48000 and 11025 pass while 7999 and a
// fractional 16000.5 fail, and of the splits train and test pass while dev fails.
TEST(CorpusFormat, ItemsRoundTripAndChecks) {
    const std::vector<ItemRow> rows = {{"000000", "flite", "awb", 48000, "train", 7.142},
                                       {"000001", "espeak-ng", "en-029+f3", 11025, "test", 2.5}};
    const std::string text = FormatItems(rows);
    EXPECT_EQ(text.substr(0, text.find('\n')), "id\tengine\tvoice\trate\tsplit\tseconds");
    std::vector<ItemRow> back;
    std::string error;
    ASSERT_TRUE(ParseItems(text, back, &error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].voice, "en-029+f3");
    EXPECT_EQ(back[1].rate, 11025u);
    EXPECT_EQ(back[1].split, "test");
    EXPECT_DOUBLE_EQ(back[0].seconds, 7.142);

    const std::string header = "id\tengine\tvoice\trate\tsplit\tseconds\n";
    // Every case but the first keeps the header, so each failure comes from the one field it
    // breaks.
    for (const std::string& bad : {std::string("000\tflite\tawb\t16000\ttrain\t1.0\n"),  // no header
                                  header + "000\tflite\tawb\t7999\ttrain\t1.0\n",
                                  header + "000\tflite\tawb\t16000\tdev\t1.0\n",
                                  header + "000\tflite\tawb\t16000\ttrain\n",
                                  header + "000\tflite\tawb\t16000.5\ttrain\t1.0\n"}) {
        EXPECT_FALSE(ParseItems(bad, back, &error)) << bad;
    }
}

TEST(CorpusFormat, ManifestRoundTrip) {
    const std::vector<ManifestRow> rows = {
        {"audio/fillets/cs/vit-hs-klid1.wav", "Vítejte v našem městě.", "cs", "fillets-cs-statue",
         "GPL-2+ (fillets-ng-data)", "fillets", 22050, 2.25},
        {"audio/fsdd/recordings/7_jackson_32.wav", "seven", "en", "fsdd-jackson", "CC-BY-SA-4.0", "fsdd", 8000, 0.4}};
    const std::string text = FormatManifest(rows);
    EXPECT_EQ(text.substr(0, text.find('\n')), "audio\ttext\tlanguage\tspeaker\tlicence\tsource\trate\tseconds");
    std::vector<ManifestRow> back;
    std::string error;
    ASSERT_TRUE(ParseManifest(text, back, &error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].text, rows[0].text);
    EXPECT_EQ(back[0].speaker, "fillets-cs-statue");
    EXPECT_EQ(back[1].rate, 8000u);
    EXPECT_DOUBLE_EQ(back[1].seconds, 0.4);
}

TEST(CorpusFormat, MalformedManifestRowsAreRejectedWithTheirLine) {
    const std::string header = std::string(kManifestHeader) + "\n";
    const std::string good = "a/b.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t44100\t1.0\n";
    // Each row is paired with a fragment its error must contain: a missing field, empty text,
    // audio paths that are absolute, climb out with .. or hold an empty segment, a repeated path,
    // rates 7999 or 16000.5, and lengths 0 or nan.
    struct Case {
        std::string row;
        const char* reason;
    } cases[] = {
        {"a/b.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t44100\n", "expected 8 fields"},
        {"a/b.wav\t\ten\tk-en\tGPL-2+\tktuberling\t44100\t1.0\n", "empty field 2"},
        {"/etc/b.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t44100\t1.0\n", "leaves the list's folder"},
        {"a/../../b.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t44100\t1.0\n", "leaves the list's folder"},
        {"a//b.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t44100\t1.0\n", "leaves the list's folder"},
        {good, "audio listed twice"},
        {"c.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t7999\t1.0\n", "rate"},
        {"c.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t16000.5\t1.0\n", "rate"},
        {"c.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t16000\t0\n", "length"},
        {"c.wav\tball\ten\tk-en\tGPL-2+\tktuberling\t16000\tnan\n", "length"},
    };
    for (const Case& c : cases) {
        std::vector<ManifestRow> out;
        std::string error;
        EXPECT_FALSE(ParseManifest(header + good + c.row, out, &error)) << c.row;
        EXPECT_NE(error.find("line 3: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A failure leaves out empty even though the good row before it parsed, so a caller never
        // receives a partial manifest.
        EXPECT_TRUE(out.empty());
    }
    // Without the header even a good first row is refused, and the error mentions the header.
    std::vector<ManifestRow> out;
    std::string error;
    EXPECT_FALSE(ParseManifest(good, out, &error));
    EXPECT_NE(error.find("header"), std::string::npos);
}

TEST(CorpusFormat, MakeContiguousFillsClipsAndMerges) {
    struct Case {
        const char* what;
        std::vector<TimedLabel> in;
        double duration;
        std::vector<TimedLabel> want;
    } cases[] = {
        {"gaps and both ends become sil", {{0.1, 0.2, "aa"}, {0.3, 0.4, "b"}}, 0.5,
         {{0, 0.1, "sil"}, {0.1, 0.2, "aa"}, {0.2, 0.3, "sil"}, {0.3, 0.4, "b"}, {0.4, 0.5, "sil"}}},
        {"neighbouring sil merge", {{0, 0.1, "sil"}, {0.1, 0.2, "sil"}, {0.2, 0.3, "m"}}, 0.3,
         {{0, 0.2, "sil"}, {0.2, 0.3, "m"}}},
        {"overlap starts at the previous end", {{0, 0.2, "s"}, {0.15, 0.3, "t"}}, 0.3, {{0, 0.2, "s"}, {0.2, 0.3, "t"}}},
        {"labels past the end are cut", {{0, 0.2, "s"}, {0.2, 0.9, "t"}, {0.9, 1.0, "sil"}}, 0.5,
         {{0, 0.2, "s"}, {0.2, 0.5, "t"}}},
        {"empty and reversed stretches vanish", {{0.1, 0.1, "p"}, {0.2, 0.15, "k"}}, 0.3, {{0, 0.3, "sil"}}},
        {"nothing at all", {}, 0.25, {{0, 0.25, "sil"}}},
    };
    for (const Case& c : cases) {
        const std::vector<TimedLabel> got = MakeContiguous(c.in, c.duration);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].start, c.want[i].start) << c.what;
            EXPECT_DOUBLE_EQ(got[i].end, c.want[i].end) << c.what;
            EXPECT_EQ(got[i].name, c.want[i].name) << c.what;
        }
        // Every result must also pass IsContiguous at its default tolerance.
        EXPECT_TRUE(IsContiguous(got, c.duration)) << c.what;
    }
}

// Each false case breaks one rule: a 0.1 s gap, a first start above zero, a last end below the
// duration, a zero-length label in the middle, or an empty list.
TEST(CorpusFormat, IsContiguousFindsFaults) {
    EXPECT_TRUE(IsContiguous({{0, 0.5, "sil"}, {0.5, 1, "aa"}}, 1));
    EXPECT_FALSE(IsContiguous({{0, 0.5, "sil"}, {0.6, 1, "aa"}}, 1));   // gap
    EXPECT_FALSE(IsContiguous({{0.1, 0.5, "sil"}, {0.5, 1, "aa"}}, 1)); // late start
    EXPECT_FALSE(IsContiguous({{0, 0.5, "sil"}, {0.5, 0.9, "aa"}}, 1)); // short of the end
    EXPECT_FALSE(IsContiguous({{0, 0.5, "sil"}, {0.5, 0.5, "aa"}, {0.5, 1, "b"}}, 1));  // empty
    EXPECT_FALSE(IsContiguous({}, 1));
}

}  // namespace
}  // namespace corpus
