#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tools/lipsync-corpus/EspeakSynth.h"
#include "tools/lipsync-corpus/FestivalSynth.h"
#include "tools/lipsync-corpus/FliteSynth.h"
#include "tools/lipsync-corpus/ItemMaker.h"
#include "tools/lipsync-corpus/PhoneMap.h"
#include "tools/lipsync-corpus/TextSource.h"

namespace corpus {
namespace {

std::string SourceDir() {
    const char* dir = std::getenv("QV_SOURCE_DIR");
    return dir ? dir : "../../..";
}

void ExpectWellLabelled(const Utterance& u, const char* what) {
    EXPECT_TRUE(IsContiguous(u.phones, u.Seconds(), 1e-9)) << what;
    for (const TimedLabel& l : u.phones) EXPECT_TRUE(EnginePhones().count(l.name)) << what << ": " << l.name;
    EXPECT_EQ(u.phones.front().name, "sil") << what;
    EXPECT_EQ(u.phones.back().name, "sil") << what;
    for (const TimedLabel& w : u.words) {
        EXPECT_GE(w.start, 0) << what;
        EXPECT_LE(w.end, u.Seconds()) << what;
        EXPECT_LT(w.start, w.end) << what;
    }
}

std::string Names(const std::vector<TimedLabel>& labels) {
    std::string s;
    for (const TimedLabel& l : labels) s += (s.empty() ? "" : " ") + l.name;
    return s;
}

TEST(Synth, FliteSegmentsAndWords) {
    FliteSynth flite;
    for (const char* voice : {"kal16", "kal", "awb", "rms", "slt"}) {
        Utterance u;
        std::string error;
        ASSERT_TRUE(flite.Speak(voice, "Hello world.", 1.0, u, &error)) << error;
        EXPECT_EQ(u.rate, std::string(voice) == "kal" ? 8000u : 16000u) << voice;
        ExpectWellLabelled(u, voice);
        EXPECT_EQ(Names(u.phones), "sil hh ax l ow w er l d sil") << voice;
        EXPECT_EQ(Names(u.words), "hello world") << voice;
        // A word runs from its first phone's start to its last phone's end.
        ASSERT_EQ(u.words.size(), 2u);
        EXPECT_DOUBLE_EQ(u.words[0].start, u.phones[1].start);
        EXPECT_DOUBLE_EQ(u.words[1].end, u.phones[8].end);
    }
    Utterance u;
    std::string error;
    EXPECT_FALSE(flite.Speak("nobody", "Hello.", 1.0, u, &error));
    EXPECT_NE(error.find("nobody"), std::string::npos);
}

TEST(Synth, EspeakEventsAndWords) {
    PhoneTable map;
    std::string error;
    ASSERT_TRUE(map.LoadFile(SourceDir() + "/data/phones/espeak-to-phone.tsv", &error)) << error;
    EspeakSynth espeak(map);
    ASSERT_TRUE(espeak.ok());
    Utterance u;
    ASSERT_TRUE(espeak.Speak("en-us", "She authored this play.", 175, 50, 50, u, &error)) << error;
    EXPECT_EQ(u.rate, 22050u);
    ExpectWellLabelled(u, "en-us");
    // The linking glide between "she" and "authored" is a y, not a pause.
    EXPECT_EQ(Names(u.phones), "sil sh iy y ao th er d dh ih s p l ey sil");
    EXPECT_EQ(Names(u.words), "She authored this play");
    EXPECT_FALSE(espeak.Speak("no-such-voice", "Hello.", 175, 50, 50, u, &error));
}

// Each voice starts festival afresh, so the voices are separate tests that may run side by side.
struct FestivalVoiceCase {
    const char* voice;
    uint32_t rate;
    const char* phones;
};

void PrintTo(const FestivalVoiceCase& c, std::ostream* os) { *os << c.voice; }

class FestivalVoices : public ::testing::TestWithParam<FestivalVoiceCase> {};

TEST_P(FestivalVoices, SegmentsAndWords) {
    const FestivalVoiceCase& c = GetParam();
    PhoneTable table;
    std::string error;
    ASSERT_TRUE(table.LoadFile(SourceDir() + "/data/phones/festival-to-phone.tsv", &error)) << error;
    FestivalSynth festival(table);
    Utterance u;
    ASSERT_TRUE(festival.Speak(c.voice, "Hello world.", 1.0, u, &error)) << c.voice << ": " << error;
    EXPECT_EQ(u.rate, c.rate) << c.voice;
    ExpectWellLabelled(u, c.voice);
    EXPECT_EQ(Names(u.phones), c.phones) << c.voice;
    ASSERT_EQ(u.words.size(), 2u) << c.voice;
    EXPECT_EQ(u.words[1].name, "world") << c.voice;
}

INSTANTIATE_TEST_SUITE_P(
    Synth, FestivalVoices,
    ::testing::Values(FestivalVoiceCase{"ked_diphone", 16000, "sil hh ax l ow w er r l d sil"},
                      // Italian rules: no h, a double l, a spoken r
                      FestivalVoiceCase{"lp_diphone", 16000, "sil eh l l ow w ao r l d sil"},
                      FestivalVoiceCase{"pc_diphone", 16000, "sil eh l l ow w ao r l d sil"},
                      // Finnish: w is read as v
                      FestivalVoiceCase{"suo_fi_lj_diphone", 22050, "sil hh eh l ow v ow r l d sil"},
                      FestivalVoiceCase{"hy_fi_mv_diphone", 22050, "sil hh eh l ow v ow r l d sil"}),
    [](const ::testing::TestParamInfo<FestivalVoiceCase>& info) { return std::string(info.param.voice); });

TEST(Synth, FestivalScriptLookupAndErrors) {
    PhoneTable table;
    std::string error;
    ASSERT_TRUE(table.LoadFile(SourceDir() + "/data/phones/festival-to-phone.tsv", &error)) << error;
    FestivalSynth festival(table);
    // Quotes and backslashes in the text stay text: the script around them is not broken.
    Utterance u;
    // A token festival does not speak (the ":" of the address) gets no word.
    ASSERT_TRUE(festival.Speak("ked_diphone", "Say \"bye\") (quit) \\ http://x.org now.", 1.0, u, &error)) << error;
    for (const TimedLabel& w : u.words) EXPECT_NE(w.name, ":");
    EXPECT_EQ(u.words.front().name, "Say");
    EXPECT_EQ(u.words.back().name, "now");
    EXPECT_EQ(SchemeString("a\"b\\c\n"), "a\\\"b\\\\c ");
    // Lookup: language rows first, stress digits and length marks dropped, boundaries silent.
    using Phones = std::vector<std::string>;
    EXPECT_EQ(festival.PhonesOf("fi", "##"), Phones{"sil"});
    EXPECT_EQ(festival.PhonesOf("fi", "y:"), Phones{"uw"});
    EXPECT_EQ(festival.PhonesOf("en", "y"), Phones{"y"});
    EXPECT_EQ(festival.PhonesOf("it", "O1"), Phones{"ao"});
    EXPECT_EQ(festival.PhonesOf("it", "ts"), (Phones{"t", "s"}));
    EXPECT_TRUE(festival.PhonesOf("en", "O1").empty());
    // An unknown voice, and a festival that fails, are errors with a reason.
    EXPECT_FALSE(festival.Speak("voice_nobody", "Hello.", 1.0, u, &error));
    EXPECT_NE(error.find("voice_nobody"), std::string::npos);
    FestivalSynth failing(table, "false");
    EXPECT_FALSE(failing.Speak("ked_diphone", "Hello.", 1.0, u, &error));
    EXPECT_NE(error.find("festival failed"), std::string::npos) << error;
    // Every segment name needs a row: a table without the vowels refuses the voice.
    PhoneTable small;
    ASSERT_TRUE(small.Load("pau\tsil\nh\thh\n", &error)) << error;
    FestivalSynth partial(small);
    EXPECT_FALSE(partial.Speak("lp_diphone", "Hello.", 1.0, u, &error));
    EXPECT_NE(error.find("outside the phone table"), std::string::npos) << error;
}

// One test per target rate, so that the two may run side by side.
class ItemsAtRate : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ItemsAtRate, FollowTheirSeed) {
    const uint32_t target = GetParam();
    TextSource text;
    std::string error;
    if (!text.Load("", &error)) GTEST_SKIP() << error;
    PhoneTable map;
    ASSERT_TRUE(map.LoadFile(SourceDir() + "/data/phones/espeak-to-phone.tsv", &error)) << error;
    PhoneTable festivalTable;
    ASSERT_TRUE(festivalTable.LoadFile(SourceDir() + "/data/phones/festival-to-phone.tsv", &error)) << error;
    FliteSynth flite;
    EspeakSynth espeak(map);
    FestivalSynth festival(festivalTable);
    ItemMaker maker({target, 1}, text, flite, espeak, festival);
    for (uint64_t index : {0u, 1u, 2u}) {
        MadeItem a, b;
        ASSERT_TRUE(maker.Make(index, a, &error)) << error;
        ASSERT_TRUE(maker.Make(index, b, &error)) << error;
        const double seconds = double(a.samples.size()) / a.row.rate;
        EXPECT_DOUBLE_EQ(a.row.seconds, seconds);
        EXPECT_GE(seconds, 2.0);
        EXPECT_LE(seconds, 30.0);
        EXPECT_GE(a.row.rate, target);
        EXPECT_TRUE(IsContiguous(a.phones, seconds, 1e-9));
        // espeak-ng keeps some state between utterances, so a second making in the same
        // process may differ by some milliseconds (the tool makes each item in a fresh
        // process; the generate_reproducible test compares whole corpora).
        EXPECT_EQ(a.row.voice, b.row.voice);
        EXPECT_EQ(a.row.rate, b.row.rate);
        EXPECT_EQ(a.log, b.log);
        EXPECT_EQ(Names(a.phones), Names(b.phones));
        EXPECT_NEAR(a.row.seconds, b.row.seconds, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Synth, ItemsAtRate, ::testing::Values(16000u, 8000u));

TEST(Synth, WrittenItemReadsBack) {
    MadeItem item;
    item.row = {"t000", "flite", "awb", 11025, "train", 0.5};
    item.samples.assign(5512, 0.25f);
    item.phones = {{0, 0.2, "sil"}, {0.2, 5512 / 11025.0, "aa"}};
    item.words = {{0.2, 0.4, "ah"}};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("corpus-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WriteItem(dir.string(), item, &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(dir / "t000.wav"), 44u + 2 * 5512);
    std::vector<TimedLabel> phones;
    std::FILE* f = std::fopen((dir / "t000.lab").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[256] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    ASSERT_TRUE(ParseLabels(buf, phones, &error));
    EXPECT_TRUE(IsContiguous(phones, 5512 / 11025.0, 1e-6));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corpus
