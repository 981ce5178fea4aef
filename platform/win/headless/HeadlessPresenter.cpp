#include "platform/win/headless/HeadlessPresenter.h"

namespace platform::win {

HeadlessPresenter::HeadlessPresenter(int width, int height, int bitsPerPixel)
    : width_(width), height_(height), bpp_(bitsPerPixel) {}

void HeadlessPresenter::windowDestroyed(HWND hwnd) {
    std::lock_guard lock(m_);
    images_.erase(hwnd);
}

void HeadlessPresenter::present(HWND hwnd, const Surface& image) {
    auto copy = std::make_unique<Surface>(image.width(), image.height());
    copy->pixels() = image.pixels();
    std::lock_guard lock(m_);
    images_[hwnd] = std::move(copy);
    ++presents_;
}

std::unique_ptr<Surface> HeadlessPresenter::lastImage(HWND hwnd) const {
    std::lock_guard lock(m_);
    auto it = images_.find(hwnd);
    if (it == images_.end()) return nullptr;
    auto copy = std::make_unique<Surface>(it->second->width(), it->second->height());
    copy->pixels() = it->second->pixels();
    return copy;
}

int HeadlessPresenter::presentCount() const {
    std::lock_guard lock(m_);
    return presents_;
}

}  // namespace platform::win
