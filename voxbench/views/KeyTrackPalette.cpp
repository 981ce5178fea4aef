#include "voxbench/views/KeyTrackPalette.h"

namespace voxbench {

using platform::win::RGBQUAD;

namespace {

RGBQUAD Scaled(uint32_t colour, int num, int den) {
    RGBQUAD q;
    q.rgbRed = uint8_t(int(colour & 0xFF) * num / den);
    q.rgbGreen = uint8_t(int((colour >> 8) & 0xFF) * num / den);
    q.rgbBlue = uint8_t(int((colour >> 16) & 0xFF) * num / den);
    return q;
}

RGBQUAD Rgb(int r, int g, int b) {
    RGBQUAD q;
    q.rgbRed = uint8_t(r), q.rgbGreen = uint8_t(g), q.rgbBlue = uint8_t(b);
    return q;
}

}  // namespace

KeyTrackPalette BuildKeyTrackPalette(const KeyTrackColours& c) {
    KeyTrackPalette p{};
    for (int k = 0; k <= 3; ++k) {
        p[size_t(k)] = Scaled(c.red, k, 3);
        p[size_t(4 + k)] = Scaled(c.orange, k, 3);
    }
    for (int k = 0; k <= 7; ++k) p[size_t(8 + k)] = Scaled(c.grey, 9 + k, 16);
    p[8] = Rgb(109, 110, 113);
    p[13] = Rgb(212, 208, 200);
    p[16] = Scaled(c.blue, 1, 1);
    for (int k = 1; k <= 4; ++k) p[size_t(19 + k)] = Scaled(c.lightBlue, k, 4);
    DeriveLayerEntries(p, 0);
    return p;
}

void DeriveLayerEntries(KeyTrackPalette& p, int keep) {
    const int kept = 32 + (keep < 0 ? 0 : keep);
    for (int i = 64; i < 128; ++i) {
        if (i < kept) continue;
        const RGBQUAD& s = p[size_t(i - 64)];
        p[size_t(i)] = Rgb((s.rgbRed + 255) / 2, (s.rgbGreen + 255) / 2, s.rgbBlue / 2);
    }
    for (int i = 128; i < 256; ++i) {
        const RGBQUAD& s = p[size_t(i - 128)];
        p[size_t(i)] = Rgb((s.rgbRed + 244) / 2, (s.rgbGreen + 242) / 2, (s.rgbBlue + 213) / 2);
    }
}

}  // namespace voxbench
