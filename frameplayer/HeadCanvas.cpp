/*
 * Wraps a player window that the window layer makes on the hidden window. Handle, size, timers,
 * posted work and wave notices are forwarded to it, and each does nothing or gives a neutral
 * answer when none was made. Only Present is handled here: it keeps each rendered picture as head_
 * and passes it to the drawn callback.
 */
#include "frameplayer/HeadCanvas.h"

#include <cstring>

#include "kernel/player/WinPlayerWindow.h"
#include "render/RKContext.h"

namespace frameplayer {

HeadCanvas::HeadCanvas(platform::win::HWND hidden, kernel::CHeadPlayer& player, Drawn drawn)
    : window_(kernel::MakeWinPlayerWindow(hidden, player)), drawn_(std::move(drawn)) {}

HeadCanvas::~HeadCanvas() = default;

void* HeadCanvas::Handle() const { return window_ ? window_->Handle() : nullptr; }

bool HeadCanvas::ClientSize(int& width, int& height) const { return window_ && window_->ClientSize(width, height); }

void HeadCanvas::Present(const RKContext& frame, void*) {
    // Pictures with no colour buffer or no size are dropped, and the last head_ stays in place.
    if (!frame.colorBuffer || frame.width <= 0 || frame.height <= 0) return;
    head_.width = frame.width, head_.height = frame.height;
    head_.pixels.resize(size_t(frame.width) * size_t(frame.height));
    std::memcpy(head_.pixels.data(), frame.colorBuffer, head_.pixels.size() * sizeof(uint32_t));
    for (uint32_t& p : head_.pixels) p |= 0xFF000000u;
    if (drawn_) drawn_(head_);
}

void HeadCanvas::SetIdleTimer(bool on) {
    if (window_) window_->SetIdleTimer(on);
}

bool HeadCanvas::OnWindowThread() const { return !window_ || window_->OnWindowThread(); }

void HeadCanvas::Post(std::function<void()> task) {
    if (window_) window_->Post(std::move(task));
}

void HeadCanvas::RunPosted() {
    if (window_) window_->RunPosted();
}

platform::audio::WaveNotifyWindow* HeadCanvas::WaveNotify() { return window_ ? window_->WaveNotify() : nullptr; }

}  // namespace frameplayer
