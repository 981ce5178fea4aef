// The key table: lookup by time, insertion refused at an existing time, deletion, and the
// clean-ups that keep times non-negative, strictly increasing and spanning the wave.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"

namespace {
using namespace voxtest;

// Times lists the key times in table order, so a whole table can be compared in one EXPECT.
std::vector<int> Times(const TestEditor& e) {
    std::vector<int> t;
    for (const VisualKey& k : e.Keys()) t.push_back(k.time);
    return t;
}

// FindKeyAtTime returns the first key at or after t. For example, -5 gives key 0, 1 gives the key
// at 100, and 102 gives the key at 400. Past the last key at 990, or on an empty table, it returns
// -1.
TEST(VoxBenchKeyTable, FindKeyAtTime) {
    TestEditor editor;
    editor.SetWave(Ramp(8000), 8000);  // 1000 ms
    editor.SetKeys({Key(0), Key(100), Key(100 + 1), Key(400), Key(990)});
    struct Case {
        int t, index;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {100, 1}, {101, 2}, {102, 3}, {400, 3}, {989, 4}, {990, 4}, {991, -1}, {5000, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.index, editor.FindKeyAtTime(c.t)) << c.t;
    TestEditor empty;
    EXPECT_EQ(-1, empty.FindKeyAtTime(0));
}

// InsertKey refuses a time that already has a key and returns -1. Otherwise it returns the sorted
// position, here 2 for 250 and 4 for 700. The new key is all zeros, time included, which is why
// the appended key still reads 0 after key 2 is deleted. RemoveDisorderedKeys then drops -3, the
// second 50 and the 20 that falls below 50.
TEST(VoxBenchKeyTable, InsertDeleteAndCleanUp) {
    TestEditor editor;
    editor.SetWave(Ramp(8000), 8000);
    editor.SetKeys({Key(0), Key(100), Key(400)});
    EXPECT_EQ(-1, editor.InsertKey(100)) << "a key is there already";
    const int i = editor.InsertKey(250);
    ASSERT_EQ(2, i);
    EXPECT_EQ(4, editor.GetKeyCount());
    EXPECT_EQ(0, editor.Keys()[2].time) << "a new key is zeroed for the caller to fill";
    EXPECT_EQ(0, editor.Keys()[2].mouthWidth);
    EXPECT_EQ(4, editor.InsertKey(700)) << "appended after the last";
    editor.DeleteKey(2);
    editor.DeleteKey(17);  // out of range: nothing
    EXPECT_EQ((std::vector<int>{0, 100, 400, 0}), Times(editor));
    editor.SetKeys({Key(-3), Key(0), Key(50), Key(50), Key(20), Key(60)});
    editor.RemoveDisorderedKeys();
    EXPECT_EQ((std::vector<int>{0, 50, 60}), Times(editor));
}

// 8004 samples at 8000 Hz is 1000.5 ms, and the end key goes at 1000. Both added end keys carry
// the boundary flag, no mouth, index 0 and level 128. A second call finds both ends present.
TEST(VoxBenchKeyTable, EndKeysAreBoundariesAtZeroAndTheEnd) {
    TestEditor editor;
    editor.SetWave(Ramp(8004), 8000);  // 1000.5 ms: the end key at 1000
    editor.SetKeys({Key(40, 3, 77, 0, 1)});
    editor.EnsureEndKeys();
    ASSERT_EQ((std::vector<int>{0, 40, 1000}), Times(editor));
    for (int i : {0, 2}) {
        const VisualKey k = editor.Keys()[size_t(i)];
        EXPECT_EQ(1, k.tensionFlag);
        EXPECT_EQ(0, k.mouthPresent);
        EXPECT_EQ(0, k.expressionIndex);
        EXPECT_EQ(128, k.expressionLevel);
    }
    editor.EnsureEndKeys();
    EXPECT_EQ(3, editor.GetKeyCount()) << "nothing more to add";
}

}  // namespace
