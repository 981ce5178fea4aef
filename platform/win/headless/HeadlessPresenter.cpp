/*
 * Stands in for a display by keeping a private copy of each window's last presented image, keyed
 * by window handle. lastImage hands out a further copy, so callers never share the stored surface.
 * One mutex guards the images, the present count, the cursor name and the flash counts, while
 * screen size and depth sit in atomics read without it. windowDestroyed drops a window's image, so
 * a later lookup for that handle returns null.
 */
#include "platform/win/headless/HeadlessPresenter.h"

#include "platform/win/Cursor.h"

namespace platform::win {

HeadlessPresenter::HeadlessPresenter(int width, int height, int bitsPerPixel)
    : width_(width), height_(height), bpp_(bitsPerPixel) {}

void HeadlessPresenter::windowDestroyed(HWND hwnd) {
    std::lock_guard lock(m_);
    images_.erase(hwnd);
}

void HeadlessPresenter::present(HWND hwnd, const Surface& image) {
    // The copy is built before the lock is taken, so the mutex covers only the map update.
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

void HeadlessPresenter::setScreen(int width, int height, int bitsPerPixel) {
    width_ = width, height_ = height, bpp_ = bitsPerPixel;
    BroadcastDisplayChange();
}

void HeadlessPresenter::setCursor(const CursorShape* shape) {
    std::lock_guard lock(m_);
    cursor_ = shape ? shape->name : std::string();
}

std::string HeadlessPresenter::cursorName() const {
    std::lock_guard lock(m_);
    return cursor_;
}

void HeadlessPresenter::windowFlashed(HWND hwnd, bool on) {
    std::lock_guard lock(m_);
    // Only flashes that turn on are counted; turning off leaves the count unchanged.
    if (on) ++flashes_[hwnd];
}

int HeadlessPresenter::flashCount(HWND hwnd) const {
    std::lock_guard lock(m_);
    auto it = flashes_.find(hwnd);
    return it == flashes_.end() ? 0 : it->second;
}

}  // namespace platform::win
