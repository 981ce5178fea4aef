#include "voxbench/views/ExpressionStrip.h"

#include <unordered_map>

#include "platform/win/Bmp.h"

namespace voxbench {

uint8_t ExpressionStrip::at(int n, int x, int y) const {
    const int s = side();
    if (n < 0 || n >= count() || x < 0 || x >= s || y < 0 || y >= s) return 0;
    return pixels[size_t(height - 1 - y) * size_t(stride) + size_t(n * s + x)];
}

bool ReadExpressionStrip(std::span<const uint8_t> bmp, uint32_t transparent, ExpressionStrip& strip,
                         KeyTrackPalette& palette, std::string* why) {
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
    const uint32_t clear = (transparent & 0xFF) << 16 | (transparent & 0xFF00) | (transparent >> 16 & 0xFF);

    ExpressionStrip out;
    out.width = s.width();
    out.height = s.height();
    out.stride = (out.width + 3) & ~3;
    out.pixels.assign(size_t(out.stride) * size_t(out.height), 0);
    std::unordered_map<uint32_t, uint8_t> entries;
    std::vector<uint32_t> order;
    for (int row = 0; row < out.height; ++row) {
        const uint32_t* src = s.row(out.height - 1 - row);
        uint8_t* dst = out.pixels.data() + size_t(row) * size_t(out.stride);
        for (int x = 0; x < out.width; ++x) {
            const uint32_t rgb = src[x] & 0xFFFFFFu;
            if (rgb == clear) continue;
            auto it = entries.find(rgb);
            if (it == entries.end()) {
                if (int(order.size()) == ExpressionStrip::kMaxColours)
                    return fail("expression pictures: more than 64 colours besides the transparent one");
                it = entries.emplace(rgb, uint8_t(ExpressionStrip::kFirstEntry + int(order.size()))).first;
                order.push_back(rgb);
            }
            dst[x] = it->second;
        }
    }
    out.colours = int(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        platform::win::RGBQUAD& q = palette[ExpressionStrip::kFirstEntry + i];
        q.rgbRed = uint8_t(order[i] >> 16), q.rgbGreen = uint8_t(order[i] >> 8), q.rgbBlue = uint8_t(order[i]);
        q.rgbReserved = 0;
    }
    strip = std::move(out);
    return true;
}

}  // namespace voxbench
