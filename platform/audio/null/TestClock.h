#pragma once
// The clock of the null backend's test streams: it stands still until a test advances it,
// and an advance returns only after every stream on it has sent the done notices that
// have fallen due, so tests see notices in a fixed order without sleeping.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

// A stream that runs on the test clock: Settle returns once it has done everything that is
// due at the clock's present time and waits for the clock again.
class ClockedStream {
public:
    virtual ~ClockedStream() = default;
    virtual void Settle() = 0;
};

class TestClock {
public:
    int64_t NowMicros() const;
    int64_t NowMs() const { return NowMicros() / 1000; }
    // Lets every stream catch up with the present time, moves the clock on, and lets them
    // catch up again.
    void Advance(int64_t ms);
    // Only the catching up.
    void Settle();

    void Attach(std::weak_ptr<ClockedStream> stream);

private:
    std::vector<std::shared_ptr<ClockedStream>> liveStreams();

    mutable std::mutex m_;
    int64_t now_ = 0;
    std::vector<std::weak_ptr<ClockedStream>> streams_;
};

}  // namespace platform::audio
