// Cut, copy, paste, delete and the undo step on small waves with keys.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"
#include "voxbench/WaveStore.h"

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

// A wave imported without lip-sync gets a key at each end, also without a window: it takes
// cuts, copies and pastes.
TEST(VoxBenchEdit, AWaveWithoutLipSyncGetsEndKeysAndTakesCutAndPaste) {
    DataRoot root;
    const std::string path = WriteWav(root.file("w.wav"), platform::wave::MakePcmFormat(8000, 16, 1), Bytes(Ramp(8000)));
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    ASSERT_EQ(0, editor.ImportWave(path.c_str(), nullptr, 0));
    EXPECT_EQ((std::vector<int>{0, 1000}), Times(editor));
    editor.SetSelection(100, 200);
    EXPECT_EQ(1, editor.Cut());
    EXPECT_EQ(7200u * 2, editor.GetSampleBytes());
    EXPECT_EQ((std::vector<int>{0, 900}), Times(editor));
    editor.SetSelection(0, 0);
    editor.Paste();
    EXPECT_EQ(8000u * 2, editor.GetSampleBytes());
    EXPECT_EQ(0, Times(editor).front());
    EXPECT_EQ(1000, Times(editor).back());
}

// Keys are whole ms inside the wave: an expression to the very end of a wave that ends
// between two ms, and cuts whose ends are not whole ms followed by undo and redo.
TEST(VoxBenchEdit, KeysStayInsideTheWave) {
    const size_t samples = 8004;  // 1000.5 ms
    {
        TestEditor editor;
        Fill(editor, samples);
        editor.SetSelection(600, editor.TotalTime());
        YKEDITINFO info{};
        info.expression = 3, info.level = 80, info.expressionFlag = info.levelFlag = 1;
        editor.EditExpression(&info, 0);
        EXPECT_EQ(1, editor.IsChanged());
        EXPECT_EQ(1000, Times(editor).back()) << "the end key on the last whole ms";
    }
    const struct {
        double start, end;
    } cuts[] = {{100.25, 966.75}, {133.4999, 999.9999}, {0.3, 500.7}, {250, 450}, {700.5, 1000.5}};
    for (const auto& c : cuts) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        TestEditor editor;
        Fill(editor, samples);
        const auto before = Times(editor);
        editor.SetSelection(c.start, c.end);
        ASSERT_EQ(1, editor.Cut());
        const auto cut = Times(editor);
        auto inside = [&](const std::vector<int>& times) {
            for (size_t i = 0; i < times.size(); ++i) {
                EXPECT_LE(times[i], int(editor.TotalTime())) << "key " << i;
                if (i > 0) {
                    EXPECT_LT(times[i - 1], times[i]) << "key " << i;
                }
            }
        };
        inside(cut);
        editor.Undo();
        EXPECT_EQ(before, Times(editor));
        editor.Undo();
        EXPECT_EQ(cut, Times(editor)) << "the redo keeps every key";
        inside(Times(editor));
    }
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

namespace {

// Everything undo gives back: samples, every field of every key, the selection.
struct Content {
    std::vector<uint8_t> samples, keys;
    double selectionStart, selectionEnd;
    bool operator==(const Content&) const = default;
};
Content ContentOf(const voxtest::TestEditor& e) {
    const auto keys = e.Keys();
    const auto* k = reinterpret_cast<const uint8_t*>(keys.data());
    return {{e.GetSamples(), e.GetSamples() + e.GetSampleBytes()},
            {k, k + keys.size() * sizeof(VisualKey)},
            e.SelectionStart(),
            e.SelectionEnd()};
}

class UndoEditor : public voxtest::TestEditor {
public:
    // The samples the undo step holds.
    size_t UndoSamples() const { return undoStore_ ? undoStore_->samples.size() : 0; }
};

// Keys every 100 ms whose fields all differ, over a second at 8000 Hz (16 bytes a ms).
void FillVaried(UndoEditor& e) {
    e.ApplyWindow(nullptr);
    e.SetWave(voxtest::Ramp(8000), 8000);
    std::vector<VisualKey> keys;
    for (int t = 0; t <= 1000; t += 100) {
        VisualKey k = voxtest::Key(t, t / 100 % 3, 100 + t / 10, t % 300 == 0, 1);
        k.mouthWidth = uint8_t(t / 5), k.mouthHeight = uint8_t(t / 7), k.mouthTension = uint8_t(t / 11);
        k.wordPosition = t / 100;
        keys.push_back(k);
    }
    e.SetKeys(keys);
}

}  // namespace

// A cut's undo step keeps only what the cut took out: undo gives the content of before the
// cut back byte for byte and key for key, a second undo cuts again, a third gives it back.
TEST(VoxBenchEdit, UndoOfACutGivesTheContentBackAndRedoCutsAgain) {
    struct Case {
        const char* name;
        double from, to;
        bool copyBetween;  // the clip changes before the undo
    };
    const Case cases[] = {
        {"at the start", 0, 200, false},
        {"in the middle", 250, 450, false},
        {"to the end", 700, 1000, false},
        {"a clip a sample shorter than the cut", 100.01, 300.1, false},
        {"a clip a sample longer than the cut", 100.1, 300.07, false},
        {"everything", 0, 1000, false},
        {"a copy between the cut and its undo", 250, 450, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoEditor editor;
        FillVaried(editor);
        editor.SetSelection(c.from, c.to);
        const Content before = ContentOf(editor);
        ASSERT_EQ(1, editor.Cut());
        Content cut = ContentOf(editor);
        ASSERT_LT(cut.samples.size(), before.samples.size());
        if (c.from > 0 || c.to < 1000) {
            EXPECT_EQ(0u, editor.UndoSamples());  // no copy of the content
        }
        if (c.copyBetween) {
            editor.SetSelection(0, 100);
            editor.Copy();
            editor.SetSelection(cut.selectionStart, cut.selectionEnd);
            cut = ContentOf(editor);
        }
        editor.Undo();
        EXPECT_EQ(before, ContentOf(editor));
        EXPECT_EQ(1, editor.CouldRedo());
        editor.Undo();
        EXPECT_EQ(cut, ContentOf(editor));
        EXPECT_EQ(1, editor.CouldUndo());
        editor.Undo();
        EXPECT_EQ(before, ContentOf(editor));
    }
}

// A paste after a cut replaces the cut's undo step with its own: two undos give the cut
// content and then the pasted one.
TEST(VoxBenchEdit, CutPasteAndTwoUndos) {
    UndoEditor editor;
    FillVaried(editor);
    editor.SetSelection(250, 450);
    ASSERT_EQ(1, editor.Cut());
    const Content cut = ContentOf(editor);
    editor.SetSelection(100, 100);
    editor.Paste();
    const Content pasted = ContentOf(editor);
    EXPECT_EQ(1000, editor.GetTotalTime());
    editor.Undo();
    EXPECT_EQ(cut.samples, ContentOf(editor).samples);
    EXPECT_EQ(cut.keys, ContentOf(editor).keys);
    editor.Undo();
    EXPECT_EQ(pasted.samples, ContentOf(editor).samples);
    EXPECT_EQ(pasted.keys, ContentOf(editor).keys);
}

// A paste into an empty selection keeps only where the clip went: undo takes it out again,
// byte for byte and key for key; a paste over a selection keeps the whole content.
TEST(VoxBenchEdit, UndoOfAPasteGivesTheContentBackAndRedoPastesAgain) {
    struct Case {
        const char* name;
        double from, to;   // where the clip goes
        bool copyBetween;  // the clip changes before the undo
        bool small;        // the undo step holds no samples
    };
    const Case cases[] = {
        {"at the start", 0, 0, false, true},
        {"in the middle", 512.5, 512.5, false, true},
        {"at the end", 1000, 1000, false, true},
        {"a copy between the paste and its undo", 300, 300, true, true},
        {"over a selection", 200, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoEditor editor;
        FillVaried(editor);
        editor.SetSelection(150, 370.3);
        editor.Copy();
        editor.SetSelection(c.from, c.to);
        const Content before = ContentOf(editor);
        editor.Paste();
        Content pasted = ContentOf(editor);
        ASSERT_NE(pasted.samples, before.samples);
        EXPECT_EQ(c.small, editor.UndoSamples() == 0);
        if (c.copyBetween) {
            editor.SetSelection(0, 100);
            editor.Copy();
            editor.SetSelection(pasted.selectionStart, pasted.selectionEnd);
            pasted = ContentOf(editor);
        }
        editor.Undo();
        EXPECT_EQ(before, ContentOf(editor));
        editor.Undo();
        EXPECT_EQ(pasted, ContentOf(editor));
        editor.Undo();
        EXPECT_EQ(before, ContentOf(editor));
    }
}
