#pragma once
// The notify window of a wave stream over the window layer: each done notice becomes one
// message in the window's queue (MM_WOM_DONE for output, MM_WIM_DATA for input), and the
// window's procedure takes the buffer back out of it with WaveBufferOfMessage. The message
// carries the buffer's user value as wParam, read when it is posted: an owner that may have
// freed the buffer before the message comes tells its buffers apart by it without touching
// the buffer.
#include "platform/audio/WaveNotifyWindow.h"
#include "platform/win/WinTypes.h"

namespace platform::audio {

class WinWaveNotifyWindow final : public WaveNotifyWindow {
public:
    explicit WinWaveNotifyWindow(platform::win::HWND window, platform::win::UINT message = kWaveOutDoneMessage)
        : window_(window), message_(message) {}
    bool PostDone(WaveBuffer* buffer) override;
    void DispatchPendingDone() override;

    platform::win::HWND Window() const { return window_; }
    platform::win::UINT Message() const { return message_; }

private:
    platform::win::HWND window_;
    platform::win::UINT message_;
};

// The buffer a wave message carries when message is `expected`, else null.
WaveBuffer* WaveBufferOfMessage(platform::win::UINT message, platform::win::LPARAM l,
                                platform::win::UINT expected = kWaveOutDoneMessage);

}  // namespace platform::audio
