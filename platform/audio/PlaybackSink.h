#pragma once
// What a backend's output stream plays into. StreamWaveOut calls every operation on the
// stream's own thread, Wait with the stream's lock held and every other one without it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::audio {

class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;
    // Hands up to `frames` frames to the device and answers how many it took.
    virtual int64_t Write(const char* data, int64_t frames) = 0;
    // Frames handed over so far (Pause may take some back) and frames played so far.
    virtual int64_t Written() const = 0;
    virtual int64_t Played() = 0;
    // Stops at the current place; written frames the device dropped count as not written.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Forgets every written frame not yet played.
    virtual void Drop() = 0;
    // Sleeps until something may have changed: a notice on cv, or at the latest until
    // `framesAhead` more frames can have played (negative: no limit).
    virtual void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesAhead) = 0;
    // Lets go of the device; called once, last.
    virtual void Close() = 0;
};

}  // namespace platform::audio
