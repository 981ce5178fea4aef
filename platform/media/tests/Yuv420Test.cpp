#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/Yuv420.h"

using platform::media::DibToYuv420Full;
using platform::media::Yuv420Planes;

namespace {

// The JFIF equations in double precision, rounded half up: what every sample must be. The
// exact values lie on a grid of millionths, so the small nudge only settles the halves that
// double arithmetic lands a hair below.
uint8_t Rounded(double v) { return static_cast<uint8_t>(std::min(255.0, std::floor(v + 0.5 + 1e-9))); }

struct Planes {
    int w, h;
    std::vector<uint8_t> y, cb, cr;
};

Planes Reference(const std::vector<uint8_t>& dib, size_t stride, int w, int h) {
    Planes p{w, h, std::vector<uint8_t>(size_t(w) * h), {}, {}};
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    p.cb.resize(size_t(cw) * ch);
    p.cr.resize(size_t(cw) * ch);
    auto px = [&](int x, int y, int c) { return double(dib[stride * size_t(h - 1 - y) + 3 * size_t(x) + size_t(c)]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.y[size_t(y) * w + x] = Rounded(0.299 * px(x, y, 2) + 0.587 * px(x, y, 1) + 0.114 * px(x, y, 0));
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int y = 2 * cy; y < std::min(h, 2 * cy + 2); ++y)
                for (int x = 2 * cx; x < std::min(w, 2 * cx + 2); ++x, ++n) r += px(x, y, 2), g += px(x, y, 1), b += px(x, y, 0);
            r /= n, g /= n, b /= n;
            p.cb[size_t(cy) * cw + cx] = Rounded(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
            p.cr[size_t(cy) * cw + cx] = Rounded(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
        }
    return p;
}

Planes Converted(const std::vector<uint8_t>& dib, size_t stride, int w, int h) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Plane rows wider than the picture, as the encoder's frames have them; the margin
    // must stay untouched.
    const int pad = 7;
    Planes p{w, h, std::vector<uint8_t>(size_t(w + pad) * h, 0xAA), std::vector<uint8_t>(size_t(cw + pad) * ch, 0xAA),
             std::vector<uint8_t>(size_t(cw + pad) * ch, 0xAA)};
    Yuv420Planes out;
    out.y = p.y.data(), out.cb = p.cb.data(), out.cr = p.cr.data();
    out.yStride = w + pad, out.cbStride = cw + pad, out.crStride = cw + pad;
    DibToYuv420Full(dib.data(), stride, w, h, out);
    return p;
}

}  // namespace

// Every sample, at every size (odd edges included), is the exact value rounded; the rows'
// margins stay as they were.
TEST(Yuv420, FullRangeSamplesAreTheRoundedJfifValues) {
    struct Case { int w, h; const char* pattern; };
    const Case cases[] = {
        {1, 1, "noise"}, {2, 2, "noise"}, {3, 1, "noise"}, {1, 3, "noise"}, {5, 3, "noise"}, {32, 16, "noise"},
        {33, 17, "noise"}, {64, 9, "ramp"}, {7, 64, "ramp"}, {40, 30, "extremes"}, {41, 31, "extremes"},
    };
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        const size_t stride = (size_t(c.w) * 3 + 3) / 4 * 4;
        std::vector<uint8_t> dib(stride * c.h);
        for (size_t i = 0; i < dib.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const std::string pattern = c.pattern;
            if (pattern == "noise") dib[i] = uint8_t(seed >> 24);
            else if (pattern == "ramp") dib[i] = uint8_t(i * 7);
            else dib[i] = (seed >> 31) ? 255 : 0;  // pure colours, black and white
        }
        const Planes want = Reference(dib, stride, c.w, c.h);
        const Planes got = Converted(dib, stride, c.w, c.h);
        const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w + 7; ++x) {
                const uint8_t g = got.y[size_t(y) * (c.w + 7) + x];
                if (x < c.w) ASSERT_EQ(g, want.y[size_t(y) * c.w + x]) << c.w << "x" << c.h << " luma " << x << "," << y;
                else ASSERT_EQ(g, 0xAA) << c.w << "x" << c.h << " margin of luma row " << y;
            }
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw + 7; ++x) {
                const size_t at = size_t(y) * (cw + 7) + x;
                if (x < cw) {
                    ASSERT_EQ(got.cb[at], want.cb[size_t(y) * cw + x]) << c.w << "x" << c.h << " cb " << x << "," << y;
                    ASSERT_EQ(got.cr[at], want.cr[size_t(y) * cw + x]) << c.w << "x" << c.h << " cr " << x << "," << y;
                } else {
                    ASSERT_EQ(got.cb[at], 0xAA) << c.w << "x" << c.h << " margin of chroma row " << y;
                    ASSERT_EQ(got.cr[at], 0xAA) << c.w << "x" << c.h << " margin of chroma row " << y;
                }
            }
    }
}

// Greys keep their level and have no colour: black 0, white 255, chroma 128.
TEST(Yuv420, GreysKeepTheirLevel) {
    for (int level : {0, 1, 16, 127, 128, 235, 254, 255}) {
        std::vector<uint8_t> dib(12 * 4, uint8_t(level));
        const Planes got = Converted(dib, 12, 4, 4);
        EXPECT_EQ(got.y[0], level);
        EXPECT_EQ(got.y[got.y.size() - 8], level);
        EXPECT_EQ(got.cb[0], 128) << level;
        EXPECT_EQ(got.cr[0], 128) << level;
    }
}
