#pragma once
// The wave-out stream every backend shares: the buffer queue, its flags and the stream's
// thread that feeds a PlaybackSink and sends the done notices. A backend only supplies
// the sink.
#include <memory>
#include <thread>

#include "platform/audio/PlaybackSink.h"
#include "platform/audio/WaveOut.h"

namespace platform::audio {

class StreamCore;
class ClockedStream;

class StreamWaveOut final : public WaveOut {
public:
    // Starts the stream's thread; the stream runs (is not paused) from the start.
    StreamWaveOut(std::unique_ptr<PlaybackSink> sink, const WAVEFORMATEX& format, WaveDoneCallback done);
    // Returns queued buffers and closes the stream when the owner has not.
    ~StreamWaveOut() override;

    AudioResult Prepare(WaveBuffer* buffer) override;
    AudioResult Unprepare(WaveBuffer* buffer) override;
    AudioResult Write(WaveBuffer* buffer) override;
    AudioResult Pause() override;
    AudioResult Restart() override;
    AudioResult Reset() override;
    AudioResult Close() override;
    const WAVEFORMATEX& Format() const override;

    // For test clocks: returns once the stream has sent every notice that is due at the
    // sink's present time and waits for the clock again.
    void Settle();
    // The same for a stream known only through a weak reference.
    static void Settle(const std::weak_ptr<StreamCore>& core);
    std::weak_ptr<StreamCore> Core() const { return core_; }
    // The same stream as the test clock sees it.
    std::weak_ptr<ClockedStream> ClockedCore() const;

private:
    std::shared_ptr<StreamCore> core_;
    std::thread thread_;
};

}  // namespace platform::audio
