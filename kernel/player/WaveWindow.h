#pragma once
// The notify window of the wave player over the window layer: done notices become message
// 957 in the window's queue, and the window's procedure hands them back to the player.
#include "kernel/player/WavePlayer.h"
#include "platform/win/WinTypes.h"

namespace kernel {

class WinWaveNotifyWindow final : public WaveNotifyWindow {
public:
    explicit WinWaveNotifyWindow(platform::win::HWND window) : window_(window) {}
    bool PostDone(platform::audio::WaveBuffer* buffer) override;
    void DispatchPendingDone() override;

private:
    platform::win::HWND window_;
};

// For the window's procedure: a done message goes to the wave player (true); any other
// message is left to the caller (false).
bool HandleWaveDoneMessage(CWavePlayer& wave, platform::win::UINT message, platform::win::WPARAM w,
                           platform::win::LPARAM l);

}  // namespace kernel
