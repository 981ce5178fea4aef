// The wave form and the overview scroll bar drawn into index pictures without windows,
// against committed goldens and the layer rules of the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "voxbench/tests/ViewGolden.h"
#include "voxbench/views/ScrollGeometry.h"
#include "voxbench/views/ScrollPicture.h"
#include "voxbench/views/WavePicture.h"

using namespace voxbench::views;
using viewtest::ExpectGolden;

namespace {

// A 16-bit mono wave: a sine whose amplitude grows along the wave.
std::vector<uint8_t> Sine(int count, double period) {
    // Two little-endian bytes per sample. The amplitude rises from 6000 at sample 0 toward 30000,
    // which stays inside int16.
    std::vector<uint8_t> bytes(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const double a = 30000.0 * (0.2 + 0.8 * i / count);
        const auto v = int16_t(std::lround(a * std::sin(2 * M_PI * i / period)));
        bytes[2 * i] = uint8_t(uint16_t(v) & 0xFF);
        bytes[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return bytes;
}

// The record points into `bytes` without owning them, so the vector must outlive every render.
// Start and length are in samples.
void Wave(WaveFormRecord& r, const std::vector<uint8_t>& bytes, int32_t start, int32_t length) {
    r.samples = bytes.data();
    r.byteSize = uint32_t(bytes.size());
    r.viewStart = start;
    r.viewLength = length;
}

// Rows of column x whose palette index has `bit` set.
int ColumnCount(const ViewPicture& p, int x, uint8_t bit) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y) n += (p.at(x, y) & bit) ? 1 : 0;
    return n;
}

TEST(WavePictureTest, LinesJoinSamplesWhenColumnsOutnumberThem) {
    const auto bytes = Sine(20, 10);
    WaveFormRecord r;
    Wave(r, bytes, 0, 20);
    // 20 samples over 40 columns is two columns per sample, so sample 5 lands on column 10.
    r.anchor = r.cursor = 5;  // a point: the dashed cursor at column 10
    ASSERT_EQ(RenderWaveForm(r, 40, 16), WaveRender::Drawn);
    ExpectGolden(r.picture, "wave_lines");
    EXPECT_EQ(ColumnCount(r.picture, 10, kLayerSelection), 8);  // two on, two off over 16 rows
}

// 400 samples over 40 columns gives each column 10 samples, drawn as their minimum-to-maximum
// span.
TEST(WavePictureTest, MinMaxColumnsWithSelectionBand) {
    const auto bytes = Sine(400, 37);
    WaveFormRecord r;
    Wave(r, bytes, 0, 400);
    r.anchor = 220, r.cursor = 100;  // the band covers columns 10 to 21
    ASSERT_EQ(RenderWaveForm(r, 40, 16), WaveRender::Drawn);
    ExpectGolden(r.picture, "wave_minmax_band");
    // Samples 100 to 220 fill columns 10 through 21 over all 16 rows; every other column has no
    // selection bit.
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(ColumnCount(r.picture, x, kLayerSelection), x >= 10 && x < 22 ? 16 : 0) << x;
}

TEST(WavePictureTest, PlayCursorMovesOverTheCachedPicture) {
    const auto bytes = Sine(400, 37);
    WaveFormRecord r;
    Wave(r, bytes, 0, 400);
    r.anchor = 100, r.cursor = 220;
    r.playing = 1;
    r.playPosition = 150;  // inside the selection
    ASSERT_EQ(RenderWaveForm(r, 40, 16), WaveRender::Drawn);
    ExpectGolden(r.picture, "wave_play_in_selection");
    const ViewPicture before = r.picture;
    r.playPosition = 300;  // only the play cursor moves
    WaveColumns touched;
    // The touched columns are the old play column (150 / 10 = 15) and the new one (300 / 10 = 30).
    ASSERT_EQ(RenderWaveForm(r, 40, 16, &touched), WaveRender::CursorMoved);
    EXPECT_EQ(touched.first, 15);
    EXPECT_EQ(touched.second, 30);
    ExpectGolden(r.picture, "wave_play_moved");
    // Apart from column 30, every pixel must equal the earlier picture with the play bit cleared,
    // so the old cursor at column 15 is erased and nothing else is redrawn.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x == 30) continue;
            ASSERT_EQ(r.picture.at(x, y), uint8_t(before.at(x, y) & ~kLayerPlay)) << x << "," << y;
        }
    EXPECT_EQ(ColumnCount(r.picture, 30, kLayerPlay), 8);
    // Not playing and not dirty: nothing is drawn.
    r.playing = 0;
    EXPECT_EQ(RenderWaveForm(r, 40, 16), WaveRender::Unchanged);
}

TEST(WavePictureTest, SelectionShapes) {
    const auto bytes = Sine(400, 37);
    const struct {
        const char* name;
        int32_t anchor, cursor;
        int bandFrom, bandTo;  // columns with the full-height bit 128; -1: a dashed line
        int dashedAt;
    } cases[] = {
        {"point: dashed line", 100, 100, -1, -1, 10},
        {"narrower than a pixel: one column", 100, 101, 10, 11, -1},
        {"clipped at the right end", 390, 900, 39, 40, -1},
        {"reversed ends", 300, 200, 20, 30, -1},
        {"point outside the view: nothing", 400, 400, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveFormRecord r;
    Wave(r, bytes, 0, 400);
        r.anchor = c.anchor, r.cursor = c.cursor;
        ASSERT_EQ(RenderWaveForm(r, 40, 16), WaveRender::Drawn);
        for (int x = 0; x < 40; ++x) {
            // A -1 band bound matches no column, and a -1 dashed column matches none either.
            const int want = x == c.dashedAt ? 8 : (x >= c.bandFrom && x < c.bandTo ? 16 : 0);
            EXPECT_EQ(ColumnCount(r.picture, x, kLayerSelection), want) << "column " << x;
        }
    }
}

TEST(WavePictureTest, TooSmallOrEmptyViewsShowTheDarkFill) {
    const auto bytes = Sine(400, 37);
    const struct {
        int w, h;
        bool withData;
        WaveRender want;
    } cases[] = {{4, 100, true, WaveRender::DarkFill}, {5, 9, true, WaveRender::Drawn},
                 {100, 8, true, WaveRender::DarkFill}, {100, 100, false, WaveRender::DarkFill}};
    for (const auto& c : cases) {
        WaveFormRecord r;
    Wave(r, bytes, 0, 400);
        // Clears both fields to leave the record with no samples.
        if (!c.withData) r.samples = nullptr, r.byteSize = 0;
        EXPECT_EQ(RenderWaveForm(r, c.w, c.h), c.want) << c.w << "x" << c.h;
    }
}

// The indices combine a base colour with the upper bits 64 and 128. Indices outside the listed
// combinations, such as 2, 193 and 255, stay black.
TEST(WavePictureTest, PaletteGivesEachLayerItsColour) {
    ViewPalette p;
    BuildWavePalette(p, kEditorWaveColour);
    using platform::win::RGB;
    const struct {
        int index;
        platform::win::COLORREF colour;
    } cases[] = {{0, 0},
                 {1, RGB(0x53, 0xA0, 0xEA)},
                 {64, RGB(255, 255, 0)},
                 {65, RGB(255, 192, 0)},
                 {128, RGB(174, 172, 149)},
                 {129, RGB(255, 250, 200)},
                 {192, RGB(128, 0, 0)},
                 {193, 0},
                 {2, 0},
                 {255, 0}};
    for (const auto& c : cases) EXPECT_EQ(p.get(c.index), c.colour) << c.index;
}

TEST(ScrollPictureTest, ThumbIsBuiltFromTiles) {
    WaveScrollRecord r;
    // Over a width of 60, position 1000 of 6000 gives thumbX 10, and a page of 3000 gives a width
    // of 30.
    r.rangeMin = 0, r.rangeMax = 6000, r.position = 1000, r.page = 3000;
    ViewPicture pic(60, 10);
    ThumbFromPosition(r, 60);
    ASSERT_EQ(r.thumbX, 10);
    ASSERT_EQ(r.thumbWidth, 30);
    ASSERT_TRUE(DrawScrollBar(pic, r));
    ExpectGolden(pic, "scroll_thumb");
    // The four corners show their tiles upright.
    const struct {
        int tile, x, y;
    } corners[] = {{0, 10, 0}, {3, 36, 0}, {2, 10, 6}, {5, 36, 6}};
    for (const auto& c : corners)
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(pic.at(c.x + col, c.y + row), kThumbTiles[c.tile][row * 4 + col])
                    << "tile " << c.tile << " row " << row << " col " << col;
    EXPECT_EQ(r.thumbLeft, 10);
    EXPECT_EQ(r.thumbRight, 40);
    EXPECT_EQ(r.leftHandleEnd, 17);      // a thumb of 32 pixels or less: handles a quarter wide
    EXPECT_EQ(r.rightHandleStart, 33);
}

TEST(ScrollPictureTest, PaletteRampsTheBarColour) {
    ViewPalette p;
    // Indices 0 to 8 ramp from black up to the bar colour, with 4 at about half of it; index 9 is
    // a separate colour.
    BuildScrollPalette(p, 0xFFFFFF);
    using platform::win::RGB;
    EXPECT_EQ(p.get(0), RGB(0, 0, 0));
    EXPECT_EQ(p.get(4), RGB(127, 127, 127));
    EXPECT_EQ(p.get(7), RGB(223, 223, 223));
    EXPECT_EQ(p.get(8), RGB(255, 255, 255));
    EXPECT_EQ(p.get(9), RGB(112, 108, 61));
    // An 8-pixel-wide picture with a default record is not drawn.
    ViewPicture narrow(8, 10);
    WaveScrollRecord r;
    EXPECT_FALSE(DrawScrollBar(narrow, r));
}

}  // namespace
