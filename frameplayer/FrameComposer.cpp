/*
 * Draws a turned, scaled and moved head image onto a frame. MaskLevels resizes a mask image to the
 * frame's size as one 0–255 level per pixel. ComposeHead copies the frame to out, then visits only
 * the frame pixels the head can reach. It maps each pixel centre back into head coordinates,
 * samples the head bilinearly and writes the colour, blended by that pixel's mask level. Output
 * pixels are always opaque.
 */
#include "frameplayer/FrameComposer.h"

#include <algorithm>
#include <cmath>

namespace frameplayer {

namespace {

// Mixes each colour channel with rounding and forces alpha to opaque. With under 0, over 255 and
// level 128 the channel is (0 × 127 + 255 × 128 + 127) / 255 = 128.
uint32_t Blend(uint32_t under, uint32_t over, unsigned level) {
    const unsigned inv = 255 - level;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= uint32_t((a * inv + b * level + 127) / 255) << shift;
    }
    return out;
}

// Bilinear sample of the head at (u, v) in its own pixels; false outside it.
bool Sample(const PixelPlane& head, float u, float v, uint32_t& colour) {
    // Accepts half a pixel beyond the edge pixels' centres, so the head's outer border is still
    // drawn. Those positions are clamped onto the edge pixels.
    if (u < -0.5f || v < -0.5f || u >= float(head.width) - 0.5f || v >= float(head.height) - 0.5f) return false;
    const float fu = std::clamp(u, 0.0f, float(head.width - 1)), fv = std::clamp(v, 0.0f, float(head.height - 1));
    const int x0 = int(fu), y0 = int(fv);
    const int x1 = std::min(x0 + 1, head.width - 1), y1 = std::min(y0 + 1, head.height - 1);
    // Fractions are in 1/256 steps: fu = 2.25 gives x0 = 2 and ax = 64.
    const unsigned ax = unsigned((fu - float(x0)) * 256.0f), ay = unsigned((fv - float(y0)) * 256.0f);
    const uint32_t* r0 = head.pixels.data() + size_t(y0) * size_t(head.width);
    const uint32_t* r1 = head.pixels.data() + size_t(y1) * size_t(head.width);
    const uint32_t p00 = r0[x0], p01 = r0[x1], p10 = r1[x0], p11 = r1[x1];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned top = ((p00 >> shift) & 0xFF) * (256 - ax) + ((p01 >> shift) & 0xFF) * ax;
        const unsigned bottom = ((p10 >> shift) & 0xFF) * (256 - ax) + ((p11 >> shift) & 0xFF) * ax;
        // top and bottom each carry a factor of 256, and the vertical mix another, so the sum is
        // scaled by 65536. Adding 32768 before the shift rounds. The largest sum, 255 × 65536,
        // fits in unsigned.
        out |= uint32_t(((top * (256 - ay) + bottom * ay) + (1u << 15)) >> 16) << shift;
    }
    colour = out;
    return true;
}

}  // namespace

// Nearest-neighbour scaling: sx = x × mask.width / width, so a 100-wide mask on a 50-wide frame
// reads column 20 for x = 10. int64_t keeps the product from overflowing.
std::vector<uint8_t> MaskLevels(const PixelPlane& mask, int width, int height) {
    std::vector<uint8_t> levels;
    if (mask.Empty() || width <= 0 || height <= 0) return levels;
    levels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const int sy = int(int64_t(y) * mask.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(int64_t(x) * mask.width / width);
            const uint32_t p = mask.pixels[size_t(sy) * size_t(mask.width) + size_t(sx)];
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights total 256, so white gives 255 and black gives 0.
            levels[size_t(y) * size_t(width) + size_t(x)] = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
        }
    }
    return levels;
}

bool ComposeHead(const PixelPlane& frame, std::span<const uint8_t> mask, const PixelPlane& head,
                 const FRAMEEDITINFO& edit, PixelPlane& out) {
    // A mask must be empty or hold exactly one level per frame pixel.
    if (frame.Empty()) return false;
    if (!mask.empty() && mask.size() != frame.pixels.size()) return false;
    out.width = frame.width, out.height = frame.height;
    out.pixels = frame.pixels;
    // !(scale > 0) also catches NaN. A scale of zero or below, NaN or infinity returns the plain
    // frame copy.
    if (head.Empty() || !(edit.scale > 0.0f) || !std::isfinite(edit.scale)) return true;
    const float radians = edit.rotate * 3.14159265358979f / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    // Quarter turns stay exact.
    if (std::fabs(c) < 1e-6f) c = 0.0f;
    if (std::fabs(s) < 1e-6f) s = 0.0f;
    // The head's centre lands at the frame's centre plus the translation.
    const float cx = float(frame.width) / 2.0f + edit.translateX, cy = float(frame.height) / 2.0f + edit.translateY;
    const float hx = float(head.width) / 2.0f, hy = float(head.height) / 2.0f;
    // The frame pixels the turned and scaled head can reach.
    const float reach = std::hypot(hx, hy) * edit.scale + 2.0f;
    // The box is clamped to the frame. The extra 2 pixels cover bilinear and rounding spill past
    // the head's corners.
    const int left = std::max(0, int(std::floor(cx - reach))), right = std::min(frame.width, int(std::ceil(cx + reach)));
    const int top = std::max(0, int(std::floor(cy - reach))), bottom = std::min(frame.height, int(std::ceil(cy + reach)));
    const float inv = 1.0f / edit.scale;
    for (int y = top; y < bottom; ++y) {
        const float dy = float(y) + 0.5f - cy;
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(frame.width);
        const uint8_t* levels = mask.empty() ? nullptr : mask.data() + size_t(y) * size_t(frame.width);
        for (int x = left; x < right; ++x) {
            const unsigned level = levels ? levels[x] : 255u;
            // Level 0 keeps the frame pixel and skips the sampling. Level 255 writes the head
            // colour as it is.
            if (level == 0) continue;
            const float dx = float(x) + 0.5f - cx;
            // Back from the screen into the head: turn by -rotate, then unscale.
            const float u = (dx * c + dy * s) * inv + hx - 0.5f;
            const float v = (-dx * s + dy * c) * inv + hy - 0.5f;
            uint32_t colour;
            // Frame pixels that map outside the head keep the frame's colour.
            if (!Sample(head, u, v, colour)) continue;
            row[x] = level == 255 ? colour : Blend(row[x], colour, level);
        }
    }
    return true;
}

}  // namespace frameplayer
