/*
 * Plays a finished speech wave through a wave-out stream in buffers of about kBufferMs, keeping up
 * to kQueueDepth queued, and releases each recorded notice once a buffer ending at or after its
 * time has finished. Play queues and primes; OnDone, called for each returned buffer, refills the
 * queue and sends the due notices through SendDue, and the last buffer ends the playing. The event
 * mutex guards queue, positions and state but is let go before stream calls and notices; sending_
 * keeps notices in order across threads.
 */
#include "kernel/speech/SpokenPlayback.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/diag/Diagnostics.h"

namespace kernel {

using platform::audio::AudioResult;
using platform::audio::WaveBuffer;

CSpokenPlayback::CSpokenPlayback(CPlayerBase& player, platform::audio::AudioBackend* backend)
    : player_(player), backend_(backend ? backend : &platform::audio::SystemAudio()) {}

CSpokenPlayback::~CSpokenPlayback() { Stop(); }

bool CSpokenPlayback::IsPlaying() const {
    std::lock_guard lock(event_);
    return playing_;
}

uint32_t CSpokenPlayback::PlayedMs() const {
    std::lock_guard lock(event_);
    return playedMs_;
}

bool CSpokenPlayback::Play(platform::wave::WavData wave, std::vector<Notice> notices) {
    Stop();
    // A zero byte rate is refused because QueueNext divides by it.
    if (!platform::audio::IsPlayableFormat(wave.format) || wave.format.nAvgBytesPerSec == 0) return false;
    // Stable, so notices recorded at the same millisecond keep their order.
    std::stable_sort(notices.begin(), notices.end(), [](const Notice& a, const Notice& b) { return a.time < b.time; });
    std::unique_ptr<platform::audio::WaveOut> out;
    const AudioResult r = backend_->OpenWaveOut("", wave.format, [this](WaveBuffer* b) { OnDone(b); }, &out);
    if (r != AudioResult::Ok) {
        platform::diag::Printf("speech: cannot open the sound device: %s\n", platform::audio::AudioResultText(r));
        return false;
    }
    // Paused until the queue is filled and the time-0 notices are sent, so the audio cannot run
    // ahead of the face.
    out->Pause();
    {
        std::lock_guard lock(event_);
        wave_ = std::move(wave);
        notices_ = std::move(notices);
        nextNotice_ = nextByte_ = 0;
        playedMs_ = 0;
        out_ = std::move(out);
        playing_ = true;
        paused_ = false;
        for (int i = 0; i < kQueueDepth && QueueNext(); ++i) {
        }
    }
    player_.AudioStart();
    SendDue(0);
    bool empty;
    {
        std::lock_guard lock(event_);
        empty = queue_.empty();
    }
    if (auto s = stream()) s->Restart();
    if (empty) OnDone(nullptr);  // nothing to play: the end at once
    return true;
}

bool CSpokenPlayback::QueueNext() {
    const size_t total = wave_.data.size();
    const uint32_t block = std::max<uint32_t>(wave_.format.nBlockAlign, 1);
    if (!out_ || nextByte_ >= total) return false;
    // Example: 16-bit mono at 22050 Hz is 44100 bytes a second, giving 1764 bytes, already whole
    // blocks of 2, that end at 40 ms.
    size_t bytes = size_t(wave_.format.nAvgBytesPerSec) * kBufferMs / 1000;
    bytes = std::max<size_t>(bytes - bytes % block, block);
    bytes = std::min(bytes, total - nextByte_);
    auto q = std::make_unique<Queued>();
    // The header points into wave_.data, which must stay unchanged while buffers are queued; Play
    // replaces it only after Stop.
    q->header.data = reinterpret_cast<char*>(wave_.data.data() + nextByte_);
    q->header.bytes = uint32_t(bytes);
    nextByte_ += bytes;
    q->endMs = uint32_t(uint64_t(nextByte_) * 1000 / wave_.format.nAvgBytesPerSec);
    if (out_->Prepare(&q->header) != AudioResult::Ok) return false;
    if (out_->Write(&q->header) != AudioResult::Ok) {
        out_->Unprepare(&q->header);
        return false;
    }
    queue_.push_back(std::move(q));
    return true;
}

void CSpokenPlayback::SendDue(uint32_t upToMs) {
    std::lock_guard sending(sending_);
    for (;;) {
        Notice n;
        {
            std::lock_guard lock(event_);
            // playing_ is checked before each notice, so a Stop ends the sending between two
            // notices.
            if (!playing_ || nextNotice_ >= notices_.size() || notices_[nextNotice_].time > upToMs) return;
            n = notices_[nextNotice_++];
        }
        if (n.kind == Notice::kVisual) player_.Visual(n.time, 0, n.phone, 0, n.hasMouth ? n.mouth : nullptr);
        else player_.WordPosition(n.time, n.position);
    }
}

void CSpokenPlayback::OnDone(WaveBuffer* buffer) {
    uint32_t reached = 0;
    bool end = false;
    std::shared_ptr<platform::audio::WaveOut> closing;
    {
        std::lock_guard lock(event_);
        if (!playing_) return;
        if (buffer) {
            auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return &q->header == buffer; });
            // A buffer no longer in the queue is ignored.
            if (it == queue_.end()) return;
            reached = (*it)->endMs;
            if (out_) out_->Unprepare(buffer);
            queue_.erase(it);
            playedMs_ = reached;
            QueueNext();
        }
        end = queue_.empty();
    }
    // At the end every notice left is sent, even those timed past the audio.
    SendDue(end ? UINT32_MAX : reached);
    if (!end) return;
    {
        std::lock_guard lock(event_);
        // Stop may have run since the lock was let go; only one of them ends the playing.
        if (!playing_) return;
        playing_ = false;
        closing = std::move(out_);
    }
    if (closing) closing->Close();  // allowed from the stream's own notice
    closing.reset();  // the last reference may be this notice's own stream: it ends afterwards
    player_.TextDataDone();
    player_.AudioStop();
}

std::shared_ptr<platform::audio::WaveOut> CSpokenPlayback::stream() const {
    std::lock_guard lock(event_);
    // A copy, so the stream outlives a Stop that runs while the caller uses it.
    return out_;
}

// The stream waits for its own thread, which may be waiting for the event: never called
// with the event held.
void CSpokenPlayback::Pause() {
    auto s = stream();
    {
        std::lock_guard lock(event_);
        if (!playing_ || paused_ || !s) return;
        // playing_ stays true, so IsPlaying remains true while paused.
        paused_ = true;
    }
    s->Pause();
    player_.AudioStop();
}

void CSpokenPlayback::Resume() {
    auto s = stream();
    {
        std::lock_guard lock(event_);
        if (!playing_ || !paused_ || !s) return;
        paused_ = false;
    }
    s->Restart();
    player_.AudioStart();
}

void CSpokenPlayback::Stop() {
    std::shared_ptr<platform::audio::WaveOut> out;
    bool was;
    {
        std::lock_guard lock(event_);
        was = playing_;
        // Cleared first so the OnDone calls caused by Reset return at once, leaving the queue to
        // be unprepared here.
        playing_ = false;
        out = std::move(out_);
    }
    if (out) {
        out->Reset();  // every queued buffer comes back; the notices see the end and return
        {
            std::lock_guard lock(event_);
            for (auto& q : queue_) out->Unprepare(&q->header);
            queue_.clear();
        }
        out->Close();
    }
    {
        std::lock_guard lock(event_);
        queue_.clear();
    }
    // A notice being sent on the stream's thread is let finish: nothing follows the stop.
    { std::lock_guard sending(sending_); }
    if (was) player_.AudioStop();
}

}  // namespace kernel
