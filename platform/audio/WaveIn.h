#pragma once
// An open wave-in stream: prepared buffers are added to a queue that the device fills in
// order once started; each comes back through the done notice (the same notice type as
// wave-out) with the bytes recorded into it. Notices run on the stream's own thread; they
// may add further buffers and may stop, reset or close the stream.
#include <cstdint>

#include "platform/audio/WaveOut.h"

namespace platform::audio {

class WaveIn {
public:
    virtual ~WaveIn() = default;

    virtual AudioResult Prepare(WaveBuffer* buffer) = 0;
    // StillPlaying while the buffer is queued.
    virtual AudioResult Unprepare(WaveBuffer* buffer) = 0;
    // Queues a prepared buffer (clears its done flag and its recorded count); never waits.
    virtual AudioResult AddBuffer(WaveBuffer* buffer) = 0;
    // Starts or stops recording into the queued buffers; both return once the device
    // follows. Stop returns the buffer being filled (when it holds anything) and keeps
    // the empty ones queued.
    virtual AudioResult Start() = 0;
    virtual AudioResult Stop() = 0;
    // Stops recording and returns every queued buffer before it returns, in order: the one
    // being filled with what it holds, the others empty.
    virtual AudioResult Reset() = 0;
    // StillPlaying while buffers are queued; afterwards only the destructor is allowed.
    virtual AudioResult Close() = 0;

    virtual const WAVEFORMATEX& Format() const = 0;
    // Frames the device captured while no buffer was queued (lost).
    virtual int64_t LostFrames() const = 0;
};

}  // namespace platform::audio
