/*
 * Backs a pixman a8r8g8b8 image with an owned pixel vector, clamping each side to at least 1; the
 * image draws straight into that vector, four bytes per pixel.
 */
#include "platform/win/Surface.h"

#include <algorithm>

namespace platform::win {

Surface::Surface(int width, int height, uint32_t fill)
    : w_(std::max(width, 1)), h_(std::max(height, 1)), pixels_(size_t(w_) * size_t(h_), fill) {
    image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w_, h_, pixels_.data(), w_ * 4);
}

Surface::~Surface() {
    if (image_) pixman_image_unref(image_);
}

void Surface::fill(uint32_t argb) { std::fill(pixels_.begin(), pixels_.end(), argb); }

}  // namespace platform::win
