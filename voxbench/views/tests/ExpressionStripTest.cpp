// The key track's palette and the loading of its expression pictures from 8-bit bitmaps
// made here: transparency, colours in order of first use, the 64-colour limit, refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/Bmp.h"
#include "voxbench/views/ExpressionStrip.h"
#include "voxbench/views/KeyTrackPalette.h"

namespace voxbench::views {
namespace {

// A palette entry as 0xRRGGBB.
uint32_t Rgb(const ViewPalette& p, int i) {
    // Swaps the low and high bytes of the stored entry, so a colour held with red in the low byte
    // reads as 0xRRGGBB.
    const uint32_t c = p.get(i);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Checks a sample of the built palette: fixed entries below 24 and entries in the ranges from 64,
// 128 and 192.
TEST(KeyTrackPalette, OwnColoursAndTheirLayers) {
    const ViewPalette p = BuildKeyTrackPalette();
    struct Case {
        int index;
        uint32_t rgb;
    } cases[] = {
        {0, 0x000000},   {1, 0x550000},   {3, 0xFF0000},   {5, 0x552A00},   {7, 0xFF8000},  {8, 0x6D6E71},
        {9, 0x999998},   {13, 0xD4D0C8},  {15, 0xF6F6F4},  {16, 0x53A0EA},  {20, 0x2D373A}, {23, 0xB4DEEB},
        {17, 0x000000},  {64, 0x7F7F00},  {67, 0xFF7F00},  {72, 0xB6B638},  {128, 0x7A796A}, {192, 0xB9B86A},
        {131, 0xF9796A}, {255, 0xB9B86A},
    };
    for (const Case& c : cases) EXPECT_EQ(Rgb(p, c.index), c.rgb) << "entry " << c.index;
}

// A bitmap of width x height whose pixels are `indices` into `colours`.
std::vector<uint8_t> Indexed(int width, int height, const std::vector<uint8_t>& indices,
                             const std::vector<uint32_t>& colours) {
    return platform::win::EncodeIndexedBmp(width, height, indices, colours);
}

TEST(ExpressionStrip, TransparentWhiteAndColoursInOrderOfFirstUse) {
    // Two 2 x 2 pictures; the bottom row is stored (and so used) first.
    const std::vector<uint32_t> colours = {0xFFFFFF, 0x112233, 0x445566, 0x778899, 0xFFFFFF};
    // Indices 0 and 4 are both white, and both read back as 0, so transparency follows the colour,
    // not the index; the 4 x 2 bitmap holds two pictures of side 2 side by side.
    const std::vector<uint8_t> top = {3, 0, 4, 1,  //
                                      2, 1, 0, 2};
    ViewPalette palette = BuildKeyTrackPalette();
    ExpressionStrip strip;
    std::string why;
    ASSERT_TRUE(ReadExpressionStrip(Indexed(4, 2, top, colours), 0xFFFFFF, strip, palette, &why)) << why;
    EXPECT_EQ(strip.count(), 2);
    EXPECT_EQ(strip.side(), 2);
    EXPECT_EQ(strip.colours, 3);
    // New colours take entries from 32 on as first met: the bottom row gives 0x445566, then
    // 0x112233; the top row then adds 0x778899.
    EXPECT_EQ(Rgb(palette, 32), 0x445566u);
    EXPECT_EQ(Rgb(palette, 33), 0x112233u);
    EXPECT_EQ(Rgb(palette, 34), 0x778899u);
    // Picture 0 covers columns 0-1 and picture 1 columns 2-3; white becomes entry 0.
    const uint8_t want[2][2][2] = {{{34, 0}, {32, 33}}, {{0, 33}, {0, 32}}};  // [picture][y][x]
    for (int n = 0; n < 2; ++n)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(strip.at(n, x, y), want[n][y][x]) << n << " " << x << "," << y;
    // Reads past the picture count or past the side give 0.
    EXPECT_EQ(strip.at(2, 0, 0), 0);
    EXPECT_EQ(strip.at(0, 2, 0), 0);
}

TEST(ExpressionStrip, RefusesTooManyColoursAndOtherDepths) {
    // One row: white, then n colours.
    auto row = [](int n) {
        std::vector<uint32_t> colours = {0xFFFFFF};
        std::vector<uint8_t> indices = {0};
        // Colour i is i x 0x010203 at index i, so row(n) is n + 1 pixels wide and one high.
        for (int i = 1; i <= n; ++i) colours.push_back(uint32_t(i) * 0x010203), indices.push_back(uint8_t(i));
        return Indexed(n + 1, 1, indices, colours);
    };
    // A 4 x 4 true-colour surface; encoded at 24 bits it must be refused.
    platform::win::Surface rgb(4, 4, 0xFF336699);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"64 colours", row(64), true},
        {"65 colours", row(65), false},
        {"24 bits", platform::win::EncodeBmp(rgb, 24), false},
        {"truncated", [&] { auto b = row(3); b.resize(b.size() - 3); return b; }(), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        ViewPalette palette = BuildKeyTrackPalette();
        const ViewPalette before = palette;
        ExpressionStrip strip;
        // A 7 x 7 strip before the read shows whether a refusal leaves the strip as it was.
        strip.pixels.reset(7, 7);
        std::string why;
        EXPECT_EQ(ReadExpressionStrip(c.bytes, 0xFFFFFF, strip, palette, &why), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(strip.colours, 64) << c.what;
            // The 64th colour lands at entry 32 + 63 = 95.
            EXPECT_EQ(Rgb(palette, 95), 64u * 0x010203u) << c.what;
        } else {
            EXPECT_FALSE(why.empty()) << c.what;
            EXPECT_EQ(strip.pixels.width(), 7) << c.what;
            // A refused read must leave every one of the 256 palette entries unchanged.
            for (int i = 0; i < 256; ++i) EXPECT_EQ(palette.get(i), before.get(i)) << c.what << " entry " << i;
        }
    }
}

TEST(KeyTrackPalette, LayersDerivedAgainAfterPicturesKeepThePictureColours) {
    ViewPalette p = BuildKeyTrackPalette();
    // Each of entries 32 to 71 gets blue equal to its own index.
    for (int i = 32; i < 72; ++i) p.set(i, platform::win::RGB(20, 10, i));  // 40 picture colours
    DeriveLayerEntries(p, 40);
    EXPECT_EQ(Rgb(p, 71), 0x140A47u);  // a picture colour keeps its entry
    EXPECT_EQ(Rgb(p, 72), 0xB6B638u);  // 8 tinted, as before
    EXPECT_EQ(Rgb(p, 96), 0x898410u);  // picture colour 32 tinted
    // Entry 160 is the halfway mix of entry 32's colour (20, 10, 32) with 244, 242, 213, each
    // channel halved by integer division.
    EXPECT_EQ(Rgb(p, 160), uint32_t((20 + 244) / 2) << 16 | uint32_t((10 + 242) / 2) << 8 | uint32_t((32 + 213) / 2));
}

}  // namespace
}  // namespace voxbench::views
