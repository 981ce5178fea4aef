// The head put into a frame: where it lands for each placement, and the mask's say.
#include <gtest/gtest.h>

#include "frameplayer/FrameComposer.h"

namespace frameplayer {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

PixelPlane Plane(int w, int h, uint32_t colour) {
    PixelPlane p;
    p.width = w, p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), colour);
    return p;
}

// The columns of row y drawn as letters: R frame, G head, B head's marked corner, ? other.
std::string Row(const PixelPlane& p, int y) {
    std::string s;
    for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
        s += c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlue ? 'B' : '?';
    }
    return s;
}

TEST(FrameComposer, PlacementsPutTheHeadWhereTheyShould) {
    // A 4 x 4 head (its top-left pixel blue) in an 8 x 8 frame.
    PixelPlane head = Plane(4, 4, kGreen);
    head.pixels[0] = kBlue;
    const PixelPlane frame = Plane(8, 8, kRed);
    struct Case {
        const char* what;
        FRAMEEDITINFO edit;
        int row;
        const char* expected;
    } const cases[] = {
        {"home: the centre", {0, 0, 0, 1}, 2, "RRBGGGRR"},
        {"home: below the head", {0, 0, 0, 1}, 6, "RRRRRRRR"},
        {"moved right by 2", {2, 0, 0, 1}, 2, "RRRRBGGG"},
        {"moved down by 3", {0, 3, 0, 1}, 5, "RRBGGGRR"},
        {"moved off the frame", {20, 0, 0, 1}, 3, "RRRRRRRR"},
        {"doubled fills the frame", {0, 0, 0, 2}, 4, "GGGGGGGG"},
        {"turned a quarter clockwise: the corner goes top right", {0, 0, 90, 1}, 2, "RRGGGBRR"},
        {"turned half round: the corner goes bottom right", {0, 0, 180, 1}, 5, "RRGGGBRR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelPlane out;
        ASSERT_TRUE(ComposeHead(frame, {}, head, c.edit, out));
        EXPECT_EQ(Row(out, c.row), c.expected);
    }
}

TEST(FrameComposer, TheHeadShowsOnlyWhereTheMaskIsLight) {
    const PixelPlane frame = Plane(8, 8, kRed), head = Plane(8, 8, kGreen);
    // Light on the left half, dark on the right, half-light in column 3.
    PixelPlane maskPicture = Plane(8, 8, 0xFF000000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x) maskPicture.pixels[size_t(y) * 8 + size_t(x)] = 0xFFFFFFFFu;
    for (int y = 0; y < 8; ++y) maskPicture.pixels[size_t(y) * 8 + 3] = 0xFF808080u;
    const std::vector<uint8_t> mask = MaskLevels(maskPicture, 8, 8);
    PixelPlane out;
    ASSERT_TRUE(ComposeHead(frame, mask, head, {}, out));
    EXPECT_EQ(Row(out, 4), "GGG?RRRR");
    const uint32_t half = out.pixels[4 * 8 + 3];
    EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 4);  // half frame red
    EXPECT_NEAR(int((half >> 8) & 0xFF), 127, 4);   // half head green
}

TEST(FrameComposer, AMaskOfAnotherSizeIsScaledToTheFrame) {
    PixelPlane small = Plane(2, 2, 0xFF000000u);
    small.pixels[0] = 0xFFFFFFFFu;  // top-left quarter light
    const std::vector<uint8_t> levels = MaskLevels(small, 8, 8);
    ASSERT_EQ(levels.size(), 64u);
    EXPECT_EQ(levels[0], 255);
    EXPECT_EQ(levels[3 * 8 + 3], 255);
    EXPECT_EQ(levels[3 * 8 + 4], 0);
    EXPECT_EQ(levels[4 * 8 + 0], 0);
    EXPECT_TRUE(MaskLevels(PixelPlane{}, 8, 8).empty());
}

TEST(FrameComposer, RefusesSizesThatDoNotFit) {
    const PixelPlane frame = Plane(8, 8, kRed), head = Plane(4, 4, kGreen);
    PixelPlane out;
    const std::vector<uint8_t> shortMask(10, 255);
    EXPECT_FALSE(ComposeHead(frame, shortMask, head, {}, out));
    EXPECT_FALSE(ComposeHead(PixelPlane{}, {}, head, {}, out));
    PixelPlane broken = Plane(4, 4, kGreen);
    broken.pixels.resize(3);
    ASSERT_TRUE(ComposeHead(frame, {}, broken, {}, out));  // no head: the frame alone
    EXPECT_EQ(Row(out, 3), "RRRRRRRR");
    ASSERT_TRUE(ComposeHead(frame, {}, head, {0, 0, 0, 0}, out));  // a zero scale hides the head
    EXPECT_EQ(Row(out, 3), "RRRRRRRR");
}

}  // namespace
}  // namespace frameplayer
