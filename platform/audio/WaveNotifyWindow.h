#pragma once
// A window that takes a stream's done notices as messages instead of a callback function:
// the stream's thread posts one message per finished buffer, and the window's procedure
// hands each back to whoever owns the buffer, on the window's own thread.
#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// The messages of the sound devices (lParam the buffer).
inline constexpr unsigned kWaveOutOpenMessage = 0x3BB;   // MM_WOM_OPEN
inline constexpr unsigned kWaveOutCloseMessage = 0x3BC;  // MM_WOM_CLOSE
inline constexpr unsigned kWaveOutDoneMessage = 0x3BD;   // MM_WOM_DONE
inline constexpr unsigned kWaveInOpenMessage = 0x3BE;    // MM_WIM_OPEN
inline constexpr unsigned kWaveInCloseMessage = 0x3BF;   // MM_WIM_CLOSE
inline constexpr unsigned kWaveInDataMessage = 0x3C0;    // MM_WIM_DATA

class WaveNotifyWindow {
public:
    virtual ~WaveNotifyWindow() = default;
    // Any thread: queues the done message for buffer. False when the window is gone.
    virtual bool PostDone(WaveBuffer* buffer) = 0;
    // On the window's thread: dispatches the window's pending done messages.
    virtual void DispatchPendingDone() = 0;
};

}  // namespace platform::audio
