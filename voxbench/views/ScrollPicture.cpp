/*
 * Fills the scroll bar's palette with a ramp of one colour and draws the thumb from tiles into a
 * bottom-up 8-bit picture. It then stores the hit zones for the thumb record as it stands.
 */
#include "voxbench/views/ScrollPicture.h"

#include "voxbench/views/Raster.h"
#include "voxbench/views/ScrollGeometry.h"

namespace voxbench::views {

using namespace platform::win;

const uint8_t kThumbTiles[10][16] = {
    {7, 5, 6, 6, 5, 8, 8, 8, 6, 8, 6, 9, 6, 8, 9, 9}, {6, 8, 9, 9, 6, 8, 9, 9, 6, 8, 9, 9, 6, 8, 9, 9},
    {6, 8, 9, 9, 6, 7, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2}, {6, 6, 5, 3, 8, 8, 4, 2, 9, 3, 3, 2, 9, 5, 3, 2},
    {9, 5, 3, 2, 9, 5, 3, 2, 9, 5, 3, 2, 9, 5, 3, 2}, {9, 5, 3, 2, 5, 4, 3, 2, 3, 3, 3, 2, 2, 2, 2, 3},
    {6, 6, 6, 6, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 5, 5, 5, 5, 3, 3, 3, 3, 2, 2, 2, 2},
    {0, 5, 5, 5, 0, 0, 5, 5, 0, 0, 0, 5, 0, 0, 0, 0}, {5, 5, 5, 0, 5, 5, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
};

void BuildScrollPalette(ViewPalette& palette, COLORREF c) {
    // All 256 entries are set to 0 first, so indices above 9 stay 0.
    for (int i = 0; i < 256; ++i) palette.set(i, 0);
    // COLORREF holds red in its low byte. For example, k = 4 gives half of each channel.
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    for (int k = 0; k <= 8; ++k) palette.set(k, RGB(r * k / 8, g * k / 8, b * k / 8));
    palette.set(9, RGB(112, 108, 61));
}

bool DrawScrollBar(ViewPicture& pic, WaveScrollRecord& rec) {
    const int width = pic.width(), height = pic.height();
    if (width <= 8 || pic.empty()) return false;
    uint8_t* bits = pic.bits();
    const int stride = pic.stride();
    pic.clear(kScrollBackground);
    const int x = rec.thumbX, w = rec.thumbWidth;
    // The thumb is drawn only when it is at least 8 by 8 and lies inside the bar; otherwise only
    // the background shows, and the result is still true.
    if (w >= 8 && height >= 8 && x >= 0 && x + w <= width) {
        // In a bottom-up picture, memory rows height - 4 and up are the top four rows on screen,
        // and memory row 0 is the bottom.
        const int top = height - 4;  // memory row of the top tiles
        const int inner = w - 8, mid = height - 8;
        raster::Tile4x4(bits, stride, x, top, kThumbTiles[0]);
        raster::Tile4x4(bits, stride, x + w - 4, top, kThumbTiles[3]);
        raster::Tile4x4(bits, stride, x, 0, kThumbTiles[2]);
        raster::Tile4x4(bits, stride, x + w - 4, 0, kThumbTiles[5]);
        // The side columns fill memory rows 4 to height - 5, between the top and bottom corner
        // tiles.
        raster::TileColumn(bits, stride, x, 4, mid, kThumbTiles[1]);
        raster::TileColumn(bits, stride, x + w - 4, 4, mid, kThumbTiles[4]);
        raster::TileBand4(bits, stride, x + 4, top, inner, kThumbTiles[6]);
        raster::TileBand4(bits, stride, x + 4, 0, inner, kThumbTiles[7]);
        raster::Fill(bits, stride, x + 4, 4, inner, mid, kThumbInside);
    }
    // The zones come from the record's thumb, even when it was not drawn.
    StoreHitZones(rec);
    return true;
}

}  // namespace voxbench::views
