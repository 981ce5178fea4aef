#pragma once
// The head's own off-screen window: the player draws the head into it as into any player
// window (its timers, posted work and the wave player's notices go through a hidden window
// of the window layer), but every finished picture is kept as pixels and handed on to be
// put into the frame instead of being shown.
#include <functional>
#include <memory>

#include "frameplayer/FrameComposer.h"
#include "kernel/player/PlayerWindow.h"
#include "platform/win/WinTypes.h"

namespace kernel {
class CHeadPlayer;
}

namespace frameplayer {

class HeadCanvas final : public kernel::PlayerWindow {
public:
    using Drawn = std::function<void(const PixelPlane& head)>;
    // `hidden` is a window of width x height that is never shown; it outlives the canvas.
    HeadCanvas(platform::win::HWND hidden, kernel::CHeadPlayer& player, Drawn drawn);
    ~HeadCanvas() override;

    void* Handle() const override;
    bool ClientSize(int& width, int& height) const override;
    void Present(const RKContext& frame, void* dc) override;
    void SetIdleTimer(bool on) override;
    bool OnWindowThread() const override;
    void Post(std::function<void()> task) override;
    void RunPosted() override;
    platform::audio::WaveNotifyWindow* WaveNotify() override;

    const PixelPlane& Head() const { return head_; }

private:
    std::unique_ptr<kernel::PlayerWindow> window_;
    Drawn drawn_;
    PixelPlane head_;
};

}  // namespace frameplayer
