/*
 * Converts between slider values and thumb pixel offsets, rounding up in both directions. The
 * arithmetic is done in 64 bits so that bounds near the int limits cannot overflow.
 */
#include "panel/window/SliderScale.h"

#include <cstdint>

namespace panel {

namespace {
// Sizes read from a file may be negative; they count as 0.
int64_t Length(int n) { return n < 0 ? 0 : n; }
}  // namespace

std::optional<int> SliderScale::PixelForValue(int value) const {
    int64_t range = int64_t(upper) - lower;
    if (range <= 0) return std::nullopt;
    int64_t v = Clamp(value);
    int64_t span = Length(trackLength) - Length(thumbLength) - 1;
    if (span < 0) span = 0;
    // This is a ceiling division. For example, with 0..100, L 100 and T 10, span is 89, so value
    // 50 maps to (50*89 + 99) / 100 = 45.
    return int(((v - lower) * span + range - 1) / range);
}

std::optional<int> SliderScale::ValueForPixel(int pixel) const {
    int64_t range = int64_t(upper) - lower;
    int64_t free = Length(trackLength) - Length(thumbLength);
    if (range <= 0 || free < 2) return std::nullopt;
    int64_t p = pixel < 0 ? 0 : pixel >= trackLength ? int64_t(trackLength) - 1 : pixel;
    // The ceiling division by free - 1 is why free must be at least 2. For example, with 0..100, L
    // 100 and T 10, pixel 1 gives (100 + 88) / 89 = 2.
    int64_t v = lower + (range * p + free - 2) / (free - 1);
    return int(v > upper ? upper : v);
}

}  // namespace panel
