// Voice effects on the editor's samples: the edit record's effect bits and percents over a time
// range, the bytes outside it untouched, a refusal as a message box, and the effects applied
// with an expression undone in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include "EditorTestUtil.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/dsp/tests/SignalUtil.h"
#include "voxbench/dsp/tests/VoiceSamples.h"

namespace {
using namespace voxtest;

// Sample rate of every tone these tests edit; HzBetween turns seconds into sample indices with it,
// so it only measures waves made at this rate (0.3 s is 3307 samples).
constexpr uint32_t kRate = 11025;

// The bytes from TonePcm (16 bits, one channel) are copied as they are into int16 samples, two
// bytes per frame, so the vector holds `frames` samples.
std::vector<int16_t> Tone16(double hz, uint32_t rate, uint32_t frames) {
    const std::vector<uint8_t> pcm = voxdsp::test::TonePcm(hz, rate, 16, 1, frames);
    std::vector<int16_t> out(pcm.size() / 2);
    std::memcpy(out.data(), pcm.data(), pcm.size());
    return out;
}

// A zeroed record with its size set; `values` fill effectValue from index 0, and any slots not
// given stay 0. The cases put the percent for bit 1 at index 0 and the one for bit 8 at index 3.
YKEDITINFO EffectRecord(uint16_t bits, std::initializer_list<int32_t> values) {
    YKEDITINFO info{};
    info.size = sizeof info;
    info.effectBits = bits;
    std::copy(values.begin(), values.end(), info.effectValue);
    return info;
}

// Frequency of the samples between two times (s) by zero crossings.
double HzBetween(const std::vector<uint8_t>& samples, double fromS, double toS) {
    // Channel 0 of the one-channel 16-bit bytes as floats; the window is counted in frames, so 0.8
    // to 1.2 s starts at frame 8820 and spans 4410.
    const std::vector<float> v = voxdsp::test::Channel16(samples, 1, 0);
    return voxdsp::test::CrossingHz(v, uint32_t(fromS * kRate), uint32_t((toS - fromS) * kRate), kRate);
}

// Each case gets a fresh editor holding two seconds of a 440 Hz tone. Refused cases must leave
// every byte alone. Applied cases must change the range, leave the bytes outside it intact, and
// keep the size.
TEST(VoxBenchVoiceEffects, EditVoiceOverATimeRange) {
    struct Case {
        const char* what;
        std::optional<YKEDITINFO> record;
        int startMs, endMs;
        bool changes;
        double hz;  // in the middle of the range, 0: not measured
    } cases[] = {
        {"no record", std::nullopt, 500, 1500, false, 0},
        {"no effect bit", EffectRecord(0, {100, 100, 100, 100}), 500, 1500, false, 0},
        {"only bits past the four effects", EffectRecord(0xFFF0, {100, 100, 100, 100}), 500, 1500, false, 0},
        {"reversed times", EffectRecord(1, {100}), 1500, 500, false, 0},
        {"an empty range", EffectRecord(1, {100}), 700, 700, false, 0},
        {"pitch 100 %", EffectRecord(1, {100}), 500, 1500, true, 880},
        {"pitch 0 %", EffectRecord(1, {0}), 500, 1500, true, 220},
        {"pitch and echo: two stages", EffectRecord(1 | 8, {100, 0, 0, 50}), 500, 1500, true, 0},
        {"all four effects", EffectRecord(15, {75, 25, 50, 10}), 500, 1500, true, 0},
        {"a range past the end", EffectRecord(1, {100}), 1500, 9000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxes boxes;
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        editor.SetWave(Tone16(440, kRate, 2 * kRate), kRate);
        // 2 x 11025 frames at 11025 Hz is 2000 ms; the ranges below depend on it.
        ASSERT_EQ(2000, editor.GetTotalTime());
        const std::vector<uint8_t> before = editor.Samples();
        // Without a record a zeroed one still exists, but only a null pointer is passed.
        YKEDITINFO record = c.record.value_or(YKEDITINFO{});
        editor.EditVoice(c.startMs, c.endMs, c.record ? &record : nullptr);
        // gtest evaluates the streamed text only on failure, so front() is read only when a box
        // was shown.
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        const std::vector<uint8_t>& after = editor.Samples();
        ASSERT_EQ(before.size(), after.size());
        if (!c.changes) {
            EXPECT_TRUE(before == after);
            continue;
        }
        const uint32_t b0 = editor.TimeToByte(c.startMs);
        // The end is clipped to the buffer because "a range past the end" asks for 9000 ms of a
        // 2000 ms wave.
        const uint32_t b1 = std::min(editor.TimeToByte(c.endMs), uint32_t(before.size()));
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + b0, after.begin())) << "bytes before the range";
        EXPECT_TRUE(std::equal(before.begin() + b1, before.end(), after.begin() + b1)) << "bytes after the range";
        EXPECT_FALSE(std::equal(before.begin() + b0, before.begin() + b1, after.begin() + b0)) << "nothing changed";
        if (c.hz > 0) {
            // Midpoint in seconds: (500 + 1500) / 2000.0 = 1.0, so 0.7 to 1.3 s is measured, well
            // inside the edited 0.5 to 1.5 s.
            const double mid = (c.startMs + c.endMs) / 2000.0;
            // A 5 % tolerance: 880 Hz may read 836 to 924.
            EXPECT_NEAR(c.hz, HzBetween(after, mid - 0.3, mid + 0.3), c.hz * 0.05);
        }
    }
}

// A host's percents past 0 to 100 count as the nearer end (and overflow nothing on the way).
TEST(VoxBenchVoiceEffects, PercentsOutsideTheRangeCountAsItsEnds) {
    struct Case {
        YKEDITINFO wild, tame;
    } cases[] = {
        {EffectRecord(1 | 8, {INT_MAX, 0, 0, INT_MAX}), EffectRecord(1 | 8, {100, 0, 0, 100})},
        {EffectRecord(2 | 4, {0, INT_MIN, -7, 0}), EffectRecord(2 | 4, {0, 0, 0, 0})},
        {EffectRecord(4, {0, 0, 101, 0}), EffectRecord(4, {0, 0, 100, 0})},
    };
    // Each case edits two fresh editors, first with the wild percents and then with the tame ones,
    // and the samples must match byte for byte.
    for (Case& c : cases) {
        SCOPED_TRACE(c.tame.effectBits);
        std::vector<uint8_t> results[2];
        for (int k = 0; k < 2; ++k) {
            TestEditor editor;
            editor.ApplyWindow(nullptr);
            editor.SetWave(Tone16(440, kRate, kRate), kRate);
            editor.EditVoice(200, 800, k == 0 ? &c.wild : &c.tame);
            results[k] = editor.Samples();
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
}

// A voice the effects do not take is left as it is and the string table's message shown.
TEST(VoxBenchVoiceEffects, AVoiceTheEffectsCannotTakeIsLeftAndTheReasonShown) {
    MessageBoxes boxes;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    // The tone and its rate are 96000 Hz, which the pitch effect is expected to refuse.
    editor.SetWave(Tone16(440, 96000, 96000), 96000);
    const std::vector<uint8_t> before = editor.Samples();
    YKEDITINFO record = EffectRecord(1, {100});
    editor.EditVoice(100, 900, &record);
    EXPECT_TRUE(before == editor.Samples());
    // Exactly one box, holding string-table entry 61; the samples compared above are unchanged.
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(voxbench::LoadResString(61), boxes.texts[0]);
}

// An expression with effects is one edit: one undo brings back both the keys and the samples,
// the next one both edits again.
TEST(VoxBenchVoiceEffects, ExpressionWithEffectsIsOneUndoStep) {
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Tone16(440, kRate, 2 * kRate), kRate);
    editor.SetKeys({Key(0), Key(400, 2, 200), Key(1600, 0, 128), Key(2000)});
    const std::vector<uint8_t> samples = editor.Samples();
    const std::vector<VisualKey> keys = editor.Keys();
    // Only 600 to 1400 ms is selected, so only that span should carry the effect.
    editor.SetSelection(600, 1400);
    YKEDITINFO record = EffectRecord(1, {100});
    // The comma operator sets the expression, the level and both flags in one statement.
    record.expression = 5, record.level = 100, record.expressionFlag = record.levelFlag = 1;
    editor.EditExpression(&record, 0);
    const std::vector<uint8_t> edited = editor.Samples();
    const std::vector<VisualKey> editedKeys = editor.Keys();
    ASSERT_FALSE(edited == samples);
    ASSERT_NE(keys.size(), editedKeys.size());
    // Inside the selection pitch 100 % doubles 440 Hz; 0.1 to 0.5 s, outside it, keeps 440.
    EXPECT_NEAR(880, HzBetween(edited, 0.8, 1.2), 880 * 0.05);
    EXPECT_NEAR(440, HzBetween(edited, 0.1, 0.5), 440 * 0.05);

    // The effect and the key change count as a single undo step.
    ASSERT_EQ(1, editor.CouldUndo());
    editor.Undo();
    EXPECT_TRUE(samples == editor.Samples());
    ASSERT_EQ(keys.size(), editor.Keys().size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].time, editor.Keys()[i].time) << i;
        EXPECT_EQ(keys[i].expressionIndex, editor.Keys()[i].expressionIndex) << i;
        EXPECT_EQ(keys[i].expressionLevel, editor.Keys()[i].expressionLevel) << i;
    }
    // After the undo a redo is offered; the second Undo call below is expected to re-apply both
    // the samples and the keys.
    ASSERT_EQ(1, editor.CouldRedo());
    editor.Undo();
    EXPECT_TRUE(edited == editor.Samples());
    EXPECT_EQ(editedKeys.size(), editor.Keys().size());
}

}  // namespace
