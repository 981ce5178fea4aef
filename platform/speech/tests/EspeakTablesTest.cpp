/*
 * Tests the espeak-ng data tables. It covers phone-table parsing and how a mnemonic is looked up,
 * the built-in voice modes and which mode is chosen by default, and how timed phone events become
 * phone spans and then mouth-shape notices spaced 30 ms apart.
 */
#include <gtest/gtest.h>

#include "platform/speech/espeak/PhoneTable.h"
#include "platform/speech/espeak/VisualSchedule.h"
#include "platform/speech/espeak/VoiceTable.h"

using namespace platform::speech;

TEST(EspeakTables, PhoneLookupOrder) {
    PhoneTable t;
    ASSERT_TRUE(t.Parse("# comment\nA\taa\nA@\taa r\na\tae\n\n"));
    // The whole mnemonic "A@" matches its own row rather than the shorter "A" row, and that row
    // expands into two phones.
    EXPECT_EQ((std::vector<std::string>{"aa", "r"}), t.Lookup("A@"));
    // Once stress marks are set aside, "'A:" resolves to the "A" row.
    EXPECT_EQ((std::vector<std::string>{"aa"}), t.Lookup("'A:")) << "without stress marks";
    // With no whole match, the first character "a" picks the row.
    EXPECT_EQ((std::vector<std::string>{"ae"}), t.Lookup("a#x")) << "its first character";
    // A mnemonic that matches no row, not even by its first character, yields "sil".
    EXPECT_EQ((std::vector<std::string>{"sil"}), t.Lookup("Q"));
    std::string error;
    EXPECT_FALSE(t.Parse("ok\tp\nno-tab\n", &error));
    // A row without a tab fails the parse, and the error names its line, counted from 1.
    EXPECT_EQ("phone table line 2: expected a mnemonic, a tab and phones", error);
    // The committed table: every row parses and names phones.
    EXPECT_GT(BuiltinPhoneTable().Size(), 90u);
    EXPECT_EQ((std::vector<std::string>{"ow"}), BuiltinPhoneTable().Lookup("oU"));
}

TEST(EspeakTables, VoiceModesAndTheDefault) {
    const auto& modes = BuiltinVoiceModes();
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ("en-us", modes[0].voice);
    const ModeId zero{};
    EXPECT_EQ(&modes[0], FindVoiceMode(modes, zero, kFeatureVisual)) << "all-zero: the default";
    // An id that matches no mode falls back to the first entry.
    ModeId unknown{};
    unknown[0] = 1;
    EXPECT_EQ(&modes[0], FindVoiceMode(modes, unknown, kFeatureVisual));
    EXPECT_EQ(&modes[1], FindVoiceMode(modes, modes[1].id, kFeatureVisual));
    std::vector<SpeechMode> parsed;
    std::string error;
    EXPECT_FALSE(ParseVoiceTable("{bad}\ten\ten\tmale\tx\n", parsed, &error));
    EXPECT_FALSE(error.empty());
}

TEST(EspeakTables, VisualNoticesEvery30MsFromPhoneSpans) {
    PhoneTable t;
    ASSERT_TRUE(t.Parse("h\thh\naI\tay ih\n_\tsil\n"));
    // "hi": h 0..40, aI 40..100 (ay 40..70, ih 70..100), pause to the end at 130.
    const auto spans = PhoneSpans({{0, "h"}, {40, "aI"}, {100, "_"}}, 130, t);
    // Four spans: "h", then "aI" split into equal halves "ay" (40..70) and "ih" (70..100), then
    // the pause from 100 to 130.
    ASSERT_EQ(4u, spans.size());
    EXPECT_EQ("ay", spans[1].phone);
    EXPECT_EQ(70u, spans[1].endMs);
    PhoneShapes shapes{{"hh", {31, {10, 20, 30}}}, {"ay", {7, {200, 150, 40}}}, {"sil", {40, {0, 128, 0}}}};
    const auto v = VisualNotices(spans, 130, shapes);
    // Notices fall every 30 ms below the end (0, 30, 60, 90, 120), plus one more at the end, 130.
    // Each takes the phone whose span holds that time: 60 lies in ay's 40..70 and 90 in ih's
    // 70..100.
    const uint32_t times[] = {0, 30, 60, 90, 120, 130};
    const int32_t phones[] = {31, 31, 7, -1, 40, 40};  // "ih" has no shape
    ASSERT_EQ(6u, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(times[i], v[i].timeMs);
        EXPECT_EQ(phones[i], v[i].phone);
    }
    // The three listed mouth bytes land at mouth indices 0, 1 and 7.
    EXPECT_EQ(200, v[2].mouth[0]);
    EXPECT_EQ(150, v[2].mouth[1]);
    EXPECT_EQ(40, v[2].mouth[7]);
    EXPECT_FALSE(v[3].hasMouth);
    EXPECT_EQ(1u, VisualNotices({}, 0, shapes).size()) << "no audio: one closing notice";
}
