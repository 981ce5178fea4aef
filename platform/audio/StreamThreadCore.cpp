/*
 * Runs one stream's buffer queue on its own thread. Callers enqueue buffers, or ask for a reset,
 * switch or settle, by changing counters or wanted values under m_ and waking cv_; they then wait
 * on answer_. run() serves requests in a fixed order: resets, then the switch, then device work.
 * When work moves nothing, it marks the settle requests answered and sleeps on the device. Calls
 * made on the stream thread itself are carried out at once, because waiting there would wait on
 * itself.
 */
#include "platform/audio/StreamThreadCore.h"

namespace platform::audio {

// The lambda holds its own shared_ptr, so the core outlives the stream object until run() returns.
std::thread StreamThreadCore::StartThread(const std::shared_ptr<StreamThreadCore>& core) {
    return std::thread([core] { core->run(); });
}

// The thread ends only when Close succeeds; with buffers still queued, Close answers StillPlaying
// and the thread keeps running.
AudioResult StreamThreadCore::CloseThread(std::thread& thread) {
    const AudioResult r = Close();
    if (r == AudioResult::Ok) finishThread(thread);
    return r;
}

// The Reset runs first, so every queued buffer gets its done notice before the thread stops. If
// the stream is already closed, Reset answers InvalidHandle and nothing is returned.
void StreamThreadCore::DropThread(std::thread& thread) {
    Reset();
    finishThread(thread);
}

// A thread cannot join itself, so a done notice that ends its own stream detaches it. The thread
// then leaves its loop when the notice returns, because exit_ is already set.
void StreamThreadCore::finishThread(std::thread& thread) {
    RequestExit();
    if (!thread.joinable()) return;
    if (OnStreamThread())
        thread.detach();
    else
        thread.join();
}

// Null data is allowed only with zero bytes. A buffer that is still queued cannot be re-prepared.
AudioResult StreamThreadCore::PrepareBuffer(WaveBuffer* b) {
    if (!b || (!b->data && b->bytes)) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() | kWaveBufferPrepared;
    return AudioResult::Ok;
}

AudioResult StreamThreadCore::UnprepareBuffer(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() & ~kWaveBufferPrepared;
    return AudioResult::Ok;
}

// InQueue is cleared and Done set before the unlock, so the callback sees a finished buffer it can
// queue again. The lock is released during the callback because Enqueue, Reset and Close all take
// m_.
void StreamThreadCore::sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers) {
    for (WaveBuffer* b : buffers) {
        b->flags = (b->flags.load() & ~kWaveBufferInQueue) | kWaveBufferDone;
        lock.unlock();
        if (done_) done_(b);
        lock.lock();
    }
}

// The lock is held throughout except inside hooks that release it. A reset records the counter
// value before running: a reset asked while resetQueue had the lock released has a higher number,
// so the loop serves it again on the next pass.
void StreamThreadCore::run() {
    threadId_ = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_);
    while (!exit_) {
        if (resetDone_ != resetAsked_) {
            const uint64_t asked = resetAsked_;
            resetQueue(lock);
            resetDone_ = asked;
            answer_.notify_all();
            continue;
        }
        if (wantSwitch_ != switch_) {
            applySwitch(lock, wantSwitch_);
            answer_.notify_all();
            continue;
        }
        if (work(lock)) continue;
        settled_ = settleAsked_;
        answer_.notify_all();
        // The hooks release the lock, so requests may have arrived meanwhile; sleeping now would
        // miss the notify they already sent.
        if (exit_ || resetDone_ != resetAsked_ || wantSwitch_ != switch_) continue;
        waitForDevice(lock, cv_);
    }
    // closeDevice is called without the lock, as the hook requires. exited_ then releases any
    // caller still waiting on answer_.
    lock.unlock();
    closeDevice();
    lock.lock();
    exited_ = true;
    answer_.notify_all();
}

// The checks run in order: closed, unprepared, already queued. Done is cleared so a reused buffer
// reads as pending until the thread sends it back.
AudioResult StreamThreadCore::Enqueue(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!b->Has(kWaveBufferPrepared)) return AudioResult::Unprepared;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = (b->flags.load() & ~kWaveBufferDone) | kWaveBufferInQueue;
    onQueued(b);
    queue_.push_back(b);
    cv_.notify_all();
    return AudioResult::Ok;
}

// On the stream thread the switch is applied directly; waiting would block the thread that has to
// answer. The call also returns Ok if the thread exits first.
AudioResult StreamThreadCore::SetSwitch(bool on) {
    std::unique_lock<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    wantSwitch_ = on;
    if (OnStreamThread()) {
        applySwitch(lock, on);
        return AudioResult::Ok;
    }
    cv_.notify_all();
    answer_.wait(lock, [&] { return switch_ == wantSwitch_ || exited_; });
    return AudioResult::Ok;
}

// Each caller takes a ticket from ++resetAsked_ and waits for resetDone_ to reach it. For example,
// if callers take tickets 1 and 2 before the thread looks, one pass records 2 and answers both.
AudioResult StreamThreadCore::Reset() {
    std::unique_lock<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (OnStreamThread()) {
        resetQueue(lock);
        return AudioResult::Ok;
    }
    const uint64_t asked = ++resetAsked_;
    cv_.notify_all();
    answer_.wait(lock, [&] { return resetDone_ >= asked || exited_; });
    return AudioResult::Ok;
}

// After this succeeds, Enqueue, SetSwitch, Reset and Close all answer InvalidHandle.
AudioResult StreamThreadCore::Close() {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!queue_.empty()) return AudioResult::StillPlaying;
    closed_ = true;
    return AudioResult::Ok;
}

// closed_ is set as well, so no new call can start work the exiting thread would never serve.
void StreamThreadCore::RequestExit() {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    exit_ = true;
    cv_.notify_all();
}

// Returns once the thread has finished a pass that started after this request and moved nothing,
// or once the thread has exited.
void StreamThreadCore::Settle() {
    std::unique_lock<std::mutex> lock(m_);
    if (exited_ || OnStreamThread()) return;
    const uint64_t asked = ++settleAsked_;
    cv_.notify_all();
    answer_.wait(lock, [&] { return settled_ >= asked || exited_; });
}

}  // namespace platform::audio
