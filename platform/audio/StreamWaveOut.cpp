#include "platform/audio/StreamWaveOut.h"

#include "platform/audio/null/TestClock.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace platform::audio {

// The state the stream's thread and its callers share; kept alive by both, so that a done
// notice may close and delete the stream that sent it.
class StreamCore final : public ClockedStream {
public:
    StreamCore(std::unique_ptr<PlaybackSink> sink, const WAVEFORMATEX& format, WaveDoneCallback done)
        : format_(format), sink_(std::move(sink)), done_(std::move(done)) {}

    void Run();
    bool OnStreamThread() const { return std::this_thread::get_id() == threadId_.load(); }

    AudioResult Write(WaveBuffer* b);
    AudioResult SetPaused(bool paused);
    AudioResult Reset();
    AudioResult Close();
    void Settle() override;
    void RequestExit();

    const WAVEFORMATEX format_;

private:
    int64_t framesOf(const WaveBuffer* b) const { return b->bytes / std::max<uint16_t>(format_.nBlockAlign, 1); }
    // On the stream thread, lock held: returns every queued buffer (sent after unlocking).
    std::vector<WaveBuffer*> takeQueue();
    void sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers);
    void applyPause(bool paused);
    bool sendOneDone(std::unique_lock<std::mutex>& lock);
    bool writeSome(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<PlaybackSink> sink_;
    WaveDoneCallback done_;
    std::mutex m_;
    std::condition_variable cv_;      // wakes the stream thread
    std::condition_variable answer_;  // wakes callers waiting for the thread
    std::deque<WaveBuffer*> queue_;
    int64_t queueStart_ = 0;  // sink frame at which the head buffer begins
    bool paused_ = false, wantPaused_ = false;
    uint64_t resetAsked_ = 0, resetDone_ = 0;
    uint64_t settleAsked_ = 0, settled_ = 0;
    bool closed_ = false;  // no further calls
    bool exit_ = false;    // the thread ends
    bool exited_ = false;
    std::atomic<std::thread::id> threadId_{};
};

std::vector<WaveBuffer*> StreamCore::takeQueue() {
    std::vector<WaveBuffer*> taken(queue_.begin(), queue_.end());
    queue_.clear();
    sink_->Drop();
    queueStart_ = sink_->Written();
    return taken;
}

void StreamCore::sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers) {
    for (WaveBuffer* b : buffers) {
        b->flags = (b->flags.load() & ~kWaveBufferInQueue) | kWaveBufferDone;
        lock.unlock();
        if (done_) done_(b);
        lock.lock();
    }
}

void StreamCore::applyPause(bool paused) {
    if (paused == paused_) return;
    if (paused)
        sink_->Pause();
    else
        sink_->Restart();
    paused_ = paused;
}

bool StreamCore::sendOneDone(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) return false;
    WaveBuffer* head = queue_.front();
    const int64_t frames = framesOf(head);
    lock.unlock();
    const int64_t played = sink_->Played();
    lock.lock();
    if (queue_.empty() || queue_.front() != head || played - queueStart_ < frames) return false;
    queue_.pop_front();
    queueStart_ += frames;
    sendDone(lock, {head});
    return true;
}

bool StreamCore::writeSome(std::unique_lock<std::mutex>& lock) {
    if (paused_) return false;
    int64_t offset = sink_->Written() - queueStart_;
    for (WaveBuffer* b : queue_) {
        const int64_t frames = framesOf(b);
        if (offset >= frames) {
            offset -= frames;
            continue;
        }
        const char* data = b->data + offset * format_.nBlockAlign;
        lock.unlock();
        const int64_t took = sink_->Write(data, frames - offset);
        lock.lock();
        return took > 0;
    }
    return false;
}

void StreamCore::Run() {
    threadId_ = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_);
    while (!exit_) {
        if (resetDone_ != resetAsked_) {
            const uint64_t asked = resetAsked_;
            sendDone(lock, takeQueue());
            resetDone_ = asked;
            answer_.notify_all();
            continue;
        }
        if (wantPaused_ != paused_) {
            applyPause(wantPaused_);
            answer_.notify_all();
            continue;
        }
        if (sendOneDone(lock)) continue;
        if (writeSome(lock)) continue;
        settled_ = settleAsked_;
        answer_.notify_all();
        int64_t ahead = -1;
        if (!paused_ && !queue_.empty()) ahead = std::max<int64_t>(queueStart_ + framesOf(queue_.front()) - sink_->Played(), 0);
        if (exit_ || resetDone_ != resetAsked_ || wantPaused_ != paused_) continue;
        sink_->Wait(lock, cv_, ahead);
    }
    lock.unlock();
    sink_->Close();
    lock.lock();
    exited_ = true;
    answer_.notify_all();
}

AudioResult StreamCore::Write(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!b->Has(kWaveBufferPrepared)) return AudioResult::Unprepared;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = (b->flags.load() & ~kWaveBufferDone) | kWaveBufferInQueue;
    queue_.push_back(b);
    cv_.notify_all();
    return AudioResult::Ok;
}

AudioResult StreamCore::SetPaused(bool paused) {
    std::unique_lock<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    wantPaused_ = paused;
    if (OnStreamThread()) {
        applyPause(paused);
        return AudioResult::Ok;
    }
    cv_.notify_all();
    answer_.wait(lock, [&] { return paused_ == wantPaused_ || exited_; });
    return AudioResult::Ok;
}

AudioResult StreamCore::Reset() {
    std::unique_lock<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (OnStreamThread()) {
        sendDone(lock, takeQueue());
        return AudioResult::Ok;
    }
    const uint64_t asked = ++resetAsked_;
    cv_.notify_all();
    answer_.wait(lock, [&] { return resetDone_ >= asked || exited_; });
    return AudioResult::Ok;
}

AudioResult StreamCore::Close() {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!queue_.empty()) return AudioResult::StillPlaying;
    closed_ = true;
    return AudioResult::Ok;
}

void StreamCore::RequestExit() {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    exit_ = true;
    cv_.notify_all();
}

void StreamCore::Settle() {
    std::unique_lock<std::mutex> lock(m_);
    if (exited_ || OnStreamThread()) return;
    const uint64_t asked = ++settleAsked_;
    cv_.notify_all();
    answer_.wait(lock, [&] { return settled_ >= asked || exited_; });
}

StreamWaveOut::StreamWaveOut(std::unique_ptr<PlaybackSink> sink, const WAVEFORMATEX& format, WaveDoneCallback done)
    : core_(std::make_shared<StreamCore>(std::move(sink), format, std::move(done))) {
    thread_ = std::thread([core = core_] { core->Run(); });
}

StreamWaveOut::~StreamWaveOut() {
    if (!core_) return;
    core_->Reset();
    finishThread();
}

void StreamWaveOut::finishThread() {
    core_->RequestExit();
    if (!thread_.joinable()) return;
    // A done notice that closes its own stream cannot wait for its thread: the thread
    // keeps the shared state alive and ends once the notice returns.
    if (core_->OnStreamThread())
        thread_.detach();
    else
        thread_.join();
}

AudioResult StreamWaveOut::Prepare(WaveBuffer* b) {
    if (!b || (!b->data && b->bytes)) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() | kWaveBufferPrepared;
    return AudioResult::Ok;
}

AudioResult StreamWaveOut::Unprepare(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() & ~kWaveBufferPrepared;
    return AudioResult::Ok;
}

AudioResult StreamWaveOut::Write(WaveBuffer* b) { return core_->Write(b); }
AudioResult StreamWaveOut::Pause() { return core_->SetPaused(true); }
AudioResult StreamWaveOut::Restart() { return core_->SetPaused(false); }
AudioResult StreamWaveOut::Reset() { return core_->Reset(); }

AudioResult StreamWaveOut::Close() {
    const AudioResult r = core_->Close();
    if (r == AudioResult::Ok) finishThread();
    return r;
}

const WAVEFORMATEX& StreamWaveOut::Format() const { return core_->format_; }

void StreamWaveOut::Settle() { core_->Settle(); }

std::weak_ptr<ClockedStream> StreamWaveOut::ClockedCore() const { return core_; }

void StreamWaveOut::Settle(const std::weak_ptr<StreamCore>& core) {
    if (auto c = core.lock()) c->Settle();
}

}  // namespace platform::audio
