/*
 * Posts each finished buffer to the window as one message, with its user value in wParam and its
 * pointer in lParam. It drains only that window's messages of that kind on demand, and turns a
 * matching message's lParam back into the buffer.
 */
#include "platform/audio/window/WaveWindow.h"

#include "platform/win/User.h"

namespace platform::audio {

namespace win = platform::win;

bool WinWaveNotifyWindow::PostDone(WaveBuffer* buffer) {
    return win::PostMessage(window_, message_, static_cast<win::WPARAM>(buffer->user),
                           reinterpret_cast<win::LPARAM>(buffer)) != 0;
}

void WinWaveNotifyWindow::DispatchPendingDone() {
    win::MSG msg;
    while (win::PeekMessage(&msg, window_, message_, message_, win::PM_REMOVE)) win::DispatchMessage(&msg);
}

WaveBuffer* WaveBufferOfMessage(win::UINT message, win::LPARAM l, win::UINT expected) {
    if (message != expected) return nullptr;
    return reinterpret_cast<WaveBuffer*>(l);
}

}  // namespace platform::audio
