#pragma once
// What wave-out and wave-in streams share: the buffer queue, the stream's thread and its
// handshake with callers. A caller's Reset, switch (pause or start) and Settle are asked of
// the thread and answered by it, or end when the thread ends; the same calls made from the
// thread itself (from inside a done notice) are carried out at once. Kept alive by the
// thread and the stream object both, so that a done notice may close and delete the stream
// that sent it. A direction supplies its device work through the hooks below, all called
// on the stream's thread with the lock held.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/WaveOut.h"
#include "platform/audio/null/TestClock.h"

namespace platform::audio {

class StreamThreadCore : public ClockedStream {
public:
    StreamThreadCore(const WAVEFORMATEX& format, WaveDoneCallback done) : format_(format), done_(std::move(done)) {}

    // Runs `core` on a thread of its own, which keeps it alive until it ends.
    static std::thread StartThread(const std::shared_ptr<StreamThreadCore>& core);
    // Close, and once closed, ends the stream's thread.
    AudioResult CloseThread(std::thread& thread);
    // For a stream object that goes: returns queued buffers and ends the thread.
    void DropThread(std::thread& thread);
    // The checks and flags of Prepare and Unprepare, the same in both directions.
    static AudioResult PrepareBuffer(WaveBuffer* b);
    static AudioResult UnprepareBuffer(WaveBuffer* b);

    bool OnStreamThread() const { return std::this_thread::get_id() == threadId_.load(); }

    AudioResult Enqueue(WaveBuffer* b);
    // Sets the stream's switch (paused for wave-out, running for wave-in); returns once
    // the thread has applied it.
    AudioResult SetSwitch(bool on);
    // Returns every queued buffer with its done notice before it returns.
    AudioResult Reset();
    // Refused while buffers are queued; after it, every call is refused.
    AudioResult Close();
    void Settle() override;
    void RequestExit();

    const WAVEFORMATEX format_;

protected:
    // Returns every queued buffer (and whatever else a reset means to the direction).
    virtual void resetQueue(std::unique_lock<std::mutex>& lock) = 0;
    // Turns the device's switch; sets switch_ when done.
    virtual void applySwitch(std::unique_lock<std::mutex>& lock, bool on) = 0;
    // Moves sound and sends what is done; false when nothing moved.
    virtual bool work(std::unique_lock<std::mutex>& lock) = 0;
    // Sleeps on the device until `cv` is told or something may have become due.
    virtual void waitForDevice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) = 0;
    // Lets go of the device; called once, last, without the lock.
    virtual void closeDevice() = 0;
    // A buffer joins the queue.
    virtual void onQueued(WaveBuffer*) {}

    // Marks each buffer done and sends its notice, without the lock.
    void sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers);

    std::deque<WaveBuffer*> queue_;
    bool switch_ = false, wantSwitch_ = false;

private:
    void run();
    // Asks the thread to end and waits for it. A done notice that closes its own stream
    // cannot wait for its thread: the thread ends once the notice returns.
    void finishThread(std::thread& thread);

    WaveDoneCallback done_;
    std::mutex m_;
    std::condition_variable cv_;      // wakes the stream thread
    std::condition_variable answer_;  // wakes callers waiting for the thread
    uint64_t resetAsked_ = 0, resetDone_ = 0;
    uint64_t settleAsked_ = 0, settled_ = 0;
    bool closed_ = false;  // no further calls
    bool exit_ = false;    // the thread ends
    bool exited_ = false;
    std::atomic<std::thread::id> threadId_{};
};

}  // namespace platform::audio
