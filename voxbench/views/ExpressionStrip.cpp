/*
 * Turns an 8-bit BMP of square pictures set side by side into an indexed strip. Each colour other
 * than the transparent one gets a palette entry from kFirstEntry upward, in order of first
 * appearance. The palette and the caller's strip change only after the whole image has been read,
 * so a failure leaves both as they were.
 */
#include "voxbench/views/ExpressionStrip.h"

#include <unordered_map>
#include <vector>

#include "platform/win/Bmp.h"

namespace voxbench::views {

// Picture n starts at column n * side. A number or coordinate out of range reads as 0 instead of
// throwing.
uint8_t ExpressionStrip::at(int n, int x, int y) const {
    const int s = side();
    if (n < 0 || n >= count() || x < 0 || x >= s || y < 0 || y >= s) return 0;
    return pixels.at(n * s + x, y);
}

bool ReadExpressionStrip(std::span<const uint8_t> bmp, uint32_t transparent, ExpressionStrip& strip,
                         ViewPalette& palette, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    platform::win::BmpImage image;
    std::string error;
    if (!platform::win::ReadBmp(bmp, image, &error)) return fail("expression pictures: " + error);
    if (image.bitsPerPixel != 8)
        return fail("expression pictures: " + std::to_string(image.bitsPerPixel) + " bits per pixel, not 8");
    const platform::win::Surface& s = *image.pixels;
    // Surface pixels are 0xAARRGGBB; the transparent colour is a COLORREF.
    const uint32_t clear = (transparent & 0xFF) << 16 | (transparent & 0xFF00) | (transparent >> 16 & 0xFF);

    ExpressionStrip out;
    out.pixels.reset(s.width(), s.height());
    std::unordered_map<uint32_t, uint8_t> entries;
    std::vector<uint32_t> order;
    for (int row = 0; row < s.height(); ++row) {
        // Row 0 of the strip takes the surface's last row, so the strip is the surface upside
        // down.
        const uint32_t* src = s.row(s.height() - 1 - row);
        uint8_t* dst = out.pixels.bits() + size_t(row) * size_t(out.pixels.stride());
        for (int x = 0; x < s.width(); ++x) {
            const uint32_t rgb = src[x] & 0xFFFFFFu;
            // Transparent pixels are skipped, keeping whatever value reset left in them.
            if (rgb == clear) continue;
            auto it = entries.find(rgb);
            if (it == entries.end()) {
                // The check runs before a new colour is added, so at most kMaxColours entries are
                // handed out.
                if (int(order.size()) == ExpressionStrip::kMaxColours)
                    return fail("expression pictures: more than 64 colours besides the transparent one");
                it = entries.emplace(rgb, uint8_t(ExpressionStrip::kFirstEntry + int(order.size()))).first;
                order.push_back(rgb);
            }
            dst[x] = it->second;
        }
    }
    out.colours = int(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        palette.set(ExpressionStrip::kFirstEntry + int(i),
                    platform::win::RGB(int(order[i] >> 16 & 0xFF), int(order[i] >> 8 & 0xFF), int(order[i] & 0xFF)));
    strip = std::move(out);
    return true;
}

}  // namespace voxbench::views
