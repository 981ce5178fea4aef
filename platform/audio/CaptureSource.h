#pragma once
// What a backend's input stream records from. StreamWaveIn calls every operation on the
// stream's own thread, Wait with the stream's lock held and every other one without it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::audio {

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    virtual void Start() = 0;
    // Stops capturing; frames captured before stay readable.
    virtual void Stop() = 0;
    // Copies up to `frames` captured frames into data (null: drops them) and answers how
    // many; never waits for frames that are not there yet.
    virtual int64_t Read(char* data, int64_t frames) = 0;
    // Sleeps until something may have changed: a notice on cv, or at the latest until
    // `framesWanted` more frames can have been captured (negative: no limit).
    virtual void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t framesWanted) = 0;
    // Lets go of the device; called once, last.
    virtual void Close() = 0;
};

}  // namespace platform::audio
