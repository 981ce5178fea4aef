#pragma once
// The window an on-screen player shows the face in, as the player needs it: its size, a
// place to copy finished pictures to, the 100 ms idle timer, work handed to the window's
// thread, and the notify window of the wave player. The window layer implements it
// (WinPlayerWindow); the player itself stays free of it.
#include <cstdint>
#include <functional>

struct RKContext;

namespace platform::audio {
class WaveNotifyWindow;
}

namespace kernel {

class PlayerWindow {
public:
    virtual ~PlayerWindow() = default;
    virtual void* Handle() const = 0;
    // The client area; false when the window is gone.
    virtual bool ClientSize(int& width, int& height) const = 0;
    // Copies the context's colour buffer to the device context dc, or to the window's own
    // client area when dc is null.
    virtual void Present(const RKContext& frame, void* dc) = 0;
    // Arms (or kills) the 100 ms timer whose ticks reach CHeadPlayer::OnIdleTick on the
    // window's thread.
    virtual void SetIdleTimer(bool on) = 0;
    virtual bool OnWindowThread() const = 0;
    // Runs task on the window's thread, in order with the window's messages.
    virtual void Post(std::function<void()> task) = 0;
    // Runs every posted task that is still waiting (window's thread only).
    virtual void RunPosted() = 0;
    virtual platform::audio::WaveNotifyWindow* WaveNotify() = 0;
};

}  // namespace kernel
