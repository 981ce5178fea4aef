/*
 * Derives how many frames have been captured from the time elapsed on the TestClock, or on
 * steady_clock when there is none, and hands Generate the span between frames already read and
 * frames captured. Start and Stop fold the elapsed time into baseFrames_, so a stopped capture
 * resumes counting from where it stopped.
 */
#include "platform/audio/null/ClockCaptureSource.h"

#include <algorithm>
#include <chrono>

namespace platform::audio {

ClockCaptureSource::ClockCaptureSource(const WAVEFORMATEX& format, std::shared_ptr<TestClock> clock)
    : format_(format), clock_(std::move(clock)) {}

int64_t ClockCaptureSource::now() const {
    if (clock_) return clock_->NowMicros();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t ClockCaptureSource::captured() const {
    if (!running_) return baseFrames_;
    // At 8000 Hz, 250 ms after Start gives 250000 * 8000 / 1000000 = 2000 frames; a clock reading
    // earlier than baseTime_ counts as zero.
    return baseFrames_ + std::max<int64_t>(now() - baseTime_, 0) * format_.nSamplesPerSec / 1000000;
}

void ClockCaptureSource::Start() {
    if (running_) return;
    baseTime_ = now();
    running_ = true;
}

void ClockCaptureSource::Stop() {
    // Calling Stop while stopped leaves baseFrames_ as it was.
    baseFrames_ = captured();
    running_ = false;
}

int64_t ClockCaptureSource::Read(char* data, int64_t frames) {
    // Never more than was asked for nor more than is captured but unread; a negative request
    // yields 0, and a null data pointer skips frames without generating them.
    const int64_t n = std::clamp<int64_t>(captured() - read_, 0, std::max<int64_t>(frames, 0));
    if (data && n > 0) Generate(read_, data, n);
    read_ += n;
    return n;
}

void ClockCaptureSource::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesWanted) {
    if (clock_ || framesWanted < 0) {
        cv.wait(lock);  // test streams move only when the clock says so
        return;
    }
    const int64_t rate = std::max<uint32_t>(format_.nSamplesPerSec, 1);
    // The wait is rounded up plus one microsecond: one frame at 44100 Hz waits (1000000 + 44099) /
    // 44100 + 1 = 24 µs.
    cv.wait_for(lock, std::chrono::microseconds((framesWanted * 1000000 + rate - 1) / rate + 1));
}

}  // namespace platform::audio
