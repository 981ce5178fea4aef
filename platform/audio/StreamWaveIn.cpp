/*
 * Records into caller buffers on the stream thread. CaptureCore reads whole frames from a
 * CaptureSource into the head queued buffer, and sends the buffer done when it is full, when
 * recording stops with data in it, or on a reset. While the source runs with no buffer queued,
 * captured frames are drained and counted as lost. StreamWaveIn forwards each call to the core,
 * which it shares with the thread through a shared_ptr.
 */
#include "platform/audio/StreamWaveIn.h"

#include <algorithm>
#include <atomic>

#include "platform/audio/StreamThreadCore.h"

namespace platform::audio {

// The recording side of the stream's thread; its switch is "running".
class CaptureCore final : public StreamThreadCore {
public:
    CaptureCore(std::unique_ptr<CaptureSource> source, const WAVEFORMATEX& format, WaveDoneCallback done)
        : StreamThreadCore(format, std::move(done)), source_(std::move(source)) {}

    int64_t Lost() const { return lost_.load(); }

private:
    // This is never 0, so the frame division in fillHead cannot divide by zero when nBlockAlign is
    // 0.
    uint32_t block() const { return std::max<uint16_t>(format_.nBlockAlign, 1); }
    // Reads what the source holds into the head buffer; sends it when full. False when
    // nothing moved.
    bool fillHead(std::unique_lock<std::mutex>& lock);
    // Stops the source and takes in what it still holds (lock held).
    void stopSource(std::unique_lock<std::mutex>& lock);

    void resetQueue(std::unique_lock<std::mutex>& lock) override;
    void applySwitch(std::unique_lock<std::mutex>& lock, bool running) override;
    bool work(std::unique_lock<std::mutex>& lock) override { return switch_ && fillHead(lock); }
    void waitForDevice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) override;
    void closeDevice() override { source_->Close(); }
    void onQueued(WaveBuffer* b) override { b->bytesRecorded = 0; }

    std::unique_ptr<CaptureSource> source_;
    std::atomic<int64_t> lost_{0};
};

// The lock is released around Read, as the source contract requires. Only whole frames fit: with
// 4410 bytes, block 4 and nothing recorded, room is 1102 frames. When those arrive, the buffer
// goes back with 4408 bytes recorded. A buffer smaller than one block has room 0 and is sent back
// at once, empty.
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
    // A partly filled buffer stays at the head; the result says whether any frames arrived.
    if (got < room) return got > 0;
    queue_.pop_front();
    sendDone(lock, {head});
    return true;
}

// The source keeps frames captured before Stop readable, so queued buffers are filled until one is
// left unfilled or none remain. If the queue runs out, the remaining frames are drained and added
// to lost_.
void CaptureCore::stopSource(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    source_->Stop();
    lock.lock();
    while (!queue_.empty() && fillHead(lock)) {
    }
    if (queue_.empty()) fillHead(lock);  // what no buffer takes is lost
}

// Stopping returns a partly filled head buffer at once, so recorded sound does not wait for a
// restart. An empty head stays queued.
void CaptureCore::applySwitch(std::unique_lock<std::mutex>& lock, bool running) {
    if (running == switch_) return;
    switch_ = running;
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

// wantSwitch_ is cleared too; otherwise run() would see it differ from switch_ and restart
// recording after the reset. Each buffer goes back with whatever bytesRecorded it reached.
void CaptureCore::resetQueue(std::unique_lock<std::mutex>& lock) {
    if (switch_) {
        switch_ = wantSwitch_ = false;
        stopSource(lock);
    }
    std::vector<WaveBuffer*> taken(queue_.begin(), queue_.end());
    queue_.clear();
    sendDone(lock, taken);
}

// While running with no buffer, the wait is limited to 1/50 s of frames (882 at 44100 Hz), so lost
// frames keep being drained; with a buffer, it is limited to the frames that fill the head. While
// stopped, there is no limit.
void CaptureCore::waitForDevice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) {
    int64_t wanted = -1;
    if (switch_)
        wanted = queue_.empty() ? std::max<int64_t>(format_.nSamplesPerSec / 50, 1)
                                : std::max<int64_t>((queue_.front()->bytes - queue_.front()->bytesRecorded) / block(), 1);
    source_->Wait(lock, cv, wanted);
}

// The thread starts in the constructor and shares the core, so the core lives until both the
// thread and this object are done with it.
StreamWaveIn::StreamWaveIn(std::unique_ptr<CaptureSource> source, const WAVEFORMATEX& format, WaveDoneCallback done)
    : core_(std::make_shared<CaptureCore>(std::move(source), format, std::move(done))) {
    thread_ = StreamThreadCore::StartThread(core_);
}

// Queued buffers get their done notices and the thread ends before the object goes.
StreamWaveIn::~StreamWaveIn() {
    if (core_) core_->DropThread(thread_);
}

AudioResult StreamWaveIn::Prepare(WaveBuffer* b) { return StreamThreadCore::PrepareBuffer(b); }
AudioResult StreamWaveIn::Unprepare(WaveBuffer* b) { return StreamThreadCore::UnprepareBuffer(b); }
AudioResult StreamWaveIn::AddBuffer(WaveBuffer* b) { return core_->Enqueue(b); }
AudioResult StreamWaveIn::Start() { return core_->SetSwitch(true); }
AudioResult StreamWaveIn::Stop() { return core_->SetSwitch(false); }
AudioResult StreamWaveIn::Reset() { return core_->Reset(); }

// With buffers still queued, this answers StillPlaying and leaves the thread running.
AudioResult StreamWaveIn::Close() { return core_->CloseThread(thread_); }

const WAVEFORMATEX& StreamWaveIn::Format() const { return core_->format_; }
// This counts frames drained while running with no buffer queued, and frames left over after Stop
// that no buffer could take.
int64_t StreamWaveIn::LostFrames() const { return core_->Lost(); }
std::weak_ptr<ClockedStream> StreamWaveIn::ClockedCore() const { return core_; }

}  // namespace platform::audio
