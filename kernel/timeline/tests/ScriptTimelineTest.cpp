/*
 * Tests the script timeline against a fake engine with pitch 0..200, speed 100..300 and an own
 * speed of 180. The scripts are written into the test temp directory by WriteScript. The reading
 * tests cover tags, sorting, level limits and both key layouts. The building tests cover the
 * tagged text, the tag flags, the word limit and the node ranges that ExpressionAt searches, and
 * the parsing tests cover typed markup. The last test compares typed text passed through
 * ParseTaggedText and BuildTtsText with a stored table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/timeline/ScriptTimeline.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "scriptfile/ScriptRecordIO.h"

using namespace kernel;
using platform::io::ByteWriter;

namespace {

struct FakeEngine : TtsVoiceControls {
    // The settings start at -1 so a test can tell that BuildTtsText set them.
    int32_t pitch = -1, speed = -1;
    uint32_t volume = 0;
    void PitchRange(int32_t& lo, int32_t& hi) const override { lo = 0, hi = 200; }
    void SpeedRange(int32_t& lo, int32_t& hi) const override { lo = 100, hi = 300; }
    int32_t DefaultSpeed() const override { return 180; }
    void SetPitch(int32_t p) override { pitch = p; }
    void SetSpeed(int32_t s) override { speed = s; }
    void SetVolume(uint32_t v) override { volume = v; }
};

tjm::TjmHeader Model() {
    tjm::TjmHeader h;
    h.volume = 80;  // 52428 in both halves
    h.pitch = 40;   // 20 % of 0..200
    h.speed = 200;  // 50 % of 100..300
    return h;
}
constexpr uint32_t kDefaultVolume = 52428u | 52428u << 16;

std::string WriteScript(const std::string& name, const char* tag, const std::vector<TimelineNode>& nodes,
                        const std::string& text, const std::function<void(ByteWriter&)>& rest = {}) {
    // Writes the header, each node record, the text and its terminating zero byte, then whatever
    // `rest` appends for voice and keys.
    ByteWriter w;
    TPSHEADER h;
    std::memcpy(h.tag, tag, 4);
    h.nodeCount = int32_t(nodes.size());
    h.textLength = int32_t(text.size());
    scriptfile::WriteRecord(w, h);
    for (const auto& n : nodes) scriptfile::WriteRecord(w, NodeToRecord(n));
    w.bytes(text.data(), text.size());
    w.u8(0);
    if (rest) rest(w);
    const std::string path = ::testing::TempDir() + "/" + name;
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, w.buffer()));
    return path;
}

// A voice record of one second of delta-coded voice at 8000 Hz, with four bytes of data.
void VoiceRecord(ByteWriter& w) {
    TPSVOICE v;
    v.codec = 1;
    scriptfile::WriteRecord(w, v);
    TPSVOICEPARAM p;
    p.sampleRate = 8000, p.bitsPerCode = 4, p.bitsPerSample = 16, p.dataSize = 4, p.sampleCount = 8000;
    scriptfile::WriteRecord(w, p);
    // The four data bytes that dataSize announces.
    w.u32(0);
}

}  // namespace

TEST(ScriptTimeline, NodesAreSortedAndTagsAcceptedInAnyCase) {
    const TimelineNode late{8, 9, 2, 0, 50, 50, 100}, early{1, 3, 1, 0, 50, 50, 100};
    CScriptTimeline t;
    // The upper-case tag is accepted, and the node written second comes first after sorting.
    ASSERT_TRUE(t.Read(WriteScript("order.tps", "PS2", {late, early}, "some words")));
    ASSERT_EQ(2u, t.Nodes().size());
    EXPECT_EQ(1, t.Nodes()[0].node.start);
    EXPECT_EQ(8, t.Nodes()[1].node.start);
    EXPECT_EQ("some words", t.Text());
    EXPECT_FALSE(t.HasKeys());
    // An unknown tag fails and keeps the text read before.
    EXPECT_FALSE(t.Read(WriteScript("bad.tps", "pq2", {}, "x")));
    EXPECT_EQ("some words", t.Text()) << "a failed read keeps what was there";
    // The file exists, but the suffixed path names no file, so the read fails.
    EXPECT_FALSE(t.Read(WriteScript("cut.tps", "ps2", {}, "x").append(".none")));
    EXPECT_TRUE(t.Read(""));
}

// A text script's expression level is a percentage: one outside 0..100 is refused with the
// node and the value; what is read, or appended, scales to 0..255 without overflow.
TEST(ScriptTimeline, ExpressionLevelsAreRangeChecked) {
    struct Case {
        int32_t level;
        bool accepted;
        int32_t scaled;
    };
    // 60 scales to 60 x 255 / 100 = 153. The refused levels are those outside 0..100, including
    // both int32 extremes.
    for (const Case& c : {Case{0, true, 0}, Case{60, true, 153}, Case{100, true, 255}, Case{101, false, 0},
                          Case{-1, false, 0}, Case{INT32_MAX, false, 0}, Case{INT32_MIN, false, 0}}) {
        SCOPED_TRACE(c.level);
        const TimelineNode node{1, 4, 3, kDefaultVolume, 50, 50, c.level};
        CScriptTimeline t;
        std::string why;
        // The tested node comes second, after an all-zero node that passes, so every refusal names
        // node 1.
        EXPECT_EQ(c.accepted, t.Read(WriteScript("level.tps", "ps2", {TimelineNode{}, node}, "some words"), &why));
        if (!c.accepted) {
            EXPECT_NE(why.find("node 1"), std::string::npos) << why;
            EXPECT_NE(why.find(std::to_string(c.level)), std::string::npos) << why;
            EXPECT_TRUE(t.Nodes().empty()) << "nothing of a refused script is kept";
        }
        CScriptTimeline appended;
        // AppendNode bypasses Read's check, so refused levels reach ExpressionAt, which clamps
        // positive ones to 255 and negative ones to 0. Position 0 matches because an appended
        // cell's range is 0..0.
        appended.AppendNode(&node);
        int32_t expression = -1, level = -1;
        ASSERT_TRUE(appended.ExpressionAt(0, expression, level));
        EXPECT_EQ(3, expression);
        EXPECT_EQ(c.accepted ? c.scaled : (c.level > 0 ? 255 : 0), level);
    }
}

// A voice script's key level is 0..255: a key past it (2^31-1 overflowed the players' posing)
// is refused when the script is read, in both key layouts, with the key and the value.
TEST(ScriptTimeline, KeyLevelsAreRangeChecked) {
    for (const char* tag : {"px0", "ps3"}) {
        for (const int32_t level : {0, 255, 256, -1, INT32_MAX, INT32_MIN}) {
            SCOPED_TRACE(std::string(tag) + " level " + std::to_string(level));
            // Key levels run from 0 to 255, so 256, -1 and both extremes are refused.
            const bool accepted = level >= 0 && level <= 255;
            const std::string path = WriteScript("keylevel.tps", tag, {}, "", [&](ByteWriter& w) {
                // tag[1] tells the layouts apart: ps3 writes the voice before its keys, and px0
                // writes it after them.
                if (tag[1] == 's') VoiceRecord(w);
                w.i32(2);
                for (int32_t i = 0; i < 2; ++i) {
                    TPSKEY k;
                    // The first key's level of 128 always passes, so every refusal names key 1.
                    k.time = 500 * i, k.expressionLevel = i == 1 ? level : 128;
                    if (tag[1] == 's') {
                        TPSKEY20 k20;
                        k20.time = k.time, k20.expressionLevel = k.expressionLevel;
                        scriptfile::WriteRecord(w, k20);
                    } else {
                        scriptfile::WriteRecord(w, k);
                    }
                }
                if (tag[1] == 'x') VoiceRecord(w);
            });
            CScriptTimeline t;
            std::string why;
            EXPECT_EQ(accepted, t.Read(path, &why)) << why;
            if (!accepted) {
                EXPECT_NE(why.find("key 1 has the expression level " + std::to_string(level)), std::string::npos) << why;
                EXPECT_FALSE(t.HasKeys()) << "nothing of a refused script is kept";
            }
        }
    }
}

TEST(ScriptTimeline, VoiceScriptsBringTheirKeys) {
    CScriptTimeline t;
    ASSERT_TRUE(t.Read(WriteScript("voice.tps", "px0", {}, "", [&](ByteWriter& w) {
        w.i32(2);
        TPSKEY k;
        k.time = 0, k.mouthWidth = 140, k.closeMouth = 1;
        scriptfile::WriteRecord(w, k);
        k.time = 1000;
        scriptfile::WriteRecord(w, k);
        VoiceRecord(w);
    })));
    EXPECT_TRUE(t.HasKeys());
    EXPECT_TRUE(t.IsPx0());
    ASSERT_EQ(2u, t.Keys().size());
    EXPECT_EQ(1, t.Keys()[0].tensionFlag) << "every px0 key gets its tension flag";
    EXPECT_EQ(1, t.Keys()[1].closeMouth);
    EXPECT_EQ(4u, t.VoiceData().size());

    ASSERT_TRUE(t.Read(WriteScript("speech3.tps", "ps3", {}, "", [&](ByteWriter& w) {
        VoiceRecord(w);
        w.i32(1);
        TPSKEY20 k;
        k.time = 1000, k.mouthHeight = 30, k.mouthWidth = 90, k.expression = 4;
        scriptfile::WriteRecord(w, k);
    })));
    EXPECT_TRUE(t.HasKeys());
    EXPECT_FALSE(t.IsPx0());
    // Only the first key is checked, so the test does not depend on how many keys RetimeKeys
    // leaves against the 1000 ms voice.
    ASSERT_GE(t.Keys().size(), 1u);
    EXPECT_EQ(1, t.Keys()[0].mouthPresent);
    EXPECT_EQ(0, t.Keys()[0].tensionFlag);
    EXPECT_EQ(30, t.Keys()[0].mouthHeight);
    EXPECT_EQ(4, t.Keys()[0].expression);

    // A key count of 0 is refused.
    EXPECT_FALSE(t.Read(WriteScript("nokeys.tps", "px0", {}, "", [](ByteWriter& w) { w.i32(0); })));
}

TEST(ScriptTimeline, TaggedTextAroundOneNode) {
    // Node over characters 5..9 with the default volume and speed and a pitch of 50 %.
    const TimelineNode node{5, 9, 2, kDefaultVolume, 50, 50, 60};
    CScriptTimeline t;
    ASSERT_TRUE(t.Read(WriteScript("golden.tps", "ps2", {node}, "abcdefghijklmnop")));
    FakeEngine e;
    // With all flags set, the defaults are 20 % pitch (40) and 50 % speed (200). The node's 50 %
    // pitch is 100, and its speed and volume equal the defaults, so only two pitch tags appear:
    // one into the node and one back out.
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 16, 0, 255));
    EXPECT_EQ("abcd\\pit=100\\efghi\\pit=40\\jklmnop", t.TaggedText());
    EXPECT_EQ(40, e.pitch);
    EXPECT_EQ(200, e.speed);
    EXPECT_EQ(kDefaultVolume, e.volume);

    // Only the tags whose flag is set.
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 16, 0, kTagSpeed | kTagVolume));
    EXPECT_EQ("abcdefghijklmnop", t.TaggedText());
    // Up to an end position inside the node, and a word limit.
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 7, 0, 255));
    EXPECT_EQ("abcd\\pit=100\\efg", t.TaggedText());
}

// The model's speed sets the engine when it lies in the engine's range (100..300 here);
// outside it, the engine's own speed (180) is used and typed text is written with it.
TEST(ScriptTimeline, AModelSpeedOutsideTheRangeIsTheEnginesOwn) {
    const struct {
        int32_t header, speed, percent;
    } cases[] = {{0, 180, 40}, {-200, 180, 40}, {99, 180, 40}, {100, 100, 0}, {250, 250, 75}, {300, 300, 100},
                 {301, 180, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        tjm::TjmHeader model = Model();
        model.speed = c.header;
        FakeEngine e;
        EXPECT_EQ(c.speed, ModelSpeed(e, c.header));
        const TtsDefaults d = DefaultsFor(e, model);
        EXPECT_EQ(c.percent, d.speedPercent);
        EXPECT_EQ(c.speed, d.speed);
        CScriptTimeline t;
        ASSERT_TRUE(t.Read(WriteScript("speed.tps", "ps2", {}, "some words")));
        // The engine gets the same speed whether or not the header's speed lay in the range.
        ASSERT_TRUE(t.BuildTtsText(e, model, 100, 0, 255));
        EXPECT_EQ(c.speed, e.speed);
    }
}

TEST(ScriptTimeline, EveryTagAndTheWordLimit) {
    // The node covers "two" with pitch 0 %, speed 100 % and a raw volume of 0x00010001, which is
    // written as 65537 without scaling.
    const TimelineNode loud{5, 7, 0, 0x00010001u, 0, 100, 100};
    CScriptTimeline t;
    ASSERT_TRUE(t.Read(WriteScript("tags.tps", "ps2", {loud}, "one two three four")));
    FakeEngine e;
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 100, 0, 255));
    // Tags come in pitch, volume, speed order. After the node, all three return to 40, the default
    // volume and 200.
    EXPECT_EQ("one \\pit=0\\\\vol=65537\\\\spd=300\\two\\pit=40\\\\vol=" + std::to_string(kDefaultVolume) +
                  "\\\\spd=200\\ three four",
              t.TaggedText());
    // Flags 0 write no tags. The limit of 3 words stops before the f of "four" and keeps the space
    // after "three".
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 100, 3, 0));
    EXPECT_EQ("one two three ", t.TaggedText());
}

TEST(ScriptTimeline, AWordInsideANodeGetsItsExpression) {
    const TimelineNode node{5, 9, 2, kDefaultVolume, 50, 50, 60};
    CScriptTimeline t;
    ASSERT_TRUE(t.Read(WriteScript("words.tps", "ps2", {node}, "abc efghi jklm")));
    FakeEngine e;
    ASSERT_TRUE(t.BuildTtsText(e, Model(), 100, 0, 255));
    const std::string& tagged = t.TaggedText();
    int32_t expression = -1, level = -1;
    // The engine reports 0-based offsets; the lookup takes offset + 1.
    const int32_t inside = int32_t(tagged.find("efghi")) + 1;
    ASSERT_TRUE(t.ExpressionAt(inside, expression, level));
    EXPECT_EQ(2, expression);
    EXPECT_EQ(60 * 255 / 100, level);
    // One past the start of "jklm" lies beyond the node's outEnd, so no node is found and both
    // results are 0.
    ASSERT_TRUE(t.ExpressionAt(int32_t(tagged.find("jklm")) + 1 + 1, expression, level));
    EXPECT_EQ(0, expression);
    EXPECT_EQ(0, level);
    // Position 1 lies before the node's outStart of 4, which is right after "abc ".
    ASSERT_TRUE(t.ExpressionAt(1, expression, level));
    EXPECT_EQ(0, expression);
}

TEST(ScriptTimeline, TypedTextMarkup) {
    FakeEngine e;
    CScriptTimeline t;
    const std::string smile = "<:)>word";
    size_t n = 0;
    // The smiley sets expression 1. The defaults give level 100, and the node runs to the end of
    // "word".
    t.ParseTaggedText(e, Model(), smile.data(), smile.size(), &n);
    EXPECT_EQ("word", t.Text());
    EXPECT_EQ(4u, n);
    ASSERT_EQ(1u, t.Nodes().size());
    EXPECT_EQ(1, t.Nodes()[0].node.start);
    EXPECT_EQ(4, t.Nodes()[0].node.end);
    EXPECT_EQ(1, t.Nodes()[0].node.expression);
    EXPECT_EQ(100, t.Nodes()[0].node.level);

    const std::string mixed = "Hi <E3L50P70>there<r> you<x ignored> all<:|><>";
    // <E3L50P70> starts a node at "there" (position 4) with expression 2. <r> resets the settings
    // and starts a second node at position 9 with level 0 and the model's 20 % pitch. The unknown
    // group, "<:|>" (expression already 0) and "<>" change nothing.
    t.ParseTaggedText(e, Model(), mixed.data(), mixed.size());
    EXPECT_EQ("Hi there you all", t.Text());
    ASSERT_EQ(2u, t.Nodes().size());
    const TimelineNode& a = t.Nodes()[0].node;
    EXPECT_EQ(4, a.start);
    EXPECT_EQ(8, a.end);
    EXPECT_EQ(2, a.expression);
    EXPECT_EQ(50, a.level);
    EXPECT_EQ(70, a.pitch);
    EXPECT_EQ(50, a.speed) << "the model's speed in percent";
    const TimelineNode& b = t.Nodes()[1].node;
    EXPECT_EQ(9, b.start);
    EXPECT_EQ(16, b.end);
    EXPECT_EQ(0, b.expression);
    EXPECT_EQ(0, b.level);
    EXPECT_EQ(20, b.pitch);

    // ':(' gives 3 and ':{' gives 2, and V50 scales to 50 x 65535 / 100 = 32767 per half.
    const std::string colons = "<:(>a<:{>b<V50>c";
    t.ParseTaggedText(e, Model(), colons.data(), colons.size());
    ASSERT_EQ(3u, t.Nodes().size());
    EXPECT_EQ(3, t.Nodes()[0].node.expression);
    EXPECT_EQ(2, t.Nodes()[1].node.expression);
    EXPECT_EQ(32767u | 32767u << 16, t.Nodes()[2].node.volume);
    // The number read stops after 99 nines. The next nine counts as an unknown character, the
    // group never closes, and nothing reaches the plain text.
    const std::string digits = "<P" + std::string(120, '9');
    t.ParseTaggedText(e, Model(), digits.data(), digits.size());
    EXPECT_EQ("", t.Text());
}

// Typed text through ParseTaggedText and BuildTtsText against a frozen table: one case a
// line, the typed text, a tab and the tagged text (with "\t" and "\n" written escaped).
// The engine has the speech adapter's bounds (pitch 50..250, speed 80..450).
// QV_UPDATE_GOLDEN=1 rewrites the table from the current code.
TEST(ScriptTimelineGolden, TaggedTextOfTypedText) {
    // Only the ranges change. The own speed stays 180, and the model's 175 lies within 80..450.
    struct AdapterBounds : FakeEngine {
        void PitchRange(int32_t& lo, int32_t& hi) const override { lo = 50, hi = 250; }
        void SpeedRange(int32_t& lo, int32_t& hi) const override { lo = 80, hi = 450; }
    } engine;
    tjm::TjmHeader model;
    model.volume = 100, model.pitch = 150, model.speed = 175;
    const std::vector<std::string> inputs = {
        "Hello world.",
        "<:)>Smile while you speak.",
        "Plain <P80>higher <S100>faster <V40>softer<R> and back.",
        "<E3L50>Third expression<:|> then none.",
        "Two\r\nlines <P0S0V0>at the bottom<p100s100v100> and the top.",
        "<P50>same pitch as the model",
        "Ends in a tag<P90>",
        "Back\\slash and <x unknown> group.",
    };
    const std::string path = std::string(QV_TIMELINE_GOLDEN) + "/tagged-text.tsv";
    // Tab, line feed and carriage return are escaped so each case stays on one line of the table.
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
        return out;
    };
    std::string actual;
    for (const std::string& in : inputs) {
        CScriptTimeline t;
        t.ParseTaggedText(engine, model, in.data(), in.size());
        // The whole plain text is built with every tag and no word limit.
        ASSERT_TRUE(t.BuildTtsText(engine, model, int32_t(t.Text().size()), 0, 255));
        actual += escape(in) + "\t" + escape(t.TaggedText()) + "\n";
    }
    // With QV_UPDATE_GOLDEN set, the table is rewritten from the current output first, so the
    // comparison below passes by construction.
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        const std::vector<uint8_t> bytes(actual.begin(), actual.end());
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes));
    }
    std::vector<uint8_t> golden;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, golden)) << path;
    EXPECT_EQ(std::string(golden.begin(), golden.end()), actual);
}
