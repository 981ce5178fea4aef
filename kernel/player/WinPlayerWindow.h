#pragma once
// The on-screen player's window over the window layer. The window is subclassed: the
// wave player's done messages (957) and the player's posted work are taken out of its
// queue before the window's own procedure sees anything else; the idle timer is a timer
// of the window whose ticks reach the player.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "kernel/player/PlayerWindow.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/WinTypes.h"

namespace kernel {

class CHeadPlayer;

class WinPlayerWindow final : public PlayerWindow {
public:
    // The message that carries posted work to the window.
    static constexpr platform::win::UINT kRunPostedMessage = 0x8000 + 957;
    static constexpr platform::win::UINT_PTR kIdleTimerId = 0x5150;

    WinPlayerWindow(platform::win::HWND window, CHeadPlayer& player);
    ~WinPlayerWindow() override;  // posted work still waiting is dropped; the subclass goes

    void* Handle() const override { return window_; }
    bool ClientSize(int& width, int& height) const override;
    void Present(const RKContext& frame, void* dc) override;
    void SetIdleTimer(bool on) override;
    bool OnWindowThread() const override;
    void Post(std::function<void()> task) override;
    void RunPosted() override;
    platform::audio::WaveNotifyWindow* WaveNotify() override { return &notify_; }

private:
    static platform::win::LRESULT Procedure(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                            platform::win::LPARAM l);
    static void TimerTick(platform::win::HWND h, platform::win::UINT, platform::win::UINT_PTR, platform::win::DWORD);
    static WinPlayerWindow* Of(platform::win::HWND h);
    void Unsubclass();

    platform::win::HWND window_;
    CHeadPlayer& player_;
    platform::audio::WinWaveNotifyWindow notify_;
    platform::win::WNDPROC previous_ = nullptr;
    platform::win::DWORD thread_ = 0;
    std::mutex m_;
    std::deque<std::function<void()>> posted_;
};

// The window of an on-screen player, for CHeadPlayer::SetWindow.
std::unique_ptr<PlayerWindow> MakeWinPlayerWindow(platform::win::HWND window, CHeadPlayer& player);

}  // namespace kernel
