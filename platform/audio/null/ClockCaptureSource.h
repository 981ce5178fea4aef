#pragma once
// A capture source that makes its frames at the format's rate on the real clock or on a
// TestClock (where frames appear only as the test advances it). Subclasses say what the
// frames hold.
#include <memory>

#include "platform/audio/CaptureSource.h"
#include "platform/audio/null/TestClock.h"
#include "platform/wave/WaveFormat.h"

namespace platform::audio {

class ClockCaptureSource : public CaptureSource {
public:
    ClockCaptureSource(const WAVEFORMATEX& format, std::shared_ptr<TestClock> clock);

    void Start() override;
    void Stop() override;
    int64_t Read(char* data, int64_t frames) override;
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesWanted) override;
    void Close() override {}

protected:
    // Fills `frames` frames of the format, the first being frame `first` of the capture.
    virtual void Generate(int64_t first, char* data, int64_t frames) = 0;
    const WAVEFORMATEX format_;

private:
    int64_t now() const;
    int64_t captured() const;

    std::shared_ptr<TestClock> clock_;
    bool running_ = false;
    int64_t baseFrames_ = 0;  // frames captured at baseTime_
    int64_t baseTime_ = 0;
    int64_t read_ = 0;
};

}  // namespace platform::audio
