/*
 * Builds the palette from five base colours as ramps and fixed greys, then derives the layer
 * entries. Tinted entries 64 to 127 come from 0 to 63. Lightened entries 128 to 255 come from 0 to
 * 127, so they also take in the tinted ones.
 */
#include "voxbench/views/KeyTrackPalette.h"

namespace voxbench::views {

using platform::win::COLORREF;
using platform::win::RGB;

namespace {

int Red(COLORREF c) { return int(c & 0xFF); }
int Green(COLORREF c) { return int((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return int((c >> 16) & 0xFF); }

COLORREF Scaled(uint32_t c, int num, int den) {
    // Integer scaling per channel: orange 0x0080FF at 2/3 gives RGB(170, 85, 0).
    return RGB(Red(c) * num / den, Green(c) * num / den, Blue(c) * num / den);
}

}  // namespace

ViewPalette BuildKeyTrackPalette(const KeyTrackColours& c) {
    ViewPalette p;
    for (int k = 0; k <= 3; ++k) {
        p.set(k, Scaled(c.red, k, 3));
        p.set(4 + k, Scaled(c.orange, k, 3));
    }
    for (int k = 0; k <= 7; ++k) p.set(8 + k, Scaled(c.grey, 9 + k, 16));
    p.set(8, RGB(109, 110, 113));
    p.set(13, RGB(212, 208, 200));
    p.set(16, c.blue);
    for (int k = 1; k <= 4; ++k) p.set(19 + k, Scaled(c.lightBlue, k, 4));
    DeriveLayerEntries(p, 0);
    return p;
}

void DeriveLayerEntries(ViewPalette& p, int keep) {
    // A negative keep counts as 0.
    const int kept = 32 + (keep < 0 ? 0 : keep);
    for (int i = 64; i < 128; ++i) {
        if (i < kept) continue;
        const COLORREF s = p.get(i - 64);
        // Red and green move halfway to 255 and blue halves: entry 3, full red, becomes (255, 127,
        // 0).
        p.set(i, RGB((Red(s) + 255) / 2, (Green(s) + 255) / 2, Blue(s) / 2));
    }
    // Runs after the tint loop so selected pixels over the play cursor lighten the tinted colour;
    // full red becomes (249, 121, 106).
    for (int i = 128; i < 256; ++i) {
        const COLORREF s = p.get(i - 128);
        p.set(i, RGB((Red(s) + 244) / 2, (Green(s) + 242) / 2, (Blue(s) + 213) / 2));
    }
}

}  // namespace voxbench::views
