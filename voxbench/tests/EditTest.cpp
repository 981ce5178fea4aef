// Cut, copy, paste, delete and the undo step on small waves with keys.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"

namespace {
using namespace voxtest;

std::vector<int> Times(const TestEditor& e) {
    std::vector<int> t;
    for (const VisualKey& k : e.Keys()) t.push_back(k.time);
    return t;
}
std::vector<uint8_t> Samples(const TestEditor& e) {
    return {e.GetSamples(), e.GetSamples() + e.GetSampleBytes()};
}

// One second at 8000 Hz with keys every 100 ms.
void Fill(TestEditor& e, size_t samples = 8000) {
    e.ApplyWindow(nullptr);
    e.SetWave(Ramp(samples), 8000);
    std::vector<VisualKey> keys;
    for (int t = 0; t <= int(samples / 8); t += 100) keys.push_back(Key(t, 0, 128, t == 0, 1));
    e.SetKeys(keys);
}

TEST(VoxBenchEdit, ShortSelectionsChangeNothing) {
    TestEditor editor;
    Fill(editor);
    editor.SetSelection(100, 100.2);
    const auto before = Samples(editor);
    EXPECT_EQ(0, editor.Cut());
    EXPECT_EQ(0, editor.Del());
    EXPECT_EQ(0, editor.Copy());
    EXPECT_EQ(0, editor.IsClip());
    EXPECT_EQ(0, editor.CouldUndo());
    EXPECT_EQ(before, Samples(editor));
}

TEST(VoxBenchEdit, WithoutAKeyTableCutAndPasteRefuse) {
    DataRoot root;
    const std::string path = WriteWav(root.file("w.wav"), platform::wave::MakePcmFormat(8000, 16, 1), Bytes(Ramp(8000)));
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 0));
    editor.SetSelection(100, 200);
    EXPECT_EQ(0, editor.Cut());
    EXPECT_EQ(8000u * 2, editor.GetSampleBytes());
}

TEST(VoxBenchEdit, CutMovesSamplesAndKeysAndUndoRedoes) {
    TestEditor editor;
    Fill(editor);
    const auto samples = Samples(editor);
    const auto times = Times(editor);
    editor.SetSelection(250, 450);
    ASSERT_EQ(1, editor.Cut());
    EXPECT_EQ(1, editor.IsClip());
    EXPECT_EQ(1, editor.IsChanged());
    EXPECT_EQ(800, editor.GetTotalTime());
    std::vector<uint8_t> expected(samples.begin(), samples.begin() + 4000);
    expected.insert(expected.end(), samples.begin() + 7200, samples.end());
    EXPECT_EQ(expected, Samples(editor));
    EXPECT_EQ((std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800}), Times(editor));
    EXPECT_DOUBLE_EQ(250, editor.SelectionStart());
    EXPECT_DOUBLE_EQ(250, editor.SelectionEnd());
    EXPECT_EQ(1, editor.CouldUndo());
    EXPECT_EQ(0, editor.CouldRedo());

    editor.Undo();
    EXPECT_EQ(samples, Samples(editor));
    EXPECT_EQ(times, Times(editor));
    EXPECT_DOUBLE_EQ(250, editor.SelectionStart());
    EXPECT_DOUBLE_EQ(450, editor.SelectionEnd());
    EXPECT_EQ(0, editor.CouldUndo());
    EXPECT_EQ(1, editor.CouldRedo());

    editor.Undo();
    EXPECT_EQ(expected, Samples(editor));
    EXPECT_EQ(1, editor.CouldUndo());
}

TEST(VoxBenchEdit, UndoWithoutAStoreDoesNothing) {
    TestEditor editor;
    Fill(editor);
    const auto samples = Samples(editor);
    EXPECT_EQ(0, editor.Undo());
    EXPECT_EQ(samples, Samples(editor));
    EXPECT_EQ(0, editor.IsChanged());
}

TEST(VoxBenchEdit, CopyAndPasteAnswerZeroAndPasteAfterTheLastKeyAppends) {
    TestEditor editor;
    Fill(editor);
    editor.SetSelection(0, 200);
    EXPECT_EQ(0, editor.Copy());
    EXPECT_EQ(1, editor.IsClip());
    editor.SetSelection(1000, 1000);
    EXPECT_EQ(0, editor.Paste());
    EXPECT_EQ(1200, editor.GetTotalTime());
    EXPECT_EQ((std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}), Times(editor));
}

TEST(VoxBenchEdit, PasteIsCappedAtFiveMinutes) {
    MessageBoxes boxes;
    TestEditor four, two;
    four.ApplyWindow(nullptr);
    two.ApplyWindow(nullptr);
    four.SetWave(std::vector<int16_t>(240 * 8000, 5), 8000);
    four.SetKeys({Key(0), Key(120000), Key(239000)});
    // The clip comes from the same editor: two minutes of it.
    four.SetSelection(0, 120000);
    four.Copy();
    four.SetSelection(60000, 60000);
    four.Paste();
    EXPECT_EQ(300000, four.GetTotalTime());
    EXPECT_EQ(300u * 16000, four.GetSampleBytes());
    EXPECT_EQ(std::vector<std::string>{"Audio data cannot exceed 5 minutes, some data loss will occur."}, boxes.texts);
    for (const VisualKey& k : four.Keys()) EXPECT_LE(k.time, 300000);
}

TEST(VoxBenchEdit, PastingIntoAnEmptyEditorTakesTheClipsFormat) {
    TestEditor source;
    source.ApplyWindow(nullptr);
    source.SetWave(Ramp(2205), 22050);
    source.SetKeys({Key(0), Key(50)});
    source.SelectAll();
    source.Copy();
    // The clip store is the editor's own: an empty editor is the same one emptied.
    source.NewFile(0);
    source.Paste();
    EXPECT_EQ(22050u, source.GetWaveFormat()->nSamplesPerSec);
    EXPECT_EQ(Bytes(Ramp(2205)), Samples(source));
}

TEST(VoxBenchEdit, APasteFromAnotherRateIsInterpolated) {
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave({0, 100, 200, 300, 400, 500, 600, 700, 800, 900}, 22050);
    editor.SetKeys({Key(0)});
    editor.SelectAll();
    editor.Copy();
    // The same editor now holds an 11,025 Hz wave.
    editor.SetWave(std::vector<int16_t>(11, 7), 11025);
    editor.SetKeys({Key(0)});
    editor.SetSelection(0, 0);
    editor.Paste();
    const auto got = Samples(editor);
    std::vector<int16_t> s(got.size() / 2);
    std::memcpy(s.data(), got.data(), got.size());
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ((std::vector<int16_t>{0, 200, 400, 600, 800}), std::vector<int16_t>(s.begin(), s.begin() + 5));
}

TEST(VoxBenchEdit, CutInsideAnExpressionRangeLeavesOneBoundary) {
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(8000), 8000);
    // Expression 4 from 200 to 600 ms, then 0 again.
    editor.SetKeys({Key(0, 0, 128, 1), Key(200, 4, 200, 1), Key(300, 4, 200, 0, 1), Key(500, 4, 200, 0, 1),
                    Key(600, 0, 128, 1), Key(900, 0, 128, 0, 1)});
    editor.SetSelection(400, 700);
    ASSERT_EQ(1, editor.Cut());
    std::vector<VisualKey> at400;
    for (const VisualKey& k : editor.Keys())
        if (k.time == 400) at400.push_back(k);
    ASSERT_EQ(1u, at400.size());
    EXPECT_EQ(1, at400[0].tensionFlag);
    EXPECT_EQ(0, at400[0].expressionIndex) << "the expression that followed the range";
    EXPECT_EQ(128, at400[0].expressionLevel);
}

TEST(VoxBenchEdit, ReserveAndRestoreBringTheSamplesBack) {
    TestEditor editor;
    Fill(editor);
    const auto samples = Samples(editor);
    void* snapshot = editor.ReserveData();
    ASSERT_NE(nullptr, snapshot);
    std::memset(editor.MutableSamples(), 0, 100);
    editor.SetKeys({Key(0), Key(10)});
    EXPECT_EQ(1, editor.RestoreData(snapshot));
    EXPECT_EQ(samples, Samples(editor));
    EXPECT_EQ((std::vector<int>{0, 10}), Times(editor)) << "keys left alone";
    // A snapshot of another size is released and changes nothing.
    void* other = editor.ReserveData();
    editor.SetSelection(0, 500);
    editor.Del();
    EXPECT_EQ(0, editor.RestoreData(other));
    EXPECT_EQ(0, editor.RestoreData(nullptr));
}

}  // namespace

// A paste that fits in what a cut left free moves the later samples up inside the wave's
// own block: same block, same samples as a fresh one would give.
TEST(VoxBenchEdit, APasteAfterACutStaysInTheWavesBlock) {
    struct Case {
        double cutFrom, cutTo, pasteAt;  // ms, at 16 bytes per ms
    };
    for (const Case c : {Case{100, 300, 0}, Case{100, 300, 100}, Case{100, 300, 800}, Case{0, 500, 200},
                         Case{600, 1000, 300}}) {
        SCOPED_TRACE(testing::Message() << c.cutFrom << "-" << c.cutTo << " at " << c.pasteAt);
        TestEditor editor;
        Fill(editor);
        const auto original = Samples(editor);
        editor.SetSelection(c.cutFrom, c.cutTo);
        ASSERT_EQ(1, editor.Cut());
        editor.SetSelection(c.pasteAt, c.pasteAt);
        const uint8_t* block = editor.GetSamples();
        editor.Paste();
        std::vector<uint8_t> expected = original;
        const auto b0 = expected.begin() + ptrdiff_t(c.cutFrom * 16), b1 = expected.begin() + ptrdiff_t(c.cutTo * 16);
        const std::vector<uint8_t> clip(b0, b1);
        expected.erase(b0, b1);
        expected.insert(expected.begin() + ptrdiff_t(c.pasteAt * 16), clip.begin(), clip.end());
        EXPECT_EQ(expected, Samples(editor));
        EXPECT_EQ(block, editor.GetSamples());
        EXPECT_EQ(1000, editor.GetTotalTime());
    }
}
