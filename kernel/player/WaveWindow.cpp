/*
 * Carries wave-buffer done notices through the window's message queue: PostDone queues
 * kWaveDoneMessage with the buffer pointer in its long parameter, DispatchPendingDone drains only
 * that message, and HandleWaveDoneMessage turns one back into OnBufferDone.
 */
#include "kernel/player/WaveWindow.h"

#include "platform/win/User.h"

namespace kernel {

namespace win = platform::win;

bool WinWaveNotifyWindow::PostDone(platform::audio::WaveBuffer* buffer) {
    return win::PostMessage(window_, kWaveDoneMessage, 0, reinterpret_cast<win::LPARAM>(buffer)) != 0;
}

void WinWaveNotifyWindow::DispatchPendingDone() {
    win::MSG msg;
    while (win::PeekMessage(&msg, window_, kWaveDoneMessage, kWaveDoneMessage, win::PM_REMOVE))
        win::DispatchMessage(&msg);
}

bool HandleWaveDoneMessage(CWavePlayer& wave, win::UINT message, win::WPARAM, win::LPARAM l) {
    if (message != kWaveDoneMessage) return false;
    wave.OnBufferDone(reinterpret_cast<platform::audio::WaveBuffer*>(l));
    return true;
}

}  // namespace kernel
