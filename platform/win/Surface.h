#pragma once
// A retained 32-bit image: premultiplied ARGB in native byte order (pixman a8r8g8b8).
// Drawing writes opaque pixels; a window surface starts fully transparent so that what a
// window never paints shows what lies beneath it.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::win {

class Surface {
public:
    Surface(int width, int height, uint32_t fill = 0);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    uint32_t* row(int y) { return pixels_.data() + size_t(y) * size_t(w_); }
    const uint32_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(w_); }
    uint32_t& at(int x, int y) { return pixels_[size_t(y) * size_t(w_) + size_t(x)]; }
    uint32_t at(int x, int y) const { return pixels_[size_t(y) * size_t(w_) + size_t(x)]; }
    std::vector<uint32_t>& pixels() { return pixels_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    pixman_image_t* image() const { return image_; }
    void fill(uint32_t argb);

private:
    int w_, h_;
    std::vector<uint32_t> pixels_;
    pixman_image_t* image_ = nullptr;
};

}  // namespace platform::win
