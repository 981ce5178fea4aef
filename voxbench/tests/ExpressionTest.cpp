// Expression ranges: the level conversions, reading the selection's expression, the edit
// request offered to the host, and writing ranges with their boundary keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "EditorTestUtil.h"
#include "voxbench/ExpressionLevels.h"

namespace {
using namespace voxtest;

// Status keeps a copy of the last record passed to UpdateStatus, so a test can compare the status
// the editor reports with what GetVisualInfo returns.
struct Status : TestEditor {
    YKVISUALINFO last{};
    void UpdateStatus(YKVISUALINFO* v, int, int) override { last = *v; }
};

TEST(VoxBenchExpression, LevelConversionsAndTheRangeMapping) {
    struct Case {
        int percent, level;
    } toLevel[] = {{100, 255}, {50, 128}, {0, 0}, {1, 3}, {99, 252}};
    for (const Case& c : toLevel) EXPECT_EQ(c.level, voxbench::PercentToLevel(c.percent)) << c.percent;
    struct Back {
        int level, percent;
    } toPercent[] = {{255, 100}, {128, 50}, {0, 0}, {1, 0}, {2, 1}};
    for (const Back& c : toPercent) EXPECT_EQ(c.percent, voxbench::LevelToPercent(c.level)) << c.level;
    // FloatRangeValue needs no window, so a plain editor is used without ApplyWindow.
    CWaveEditor editor;
    struct Range {
        float p, expected;
    } ranges[] = {{0, 0.5f}, {50, 1.0f}, {100, 2.0f}, {75, 1.5f}, {25, 0.75f}};
    // The pairs fit two linear halves: 0 to 50 runs from the minimum 0.5 to the middle 1.0, and 50
    // to 100 runs on to 2.0, so 25 gives 0.5 + 0.5 × 0.5 = 0.75 and 75 gives 1.0 + 1.0 × 0.5 =
    // 1.5.
    for (const Range& r : ranges) EXPECT_FLOAT_EQ(r.expected, editor.FloatRangeValue(r.p, 0.5f, 1.0f, 2.0f)) << r.p;
}

// The selection 0 to 300 covers the keys at 0, 100 and 200, with indices 3, 3 and 5 at level 200
// each. The record still reports index 3, but expressionFlag is 0 because the indices differ. The
// shared level gives levelFlag 1 and 78 %, since 200 / 255 is 78.4 %. The status notification
// shows -1 for the mixed index.
TEST(VoxBenchExpression, MixedIndicesClearTheFlagAndShowMinusOne) {
    Status editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(8000), 8000);
    // The key at 900 falls outside the selection, so only the first three keys decide whether the
    // values are mixed.
    editor.SetKeys({Key(0, 3, 200), Key(100, 3, 200), Key(200, 5, 200), Key(900)});
    editor.SetSelection(0, 300);
    YKEDITINFO info{};
    editor.GetVisualInfo(&info);
    EXPECT_EQ(3, info.expression);
    EXPECT_EQ(0, info.expressionFlag);
    EXPECT_EQ(1, info.levelFlag);
    EXPECT_EQ(78, info.level);
    EXPECT_EQ(-1, editor.last.expression);
    EXPECT_EQ(78, editor.last.level);
    EXPECT_EQ(24u, editor.last.size);
}

// Each case runs on a fresh editor with keys at 0, 100 (index 2, level 200) and 500 (index 2,
// level 200). After 500 ms no key is covered, so the offer is 0 and 50 %. Otherwise the key at 100
// is offered as 2 and 78 %. The host's answer is clamped when applied: index 25 becomes 20, 130 %
// becomes level 255, and negative values become 0.
TEST(VoxBenchExpression, TheEditRequest) {
    struct Case {
        const char* what;
        double start, end;
        int answer;
        int hostIndex, hostLevel;
        int offeredIndex, offeredLevel;
        int appliedIndex, appliedLevel;  // -1: nothing applied
    } cases[] = {
        {"after the last key", 600, 800, 0, 0, 0, 0, 50, -1, -1},
        {"declined", 100, 300, 0, 7, 40, 2, 78, -1, -1},
        {"index 25 and 130 %", 100, 300, 1, 25, 130, 2, 78, 20, 255},
        {"negatives", 100, 300, 1, -4, -20, 2, 78, 0, 0},
        {"level 50 %", 100, 300, 1, 1, 50, 2, 78, 1, 128},
    };
    for (const Case& c : cases) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        editor.SetWave(Ramp(8000), 8000);
        editor.SetKeys({Key(0), Key(100, 2, 200), Key(500, 2, 200)});
        editor.SetSelection(c.start, c.end);
        editor.editAnswer = c.answer;
        // The fake host overwrites the offered record with its own values and sets both flags, so
        // the editor treats both fields as meant to be applied.
        editor.fillEdit = [&](YKEDITINFO* info) {
            info->expression = c.hostIndex, info->level = c.hostLevel;
            info->expressionFlag = info->levelFlag = 1;
        };
        // RequestEdit returns 1 only when something was written. A declined request and a
        // selection after the last key both return 0.
        EXPECT_EQ(c.appliedIndex >= 0 ? 1 : 0, editor.RequestEdit()) << c.what;
        EXPECT_EQ(48u, editor.offered.size) << c.what;
        EXPECT_EQ(c.offeredIndex, editor.offered.expression) << c.what;
        EXPECT_EQ(c.offeredLevel, editor.offered.level) << c.what;
        if (c.appliedIndex < 0) {
            // When nothing is applied, no undo snapshot is taken and the key table keeps its three
            // keys.
            EXPECT_EQ(0, editor.CouldUndo()) << c.what << ": no snapshot";
            EXPECT_EQ(3, editor.GetKeyCount()) << c.what;
            continue;
        }
        // The host's values land on the key at the selection start, here the key at 100 ms, which
        // FindKeyAtTime locates.
        const int i = editor.FindKeyAtTime(int(c.start));
        EXPECT_EQ(c.appliedIndex, editor.Keys()[size_t(i)].expressionIndex) << c.what;
        EXPECT_EQ(c.appliedLevel, editor.Keys()[size_t(i)].expressionLevel) << c.what;
        EXPECT_EQ(1, editor.CouldUndo()) << c.what;
    }
}

// Expression 2 runs from 500 ms to the boundary key at 3000 ms. Setting expression 5 at 100 % on
// 1000 to 2000 ms must give 5 at level 255 from 1000 ms up to but not including 2000 ms. Boundary
// flags go on 1000 and 2000 only. At 2000 ms the outer expression 2 at level 128 comes back, and
// the selection itself is left unchanged.
TEST(VoxBenchExpression, ARangeInsideAnotherGetsBoundariesBackToIt) {
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(32000), 8000);  // 4 s
    // Expression 2 from 500 to 3000 ms over mouth keys every 250 ms.
    std::vector<VisualKey> keys{Key(0, 0, 128, 1), Key(500, 2, 128, 1)};
    // The mouth keys land at 750, 1000 and every 250 ms up to 2750, so keys already exist at both
    // ends of the later selection.
    for (int t = 750; t < 3000; t += 250) keys.push_back(Key(t, 2, 128, 0, 1));
    keys.push_back(Key(3000, 0, 128, 1));
    editor.SetKeys(keys);
    editor.SetSelection(1000, 2000);
    YKEDITINFO info{};
    info.expression = 5, info.level = 100, info.expressionFlag = info.levelFlag = 1;
    editor.EditExpression(&info, 0);
    for (const VisualKey& k : editor.Keys()) {
        SCOPED_TRACE(k.time);
        if (k.time < 1000 && k.time >= 500) {
            EXPECT_EQ(2, k.expressionIndex);
        }
        if (k.time == 1000) {
            EXPECT_EQ(1, k.tensionFlag);
        }
        if (k.time >= 1000 && k.time < 2000) {
            EXPECT_EQ(5, k.expressionIndex);
            EXPECT_EQ(255, k.expressionLevel);
        }
        if (k.time > 1000 && k.time < 2000) {
            EXPECT_EQ(0, k.tensionFlag);
        }
        if (k.time == 2000) {
            EXPECT_EQ(1, k.tensionFlag);
            EXPECT_EQ(2, k.expressionIndex) << "expression 2 again";
            EXPECT_EQ(128, k.expressionLevel);
        }
        if (k.time > 2000 && k.time < 3000) {
            EXPECT_EQ(2, k.expressionIndex);
        }
    }
    EXPECT_DOUBLE_EQ(1000, editor.SelectionStart());
    EXPECT_DOUBLE_EQ(2000, editor.SelectionEnd());
    EXPECT_EQ(1, editor.IsChanged());
}

// A selection that ends exactly on a key and holds none: the start key goes in with its
// boundary, the key at the end stays the one end key and gives back what was in force
// there, and the edit counts.
TEST(VoxBenchExpression, ASelectionEndingOnAKeyThatHoldsNone) {
    // The keys are boundaries at 0, 1000 and 2000 (index 0, level 128) and a mouth key at 500
    // (index 2, level 200). No selection contains a key strictly inside it. Where the end falls on
    // the mouth key at 500, that key keeps 2 and 200 but gains the boundary flag.
    struct Case {
        const char* what;
        int start, end;
        int endIndex, endLevel;
    } cases[] = {
        {"ends on a boundary key", 700, 1000, 0, 128},
        {"ends on a mouth key of a range", 200, 500, 2, 200},
        {"starts on a key, ends on the next", 500, 1000, 0, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        editor.SetWave(Ramp(16000), 8000);  // 2 s
        editor.SetKeys({Key(0, 0, 128, 1), Key(500, 2, 200, 0, 1), Key(1000, 0, 128, 1), Key(2000, 0, 128, 1)});
        editor.SetSelection(c.start, c.end);
        YKEDITINFO info{};
        info.expression = 9, info.level = 100, info.expressionFlag = info.levelFlag = 1;
        editor.EditExpression(&info, 0);
        EXPECT_EQ(1, editor.IsChanged());
        EXPECT_EQ(1, editor.CouldUndo());
        const std::vector<VisualKey> keys = editor.Keys();
        // The at helper counts keys at an exact time. Asserting exactly one at each end shows the
        // edit added no duplicate key where a key already stood.
        auto at = [&](int t) {
            return std::count_if(keys.begin(), keys.end(), [&](const VisualKey& k) { return k.time == t; });
        };
        ASSERT_EQ(1, at(c.start));
        ASSERT_EQ(1, at(c.end));
        for (const VisualKey& k : keys) {
            if (k.time == c.start) {
                EXPECT_EQ(9, k.expressionIndex);
                EXPECT_EQ(255, k.expressionLevel);
                EXPECT_EQ(1, k.tensionFlag);
            }
            if (k.time == c.end) {
                EXPECT_EQ(c.endIndex, k.expressionIndex);
                EXPECT_EQ(c.endLevel, k.expressionLevel);
                EXPECT_EQ(1, k.tensionFlag);
            }
        }
    }
}

// Keys stand every 250 ms from 0 to 4000, with only the key at 0 marked as a boundary. The two
// edits overlap at 1000 to 1500 ms and use the same expression 4 at 60 %. Afterwards no key
// strictly between 1000 and 2500 carries a boundary flag, so the first edit's end at 1500 has been
// merged away.
TEST(VoxBenchExpression, TheSameExpressionTwiceLeavesNoInnerBoundary) {
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(32000), 8000);
    std::vector<VisualKey> keys;
    for (int t = 0; t <= 4000; t += 250) keys.push_back(Key(t, 0, 128, t == 0, 1));
    editor.SetKeys(keys);
    YKEDITINFO info{};
    info.expression = 4, info.level = 60, info.expressionFlag = info.levelFlag = 1;
    editor.SetSelection(500, 1500);
    editor.EditExpression(&info, 0);
    editor.SetSelection(1000, 2500);
    editor.EditExpression(&info, 0);
    for (const VisualKey& k : editor.Keys())
        if (k.time > 1000 && k.time < 2500) {
            EXPECT_EQ(0, k.tensionFlag) << k.time;
        }
    for (const VisualKey& k : editor.Keys())
        if (k.time >= 500 && k.time < 2500) {
            EXPECT_EQ(4, k.expressionIndex) << k.time;
        }
}

// A run is cut where either the index or the level changes. The key at 40 shares index 1 with the
// keys before it but has level 100, so it starts its own run, giving flags 1,0,1,0,1,1. An editor
// without keys returns 0.
TEST(VoxBenchExpression, BlockVisualMarksTheFirstKeyOfEveryRun) {
    TestEditor editor;
    editor.SetWave(Ramp(8000), 8000);
    editor.SetKeys({Key(0), Key(10), Key(20, 1), Key(30, 1), Key(40, 1, 100), Key(50)});
    EXPECT_EQ(1, editor.BlockVisual());
    std::vector<int> flags;
    for (const VisualKey& k : editor.Keys()) flags.push_back(k.tensionFlag);
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 1}), flags);
    TestEditor empty;
    EXPECT_EQ(0, empty.BlockVisual());
}

}  // namespace
