#pragma once
// The wave-in stream every backend shares: the buffer queue, its flags and the stream's
// thread that fills buffers from a CaptureSource and sends the done notices. A backend
// only supplies the source.
#include <memory>
#include <thread>

#include "platform/audio/CaptureSource.h"
#include "platform/audio/WaveIn.h"

namespace platform::audio {

class CaptureCore;
class ClockedStream;

class StreamWaveIn final : public WaveIn {
public:
    // Starts the stream's thread; the stream records only once started.
    StreamWaveIn(std::unique_ptr<CaptureSource> source, const WAVEFORMATEX& format, WaveDoneCallback done);
    // Returns queued buffers and closes the stream when the owner has not.
    ~StreamWaveIn() override;

    AudioResult Prepare(WaveBuffer* buffer) override;
    AudioResult Unprepare(WaveBuffer* buffer) override;
    AudioResult AddBuffer(WaveBuffer* buffer) override;
    AudioResult Start() override;
    AudioResult Stop() override;
    AudioResult Reset() override;
    AudioResult Close() override;
    const WAVEFORMATEX& Format() const override;
    int64_t LostFrames() const override;

    // The stream as the test clock sees it.
    std::weak_ptr<ClockedStream> ClockedCore() const;

private:
    std::shared_ptr<CaptureCore> core_;
    std::thread thread_;
};

}  // namespace platform::audio
