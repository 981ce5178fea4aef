#pragma once
// An open wave-out stream: buffers are prepared, written to a queue that the device plays
// in order, and each comes back through the done notice once played. Done notices run on
// the stream's own thread; they may write further buffers and may pause, reset or close
// the stream. No operation holds a lock of the stream while a notice runs.
#include <functional>

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

// Called once for every buffer the stream has finished with (played, or returned by Reset).
using WaveDoneCallback = std::function<void(WaveBuffer* buffer)>;

class WaveOut {
public:
    virtual ~WaveOut() = default;

    virtual AudioResult Prepare(WaveBuffer* buffer) = 0;
    // StillPlaying while the buffer is queued.
    virtual AudioResult Unprepare(WaveBuffer* buffer) = 0;
    // Queues a prepared buffer (clears its done flag); never waits.
    virtual AudioResult Write(WaveBuffer* buffer) = 0;
    // Stops and resumes playing at the same place; both return once the device follows.
    virtual AudioResult Pause() = 0;
    virtual AudioResult Restart() = 0;
    // Stops playing and returns every queued buffer through the done notice before it
    // returns; the stream stays paused or running as it was.
    virtual AudioResult Reset() = 0;
    // StillPlaying while buffers are queued; afterwards only the destructor is allowed.
    virtual AudioResult Close() = 0;

    virtual const WAVEFORMATEX& Format() const = 0;
};

}  // namespace platform::audio
