// The head's placement under scripted drags and keys, mode by mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frameplayer/HeadEditor.h"
#include "platform/win/WinKeys.h"

namespace frameplayer {
namespace {

namespace win = platform::win;

// One scripted drag: `start` is set before the press, and `expected` is read after the release.
struct DragCase {
    const char* what;
    int mode;
    int x0, y0, x1, y1;
    FRAMEEDITINFO start;
    FRAMEEDITINFO expected;
};

TEST(HeadEditor, DragsInEachModeGiveTheirValues) {
    // Move adds the drag vector to the old place. Rotate adds one degree per pixel of horizontal
    // drag, e.g. x 100→145 gives 45. Zoom multiplies the scale by 2 per 100 px upward, e.g. y
    // 200→100 gives 2 and 100→200 gives 0.5, and is held in [0.2, 5].
    const DragCase cases[] = {
        {"move follows both axes", kEditMove, 10, 10, 40, -5, {}, {30, -15, 0, 1}},
        {"move adds to the old place", kEditMove, 0, 0, -7, 3, {5, 5, 10, 2}, {-2, 8, 10, 2}},
        {"rotate takes the horizontal drag", kEditRotate, 100, 100, 145, 160, {}, {0, 0, 45, 1}},
        {"rotate backwards", kEditRotate, 100, 100, 70, 100, {0, 0, 10, 1}, {0, 0, -20, 1}},
        {"rotate ignores a vertical drag", kEditRotate, 50, 50, 50, 200, {}, {0, 0, 0, 1}},
        {"zoom up doubles per 100 px", kEditZoom, 0, 200, 30, 100, {}, {0, 0, 0, 2}},
        {"zoom down halves", kEditZoom, 0, 100, 0, 200, {}, {0, 0, 0, 0.5f}},
        {"zoom stops at 5", kEditZoom, 0, 1000, 0, 0, {}, {0, 0, 0, 5}},
        {"zoom stops at 0.2", kEditZoom, 0, 0, 0, 1000, {}, {0, 0, 0, 0.2f}},
        {"home mode does nothing", kEditHome, 0, 0, 80, 80, {3, 4, 5, 1.5f}, {3, 4, 5, 1.5f}},
        {"an unknown mode does nothing", 7, 0, 0, 80, 80, {}, {0, 0, 0, 1}},
    };
    // Each case gets a fresh editor. The extra Move to the midpoint checks that the result depends
    // only on the press and end points, not on how many moves came between.
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHeadEditor editor;
        editor.SetValues(c.start);
        editor.Press(c.mode, c.x0, c.y0);
        editor.Move((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2);
        editor.Move(c.x1, c.y1);
        editor.Release(c.x1, c.y1);
        const FRAMEEDITINFO v = editor.Values();
        EXPECT_NEAR(v.translateX, c.expected.translateX, 1e-4);
        EXPECT_NEAR(v.translateY, c.expected.translateY, 1e-4);
        EXPECT_NEAR(v.rotate, c.expected.rotate, 1e-4);
        EXPECT_NEAR(v.scale, c.expected.scale, 1e-4);
        // The release must end the drag in every mode, including the no-op ones.
        EXPECT_FALSE(editor.Dragging());
    }
}

// A Move or Release with no press before it must leave the values at home.
TEST(HeadEditor, MovesWithoutAPressOrAfterTheReleaseChangeNothing) {
    CHeadEditor editor;
    editor.Move(50, 50);
    editor.Release(60, 60);
    EXPECT_FLOAT_EQ(editor.Values().translateX, 0);
    editor.Press(kEditMove, 0, 0);
    // The release point counts by itself: a press at 0,0 and a release at 10,0 give translateX 10
    // with no Move in between.
    editor.Release(10, 0);
    // Once released, later moves are ignored, so 90,90 changes nothing.
    editor.Move(90, 90);
    EXPECT_FLOAT_EQ(editor.Values().translateX, 10);
    EXPECT_FLOAT_EQ(editor.Values().translateY, 0);
}

// Key returns whether a value changed. Move steps 1 px per arrow, with y growing downward. Rotate
// steps 1 degree on left and right only. Zoom multiplies or divides by 1.05 on up and down only.
// Home mode and non-arrow keys do nothing.
TEST(HeadEditor, ArrowKeysStepTheModesValue) {
    struct KeyCase {
        int mode;
        win::UINT key;
        FRAMEEDITINFO expected;
        bool changed;
    } const cases[] = {
        {kEditMove, win::VK_LEFT, {-1, 0, 0, 1}, true},
        {kEditMove, win::VK_DOWN, {0, 1, 0, 1}, true},
        {kEditRotate, win::VK_RIGHT, {0, 0, 1, 1}, true},
        {kEditRotate, win::VK_UP, {0, 0, 0, 1}, false},
        {kEditZoom, win::VK_UP, {0, 0, 0, 1.05f}, true},
        {kEditZoom, win::VK_DOWN, {0, 0, 0, 1 / 1.05f}, true},
        {kEditZoom, win::VK_LEFT, {0, 0, 0, 1}, false},
        {kEditHome, win::VK_LEFT, {0, 0, 0, 1}, false},
        {kEditMove, win::VK_SPACE, {0, 0, 0, 1}, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        CHeadEditor editor;
        EXPECT_EQ(editor.Key(c.mode, int(c.key)), c.changed);
        EXPECT_NEAR(editor.Values().translateX, c.expected.translateX, 1e-5);
        EXPECT_NEAR(editor.Values().translateY, c.expected.translateY, 1e-5);
        EXPECT_NEAR(editor.Values().rotate, c.expected.rotate, 1e-5);
        EXPECT_NEAR(editor.Values().scale, c.expected.scale, 1e-5);
    }
    CHeadEditor big;
    big.SetValues({0, 0, 0, 5});
    // Here the scale is already at the upper bound of 5, so zooming up changes nothing and Key
    // returns false.
    EXPECT_FALSE(big.Key(kEditZoom, int(win::VK_UP)));  // already at the largest size
}

// SetValues holds the scale in [0.2, 5]: 10 becomes 5 and 0 becomes 0.2.
TEST(HeadEditor, SetValuesKeepsTheScaleInRangeAndRefusesNonNumbers) {
    CHeadEditor editor;
    editor.SetValues({1, 2, 30, 10});
    EXPECT_FLOAT_EQ(editor.Values().scale, 5);
    editor.SetValues({1, 2, 30, 0});
    EXPECT_FLOAT_EQ(editor.Values().scale, 0.2f);
    // The translation was 1 before this call; a NaN must end as 0 rather than keeping 1.
    editor.SetValues({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1});
    EXPECT_FLOAT_EQ(editor.Values().translateX, 0);
    editor.SetValues({4, 4, 4, 2});
    // Reset brings every value back to home: 0, 0, 0 and scale 1.
    editor.Reset();
    EXPECT_FLOAT_EQ(editor.Values().translateX, 0);
    EXPECT_FLOAT_EQ(editor.Values().rotate, 0);
    EXPECT_FLOAT_EQ(editor.Values().scale, 1);
}

}  // namespace
}  // namespace frameplayer
