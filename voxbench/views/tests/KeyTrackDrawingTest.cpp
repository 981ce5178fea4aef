// The key track's picture, index by index, against committed goldens (8-bit bitmaps with
// the track's palette, so they can be looked at): grouping at two zooms, the ruler's
// intervals, level bars with arrows and bands, closed-mouth rows and key marks; and what
// must never be drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/io/FileIO.h"
#include "platform/win/Bmp.h"
#include "voxbench/EditorBitmaps.h"
#include "voxbench/views/KeyTrackDrawing.h"
#include "voxbench/views/tests/KeyTrackTestSupport.h"

namespace voxbench::views {
namespace {

using testing::KeySpec;
using testing::MakeKeys;
using testing::MakeTrack;

void LoadPictures(KeyTrackRecord& r) {
    std::string why;
    ASSERT_TRUE(ReadExpressionStrip(BuiltinBitmap(104), 0xFFFFFF, r.pictures, r.palette, &why)) << why;
    DeriveLayerEntries(r.palette, r.pictures.colours);
}

// The picture as an 8-bit bitmap file with the track's palette.
std::vector<uint8_t> Encode(const KeyTrackRecord& r, const ViewPicture& picture) {
    std::vector<uint8_t> top(size_t(r.width) * size_t(r.height));
    for (int y = 0; y < r.height; ++y)
        std::copy_n(picture.rowFromTop(y), r.width, top.begin() + ptrdiff_t(y) * r.width);
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = r.palette.get(i);
        colours.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
    return platform::win::EncodeIndexedBmp(r.width, r.height, top, colours);
}

// Compares with golden/NAME.bmp; QV_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const KeyTrackRecord& r, const ViewPicture& pixels, const std::string& name) {
    const std::string path = std::string(std::getenv("QV_SOURCE_DIR")) + "/voxbench/views/tests/golden/" + name + ".bmp";
    const auto bytes = Encode(r, pixels);
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        return;
    }
    std::vector<uint8_t> golden;
    ASSERT_TRUE(platform::io::ReadFileBytes(path, golden)) << path;
    ASSERT_EQ(golden.size(), bytes.size()) << name;
    const size_t header = 14 + 40 + 1024;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + header, golden.begin())) << name << ": palette";
    const int stride = (r.width + 3) & ~3;
    int differing = 0;
    for (size_t i = header; i < bytes.size(); ++i)
        if (bytes[i] != golden[i] && differing++ < 5) {
            const int row = int(i - header) / stride;
            ADD_FAILURE() << name << ": pixel " << int(i - header) % stride << "," << r.height - 1 - row << " is "
                          << int(bytes[i]) << ", golden " << int(golden[i]);
        }
    if (differing) {
        const std::string actual = std::string(std::getenv("QV_BUILD_DIR")) + "/" + name + ".actual.bmp";
        platform::io::WriteFileAtomically(actual, bytes);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << actual;
    }
}

struct Drawn {
    std::vector<VisualKey> keys;
    KeyTrackRecord r;
    ViewPicture pixels;
};

// Boundaries at 1000 and 1100 ms (expressions 1 and 4, one level), 2000 ms (expression 12).
std::vector<VisualKey> GroupKeysFixture() {
    return MakeKeys({{0, true, 0, 128}, {1000, true, 1, 200}, {1050, false, 1, 200}, {1100, true, 4, 200},
                     {2000, true, 12, 90}, {2400, false, 12, 90}});
}

TEST(KeyTrackDrawing, GroupingAtTenAndTwentyColumns) {
    struct Case {
        const char* golden;
        double start, span;  // over 200 columns
    } cases[] = {{"grouped_10px", 0, 2000}, {"apart_20px", 700, 1000}};
    for (const Case& c : cases) {
        auto keys = GroupKeysFixture();
        auto r = MakeTrack(keys, 3000, 200, c.start, c.span, 110);
        LoadPictures(r);
        r.selectionStart = r.selectionEnd = 2600;
        ViewPicture pixels;
        ASSERT_TRUE(DrawKeyTrack(r, pixels));
        ExpectGolden(r, pixels, c.golden);
        EXPECT_EQ(r.dirty, 0);
    }
}

TEST(KeyTrackDrawing, RulerIntervalsBySpan) {
    // 160 columns: 800 ms gives round(50) -> 100 ms steps (index 10 at 1000, 14 at 500,
    // 15 else); 16000 ms gives 1000 ms steps, all whole seconds.
    struct Case {
        const char* golden;
        double start, span;
    } cases[] = {{"ruler_100ms", 350, 800}, {"ruler_1000ms", 0, 16000}};
    for (const Case& c : cases) {
        std::vector<VisualKey> keys;
        auto r = MakeTrack(keys, 20000, 160, c.start, c.span, 104);
        LoadPictures(r);
        r.selectionStart = r.selectionEnd = -100;  // out of view
        ViewPicture pixels;
        ASSERT_TRUE(DrawKeyTrack(r, pixels));
        ExpectGolden(r, pixels, c.golden);
    }
    // The 100 ms ruler in numbers: the segment starting at 500 ms (column 30) is 14, at
    // 1000 ms (column 130) 10, at 600 ms 15; each ends in a column of 13.
    std::vector<VisualKey> keys;
    auto r = MakeTrack(keys, 20000, 160, 350, 800, 104);
    LoadPictures(r);
    r.selectionStart = r.selectionEnd = -100;
    ViewPicture pixels;
    ASSERT_TRUE(DrawKeyTrack(r, pixels));
    auto at = [&](int x, int y) { return pixels.at(x, y); };
    EXPECT_EQ(at(31, 40), 14);
    EXPECT_EQ(at(131, 40), 10);
    EXPECT_EQ(at(51, 40), 15);
    EXPECT_EQ(at(49, 40), 13);
}

TEST(KeyTrackDrawing, LevelBarsArrowsAndBands) {
    // A selected single key (triangle, arrows), a key whose stored level is beyond 255 and
    // one whose expression is not in the strip, and a group of two levels (a solid band).
    auto keys = MakeKeys({{0, true, 3, 64},
                          {800, true, 25, 300},
                          {1500, true, 6, 180},
                          {1560, false, 6, 180},
                          {1600, true, 7, 40},
                          {2000, false, 7, 40}});
    auto r = MakeTrack(keys, 2400, 240, 0, 2400, 122);
    LoadPictures(r);
    r.selectionStart = 0;
    r.selectionEnd = 700;
    ViewPicture pixels;
    ASSERT_TRUE(DrawKeyTrack(r, pixels));
    ExpectGolden(r, pixels, "levels");
    EXPECT_EQ(keys[1].expressionLevel, 300) << "stored keys stay as they are";
    // Key 1 (column 80): no picture, and its bar stops below the black line.
    auto at = [&](int x, int y) { return pixels.at(x, y); };
    for (int y = 3; y < 27; ++y) EXPECT_EQ(at(80, y), 13) << y;
    for (int x = 72; x < 88; ++x) EXPECT_EQ(at(x, 60), 0) << x;
    EXPECT_TRUE(at(80, 61) == 22 || at(80, 61) == 23) << int(at(80, 61));
}

TEST(KeyTrackDrawing, ClosedMouthRowsAndKeyMarks) {
    // Keys 30 columns apart (lines of index 2), then 80 (index 7); a closed mouth from 300
    // to 600 ms and from the last key to the end.
    auto keys = MakeKeys({{0, true, 0, 128},
                          {300, false, 0, 128, 1},
                          {600, false, 0, 128},
                          {1400, false, 0, 128},
                          {1700, false, 0, 128, 1}});
    auto r = MakeTrack(keys, 2000, 200, 0, 2000, 104);
    LoadPictures(r);
    r.selectionStart = r.selectionEnd = -100;
    ViewPicture pixels;
    ASSERT_TRUE(DrawKeyTrack(r, pixels));
    ExpectGolden(r, pixels, "mouth_and_marks");
    auto at = [&](int x, int y) { return pixels.at(x, y); };
    EXPECT_EQ(at(45, 40), 8);
    EXPECT_EQ(at(45, 45), 2);
    EXPECT_EQ(at(100, 45), 7);
    EXPECT_EQ(at(100, 40), 10);  // the ruler: 1000 ms steps, all whole seconds
    EXPECT_EQ(at(190, 51), 8);
    EXPECT_EQ(at(60, 42), 2);  // the mark's border at 600 ms
    EXPECT_EQ(at(60, 45), 3);
}

TEST(KeyTrackDrawing, TooSmallOrWithoutPicturesDrawsNothing) {
    auto keys = GroupKeysFixture();
    struct Case {
        int width, height;
        double span;
        bool pictures, drawn;
    } cases[] = {
        {200, 100, 2000, true, false}, {32, 122, 2000, true, false}, {200, 122, -1, true, false},
        {200, 122, 2000, false, false}, {33, 101, 2000, true, true},
    };
    for (const Case& c : cases) {
        auto r = MakeTrack(keys, 3000, c.width, 0, c.span, c.height);
        if (c.pictures) LoadPictures(r);
        ViewPicture pixels(10, 1);
        EXPECT_EQ(DrawKeyTrack(r, pixels), c.drawn) << c.width << "x" << c.height;
        EXPECT_EQ(pixels.empty(), !c.drawn) << c.width << "x" << c.height;
    }
}

TEST(KeyTrackDrawing, PlayCursorMovesAloneInTheDrawnPicture) {
    auto keys = GroupKeysFixture();
    auto r = MakeTrack(keys, 3000, 200, 0, 2000, 110);
    LoadPictures(r);
    r.playTime = 500;
    ViewPicture pixels;
    ASSERT_TRUE(DrawKeyTrack(r, pixels));
    auto at = [&](int x, int y) { return pixels.at(x, y); };
    EXPECT_EQ(at(50, 1), 13 | 64);
    EXPECT_EQ(at(50, 2), 13) << "dashed: two on, two off";
    const ViewPicture before = pixels;
    r.playTime = 700;
    MovePlayCursor(r, pixels);
    EXPECT_EQ(at(50, 1), 13);
    EXPECT_EQ(at(70, 1), 13 | 64);
    EXPECT_EQ(r.lastDrawnPlayTime, 700);

    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 200; ++x)
            if (x != 50 && x != 70) {
                ASSERT_EQ(at(x, y), before.at(x, y)) << x << "," << y;
            }
}

}  // namespace
}  // namespace voxbench::views
