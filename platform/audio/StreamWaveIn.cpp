#include "platform/audio/StreamWaveIn.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

#include "platform/audio/null/TestClock.h"

namespace platform::audio {

// The state the stream's thread and its callers share; kept alive by both, so that a done
// notice may close and delete the stream that sent it.
class CaptureCore final : public ClockedStream {
public:
    CaptureCore(std::unique_ptr<CaptureSource> source, const WAVEFORMATEX& format, WaveDoneCallback done)
        : format_(format), source_(std::move(source)), done_(std::move(done)) {}

    void Run();
    bool OnStreamThread() const { return std::this_thread::get_id() == threadId_.load(); }

    AudioResult Add(WaveBuffer* b);
    AudioResult SetRunning(bool running);
    AudioResult Reset();
    AudioResult Close();
    void Settle() override;
    void RequestExit();
    int64_t Lost() const { return lost_.load(); }

    const WAVEFORMATEX format_;

private:
    uint32_t block() const { return std::max<uint16_t>(format_.nBlockAlign, 1); }
    void sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers);
    // Reads what the source holds into the head buffer; sends it when full. False when
    // nothing moved.
    bool fillHead(std::unique_lock<std::mutex>& lock);
    // Stops the source and takes in what it still holds (lock held).
    void stopSource(std::unique_lock<std::mutex>& lock);
    void applyRunning(std::unique_lock<std::mutex>& lock, bool running);
    void resetQueue(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<CaptureSource> source_;
    WaveDoneCallback done_;
    std::mutex m_;
    std::condition_variable cv_;
    std::condition_variable answer_;
    std::deque<WaveBuffer*> queue_;
    bool running_ = false, wantRunning_ = false;
    uint64_t resetAsked_ = 0, resetDone_ = 0;
    uint64_t settleAsked_ = 0, settled_ = 0;
    bool closed_ = false, exit_ = false, exited_ = false;
    std::atomic<int64_t> lost_{0};
    std::atomic<std::thread::id> threadId_{};
};

void CaptureCore::sendDone(std::unique_lock<std::mutex>& lock, const std::vector<WaveBuffer*>& buffers) {
    for (WaveBuffer* b : buffers) {
        b->flags = (b->flags.load() & ~kWaveBufferInQueue) | kWaveBufferDone;
        lock.unlock();
        if (done_) done_(b);
        lock.lock();
    }
}

bool CaptureCore::fillHead(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) {
        lock.unlock();
        const int64_t dropped = source_->Read(nullptr, INT64_MAX);
        lock.lock();
        lost_ += dropped;
        return false;
    }
    WaveBuffer* head = queue_.front();
    const int64_t room = (head->bytes - head->bytesRecorded) / block();
    int64_t got = 0;
    if (room > 0) {
        lock.unlock();
        got = source_->Read(head->data + head->bytesRecorded, room);
        lock.lock();
        head->bytesRecorded += static_cast<uint32_t>(got * block());
    }
    if (got < room) return got > 0;
    queue_.pop_front();
    sendDone(lock, {head});
    return true;
}

void CaptureCore::stopSource(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    source_->Stop();
    lock.lock();
    while (!queue_.empty() && fillHead(lock)) {
    }
    if (queue_.empty()) fillHead(lock);  // what no buffer takes is lost
}

void CaptureCore::applyRunning(std::unique_lock<std::mutex>& lock, bool running) {
    if (running == running_) return;
    running_ = running;
    if (running) {
        lock.unlock();
        source_->Start();
        lock.lock();
        return;
    }
    stopSource(lock);
    if (!queue_.empty() && queue_.front()->bytesRecorded > 0) {
        WaveBuffer* head = queue_.front();
        queue_.pop_front();
        sendDone(lock, {head});
    }
}

void CaptureCore::resetQueue(std::unique_lock<std::mutex>& lock) {
    if (running_) {
        running_ = wantRunning_ = false;
        stopSource(lock);
    }
    std::vector<WaveBuffer*> taken(queue_.begin(), queue_.end());
    queue_.clear();
    sendDone(lock, taken);
}

void CaptureCore::Run() {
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
        if (wantRunning_ != running_) {
            applyRunning(lock, wantRunning_);
            answer_.notify_all();
            continue;
        }
        if (running_ && fillHead(lock)) continue;
        settled_ = settleAsked_;
        answer_.notify_all();
        int64_t wanted = -1;
        if (running_)
            wanted = queue_.empty() ? std::max<int64_t>(format_.nSamplesPerSec / 50, 1)
                                    : std::max<int64_t>((queue_.front()->bytes - queue_.front()->bytesRecorded) / block(), 1);
        if (exit_ || resetDone_ != resetAsked_ || wantRunning_ != running_) continue;
        source_->Wait(lock, cv_, wanted);
    }
    lock.unlock();
    source_->Close();
    lock.lock();
    exited_ = true;
    answer_.notify_all();
}

AudioResult CaptureCore::Add(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!b->Has(kWaveBufferPrepared)) return AudioResult::Unprepared;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = (b->flags.load() & ~kWaveBufferDone) | kWaveBufferInQueue;
    b->bytesRecorded = 0;
    queue_.push_back(b);
    cv_.notify_all();
    return AudioResult::Ok;
}

AudioResult CaptureCore::SetRunning(bool running) {
    std::unique_lock<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    wantRunning_ = running;
    if (OnStreamThread()) {
        applyRunning(lock, running);
        return AudioResult::Ok;
    }
    cv_.notify_all();
    answer_.wait(lock, [&] { return running_ == wantRunning_ || exited_; });
    return AudioResult::Ok;
}

AudioResult CaptureCore::Reset() {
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

AudioResult CaptureCore::Close() {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return AudioResult::InvalidHandle;
    if (!queue_.empty()) return AudioResult::StillPlaying;
    closed_ = true;
    return AudioResult::Ok;
}

void CaptureCore::RequestExit() {
    std::lock_guard<std::mutex> lock(m_);
    closed_ = true;
    exit_ = true;
    cv_.notify_all();
}

void CaptureCore::Settle() {
    std::unique_lock<std::mutex> lock(m_);
    if (exited_ || OnStreamThread()) return;
    const uint64_t asked = ++settleAsked_;
    cv_.notify_all();
    answer_.wait(lock, [&] { return settled_ >= asked || exited_; });
}

StreamWaveIn::StreamWaveIn(std::unique_ptr<CaptureSource> source, const WAVEFORMATEX& format, WaveDoneCallback done)
    : core_(std::make_shared<CaptureCore>(std::move(source), format, std::move(done))) {
    thread_ = std::thread([core = core_] { core->Run(); });
}

StreamWaveIn::~StreamWaveIn() {
    if (!core_) return;
    core_->Reset();
    finishThread();
}

void StreamWaveIn::finishThread() {
    core_->RequestExit();
    if (!thread_.joinable()) return;
    if (core_->OnStreamThread())
        thread_.detach();
    else
        thread_.join();
}

AudioResult StreamWaveIn::Prepare(WaveBuffer* b) {
    if (!b || (!b->data && b->bytes)) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() | kWaveBufferPrepared;
    return AudioResult::Ok;
}

AudioResult StreamWaveIn::Unprepare(WaveBuffer* b) {
    if (!b) return AudioResult::InvalidParameter;
    if (b->Has(kWaveBufferInQueue)) return AudioResult::StillPlaying;
    b->flags = b->flags.load() & ~kWaveBufferPrepared;
    return AudioResult::Ok;
}

AudioResult StreamWaveIn::AddBuffer(WaveBuffer* b) { return core_->Add(b); }
AudioResult StreamWaveIn::Start() { return core_->SetRunning(true); }
AudioResult StreamWaveIn::Stop() { return core_->SetRunning(false); }
AudioResult StreamWaveIn::Reset() { return core_->Reset(); }

AudioResult StreamWaveIn::Close() {
    const AudioResult r = core_->Close();
    if (r == AudioResult::Ok) finishThread();
    return r;
}

const WAVEFORMATEX& StreamWaveIn::Format() const { return core_->format_; }
int64_t StreamWaveIn::LostFrames() const { return core_->Lost(); }
std::weak_ptr<ClockedStream> StreamWaveIn::ClockedCore() const { return core_; }

}  // namespace platform::audio
