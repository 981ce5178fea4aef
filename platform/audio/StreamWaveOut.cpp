/*
 * Adapts a PlaybackSink to the shared stream thread for playing. StreamCore writes the queued
 * buffers' frames to the sink and keeps queueStart_, the sink frame count where the head buffer
 * begins. It pops and returns the head buffer once the sink's played count passes that buffer's
 * end. StreamWaveOut forwards each call to the shared core, whose thread runs work and
 * waitForDevice under the stream lock. Played and Write run with the lock released, so the queue
 * is checked again after relocking.
 */
#include "platform/audio/StreamWaveOut.h"

#include <algorithm>

#include "platform/audio/StreamThreadCore.h"

namespace platform::audio {

// The playing side of the stream's thread; its switch is "paused".
class StreamCore final : public StreamThreadCore {
public:
    StreamCore(std::unique_ptr<PlaybackSink> sink, const WAVEFORMATEX& format, WaveDoneCallback done)
        : StreamThreadCore(format, std::move(done)), sink_(std::move(sink)) {}

private:
    // Whole frames only; the max of 1 keeps a zero nBlockAlign from dividing by zero. Example:
    // 4410 bytes at nBlockAlign 4 gives 1102 frames.
    int64_t framesOf(const WaveBuffer* b) const { return b->bytes / std::max<uint16_t>(format_.nBlockAlign, 1); }
    // Lock held: returns every queued buffer (sent after unlocking).
    std::vector<WaveBuffer*> takeQueue();
    bool sendOneDone(std::unique_lock<std::mutex>& lock);
    bool writeSome(std::unique_lock<std::mutex>& lock);

    void resetQueue(std::unique_lock<std::mutex>& lock) override { sendDone(lock, takeQueue()); }
    void applySwitch(std::unique_lock<std::mutex>& lock, bool paused) override;
    bool work(std::unique_lock<std::mutex>& lock) override { return sendOneDone(lock) || writeSome(lock); }
    void waitForDevice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) override;
    void closeDevice() override { sink_->Close(); }

    std::unique_ptr<PlaybackSink> sink_;
    int64_t queueStart_ = 0;  // sink frame at which the head buffer begins
};

// Drop runs before Written is read because the sink may lower its written count while dropping.
// The next buffer then starts at offset 0.
std::vector<WaveBuffer*> StreamCore::takeQueue() {
    std::vector<WaveBuffer*> taken(queue_.begin(), queue_.end());
    queue_.clear();
    sink_->Drop();
    queueStart_ = sink_->Written();
    return taken;
}

// Returns at once when the state is unchanged, so the sink is never paused or restarted twice in a
// row.
void StreamCore::applySwitch(std::unique_lock<std::mutex>&, bool paused) {
    if (paused == switch_) return;
    if (paused)
        sink_->Pause();
    else
        sink_->Restart();
    switch_ = paused;
}

// Example: queueStart_ 1000 and a 500-frame head. Played 1499 keeps the head queued; 1500 pops it
// and moves queueStart_ to 1500. The head is checked again after relocking because the queue may
// change while Played runs.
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

// offset is how far writing has got past the head's start. Example: buffers of 300 and 500 frames,
// queueStart_ 0, Written 400. The first buffer is skipped with offset 100 left, and 400 frames are
// written from frame 100 of the second. Returns false while paused or when nothing more can be
// written.
bool StreamCore::writeSome(std::unique_lock<std::mutex>& lock) {
    if (switch_) return false;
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

void StreamCore::waitForDevice(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) {
    int64_t ahead = -1;
    // ahead is the number of frames until the head buffer ends, clamped at 0. -1 (paused or empty
    // queue) tells the sink to wait for the condition variable alone.
    if (!switch_ && !queue_.empty()) ahead = std::max<int64_t>(queueStart_ + framesOf(queue_.front()) - sink_->Played(), 0);
    sink_->Wait(lock, cv, ahead);
}

StreamWaveOut::StreamWaveOut(std::unique_ptr<PlaybackSink> sink, const WAVEFORMATEX& format, WaveDoneCallback done)
    : core_(std::make_shared<StreamCore>(std::move(sink), format, std::move(done))) {
    thread_ = StreamThreadCore::StartThread(core_);
}

StreamWaveOut::~StreamWaveOut() {
    if (core_) core_->DropThread(thread_);
}

AudioResult StreamWaveOut::Prepare(WaveBuffer* b) { return StreamThreadCore::PrepareBuffer(b); }
AudioResult StreamWaveOut::Unprepare(WaveBuffer* b) { return StreamThreadCore::UnprepareBuffer(b); }
AudioResult StreamWaveOut::Write(WaveBuffer* b) { return core_->Enqueue(b); }
AudioResult StreamWaveOut::Pause() { return core_->SetSwitch(true); }
AudioResult StreamWaveOut::Restart() { return core_->SetSwitch(false); }
AudioResult StreamWaveOut::Reset() { return core_->Reset(); }

AudioResult StreamWaveOut::Close() { return core_->CloseThread(thread_); }

const WAVEFORMATEX& StreamWaveOut::Format() const { return core_->format_; }

void StreamWaveOut::Settle() { core_->Settle(); }

std::weak_ptr<ClockedStream> StreamWaveOut::ClockedCore() const { return core_; }

// Does nothing once the stream is gone.
void StreamWaveOut::Settle(const std::weak_ptr<StreamCore>& core) {
    if (auto c = core.lock()) c->Settle();
}

}  // namespace platform::audio
