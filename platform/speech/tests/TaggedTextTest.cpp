/*
 * Tests the text front end of the speech engine: splitting backslash tags out of text, mode
 * identifiers in their braced text form, and how tag values map onto espeak-ng ranges. It also
 * builds espeak input, where tags become Ctrl-A commands in the text, each byte keeps a map back
 * to its source offset, and the tag values are recorded in Attributes.
 */
#include <gtest/gtest.h>

#include "platform/speech/SpeechEngine.h"
#include "platform/speech/TaggedText.h"
#include "platform/speech/espeak/EspeakInput.h"

using namespace platform::speech;

TEST(TaggedText, TagsAndCharacters) {
    // Trace: "a" at 0, then "\pit=120\" over offsets 1..9, so "b" is at 10. "\x\" names no known
    // tag, the volume value has 11 digits, and "\rst\" resets.
    const auto p = SplitTaggedText("a\\pit=120\\b\\x\\\\vol=99999999999\\c\\rst\\\\bad=\\");
    // Seven pieces up to "\rst\", then the six characters of "\bad=\" as plain text, 13 in all.
    ASSERT_EQ(13u, p.size());
    EXPECT_EQ('a', p[0].c);
    EXPECT_TRUE(p[1].isTag);
    EXPECT_EQ(TagKind::kPitch, p[1].tag);
    EXPECT_EQ(120u, p[1].value);
    EXPECT_EQ(1u, p[1].offset);
    EXPECT_EQ('b', p[2].c);
    EXPECT_EQ(10u, p[2].offset);
    EXPECT_EQ(TagKind::kOther, p[3].tag);
    EXPECT_EQ(TagKind::kVolume, p[4].tag);
    // An 11-digit value does not fit in 32 bits and clamps to the largest value.
    EXPECT_EQ(0xFFFFFFFFu, p[4].value) << "saturated";
    EXPECT_EQ('c', p[5].c);
    EXPECT_EQ(TagKind::kReset, p[6].tag);
    // "\bad=\" has no digits: the backslashes and the letters are text.
    EXPECT_FALSE(p[7].isTag);
    EXPECT_EQ('\\', p[7].c);
}

TEST(TaggedText, ModeIdentifiersRoundTrip) {
    ModeId id;
    ASSERT_TRUE(ParseModeId("{A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF}", id));
    // The first three groups of the text are stored byte-reversed and the last two in order, so
    // the bytes come back as 0xA0 through 0xAF.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0xA0 + i, id[size_t(i)]);
    EXPECT_EQ("{A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF}", ModeIdText(id));
    // The rejected forms are a short last group, no braces with two extra digits, '+' in place of
    // '-', and a non-hex 'G'.
    for (const char* bad : {"", "{A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEA}", "A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF00",
                            "{A3A2A1A0+A5A4-A7A6-A8A9-AAABACADAEAF}", "{G3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF}"})
        EXPECT_FALSE(ParseModeId(bad, id)) << bad;
}

TEST(EspeakInput, UnitsMapOntoEspeakRanges) {
    struct Case {
        uint32_t value;
        int pitch, rate, volume;
    } cases[] = {
        {0, 0, 80, 0},              // below every bound
        {50, 0, 80, 0},
        {150, 50, 150, 0},
        {250, 100, 250, 0},
        {65535, 100, 450, 100},     // one half at full
        {0xFFFFFFFFu, 100, 450, 100},
        {0x80008000u, 100, 450, 50},
    };
    // From the cases: pitch goes from 0 at 50 to 100 at 250 and clamps outside that range; rate
    // follows the value and is clamped to 80..450; volume scales 16-bit halves onto 0..100, so
    // halves of 0x8000 give 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.pitch, EspeakPitch(c.value));
        EXPECT_EQ(c.rate, EspeakRate(c.value));
        EXPECT_EQ(c.volume, EspeakVolume(c.value));
    }
}

TEST(EspeakInput, TagsBecomeCommandsAndWordsMapBack) {
    Attributes a;
    // pit=250 becomes pitch command 100, spd=80 becomes 80S and vol=0 becomes 0A, while the raw
    // Ctrl-A before "50S" leaves that text as text.
    const std::string tagged = "Hi \\pit=250\\\\spd=80\\there \\vol=0\\ you\x01" "50S";
    const EspeakInput in = BuildEspeakInput(tagged, a);
    EXPECT_EQ("Hi \x01" "100P\x01" "80Sthere \x01" "0A you 50S", in.text) << "a Ctrl-A of the text is a blank";
    ASSERT_EQ(in.text.size(), in.offsets.size());
    // Each byte of a command maps to the word after it; plain bytes to themselves.
    const size_t there = in.text.find("there"), you = in.text.find("you");
    // Bytes from index 3, where the first command starts, through the 't' of "there" all map to
    // the source offset of "there".
    for (size_t i = 3; i <= there; ++i) EXPECT_EQ(tagged.find("there"), in.offsets[i]) << i;
    // After the six bytes of "there ", the volume command's bytes map to "you".
    for (size_t i = there + 6; i <= you; ++i) EXPECT_EQ(tagged.find("you"), in.offsets[i]) << i;
    EXPECT_EQ(0u, in.offsets[0]);
    // Attributes keep the raw tag values, 250 rather than the espeak value 100.
    EXPECT_EQ(250u, a.pitch);
    EXPECT_EQ(80u, a.speed);
    EXPECT_EQ(0u, a.volume);
    ApplyTags("\\rst\\", a);
    EXPECT_EQ(kPitchDefault, a.pitch);
    EXPECT_EQ(kVolumeDefault, a.volume);
    // A trailing tag maps to the end of the text.
    Attributes b;
    const EspeakInput end = BuildEspeakInput("x\\pit=60\\", b);
    // "x\pit=60\" is 9 bytes long, so the command's offsets point just past the source.
    EXPECT_EQ(9u, end.offsets.back());
}
