/*
 * Plays a caller's PCM block on a wave-out device in buffers cut at visual key times, and reports
 * each buffer's key as it starts to sound. Open stores format, samples and keys and opens the
 * device or keeps one of the same format; Start finds the key in force at the start time, queues a
 * first batch of buffers and restarts the device. Each finished buffer handed to OnBufferDone is
 * freed, the next buffer's key is announced, one more buffer is queued, and the run ends when the
 * queue empties. queue_, returned_ and nextKey_ are guarded by queueLock_, and run_ tags every
 * buffer so buffers from an earlier run are only freed.
 */
#include "voxbench/playback/WavePlayback.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/audio/AudioSystem.h"
#include "platform/win/User.h"
#include "voxbench/WaveNotify.h"

namespace voxbench {

namespace audio = platform::audio;
namespace win = platform::win;

// One buffer handed to the device; it owns a copy of its bytes.
struct CWavePlayback::Record {
    // The key in force where this buffer starts to sound; beginMs is that moment, firstByte its
    // offset into the samples, and run the run it was queued in.
    int keyIndex = 0;
    audio::WaveBuffer header;
    std::unique_ptr<char[]> data;
    uint32_t beginMs = 0;
    uint32_t firstByte = 0;
    uint32_t run = 0;
};

namespace {

// Compares every field that decides how the bytes sound; cbSize and any extra format bytes are not
// compared.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
           a.wBitsPerSample == b.wBitsPerSample;
}

}  // namespace

CWavePlayback::CWavePlayback(CWaveNotify* notify, audio::AudioBackend* backend)
    : notify_(notify), backend_(backend) {}

CWavePlayback::~CWavePlayback() { CloseDevice(); }

void CWavePlayback::SetNotifyWindow(win::HWND window) { notifyWindow_ = window; }

void CWavePlayback::SetAudioBackend(audio::AudioBackend* backend) {
    // The backend is kept while a device is open, since that device came from the old backend.
    if (!device_) backend_ = backend;
}

YKVISUALINFO CWavePlayback::VisualOf(const VisualKey& key) {
    YKVISUALINFO v{};
    v.size = 24;
    v.mouthPresent = uint32_t(key.mouthPresent);
    // A closed mouth ignores the key's mouth values and uses fixed ones.
    if (key.closeMouth) {
        v.mouthHeight = 0, v.mouthWidth = 128, v.mouthTension = 0;
    } else {
        v.mouthHeight = key.mouthHeight, v.mouthWidth = key.mouthWidth, v.mouthTension = key.mouthTension;
    }
    v.level = int16_t(key.expressionLevel);
    v.expression = int16_t(key.expressionIndex);
    v.time = uint32_t(key.time);
    return v;
}

int CWavePlayback::Open(const WAVEFORMATEX* format, const uint8_t* samples, uint32_t sampleBytes,
                        const VisualKey* keys, int keyCount, DoneFunction done) {
    // Invalid input returns 0 before any state changes.
    if (!format || !samples || !keys || keyCount < 1) return 0;
    queuedBytes_ = 0;
    firstBuffer_ = 1;
    samples_ = samples;
    sampleBytes_ = sampleBytes;
    // Stop(0) resets the device but keeps it open; it also clears format_, so format_ must be
    // assigned after it.
    Stop(0);
    // A device open for another format cannot play these samples.
    if (device_ && !SameFormat(device_->Format(), *format)) Stop(1);
    format_ = *format;
    keys_ = keys;
    keyCount_ = keyCount;
    // A reused device keeps the done handler bound when it was first opened; the done passed now
    // is not used.
    if (device_) return 1;

    audio::AudioBackend& backend = backend_ ? *backend_ : audio::SystemAudio();
    audio::WinWaveNotifyWindow window(done ? nullptr : notifyWindow_);
    std::unique_ptr<audio::WaveOut> out;
    const audio::AudioResult r = backend.OpenWaveOut(
        "", *format_,
        [this, done, window](audio::WaveBuffer* b) mutable {
            // With neither a function nor a window nobody hears of it: the buffer waits for
            // a closing Stop.
            if (done)
                done(this, b);
            else if (window.Window())
                window.PostDone(b);
        },
        &out);
    if (r != audio::AudioResult::Ok) {
        // Clears format_ again, so with no device and no format QueueNextLocked returns -1.
        Stop(0);
        return 0;
    }
    device_ = std::move(out);
    return 1;
}

int CWavePlayback::Start(uint32_t startMs, uint32_t endMs) {
    if (!device_) return 0;
    // Pausing first lets all of the first buffers be written before any of them plays.
    device_->Pause();
    if (notify_) notify_->AudioStart();
    int next = 0;
    // next becomes the last key at or before startMs, or 0 if there is none: with keys at 0, 100
    // and 250 and startMs 120, next is 1.
    for (int i = 0; i < keyCount_; ++i) {
        if (int64_t(keys_[i].time) > int64_t(startMs)) break;
        next = i;
    }
    playing_ = 1;
    endTime_ = endMs;
    {
        std::lock_guard lock(queueLock_);
        ++run_;
        // Their notices still arrive; finding them in returned_ makes OnBufferDone only free them.
        returned_.splice(returned_.end(), queue_);  // what an earlier run still waits for
        nextKey_ = next;
    }
    bool empty;
    // Each pass queues one buffer and stops on -1 or when nextKey_ does not move; a returned
    // keyCount_ makes the next pass return -1.
    for (int pass = 0; pass < kStartBuffers; ++pass) {
        std::lock_guard lock(queueLock_);
        const int passed = nextKey_;
        nextKey_ = QueueNextLocked(passed, startMs);
        if (nextKey_ < 0 || nextKey_ == passed) break;
    }
    {
        std::lock_guard lock(queueLock_);
        empty = queue_.empty();
    }
    device_->Restart();
    // A run with nothing to play (it starts at or after its end) ends at once rather than
    // staying marked as playing with no buffer to end it. The end message is posted: the
    // caller marks itself playing when Start returns, and the message must come after that.
    if (empty) {
        playing_ = 0;
        if (notify_) notify_->AudioStop();
        if (notifyWindow_ && win::IsWindow(notifyWindow_)) win::PostMessage(notifyWindow_, kEndOfPlayMessage, 0, 0);
        Stop(1);
    }
    return 1;
}

// With 44100 bytes/s and block 2, 10 ms gives 441 bytes, rounded up to 442; the result is capped
// to whole blocks of sampleBytes_.
uint32_t CWavePlayback::BytePosition(int64_t ms) const {
    if (!format_ || ms <= 0) return 0;
    const int64_t align = std::max<int64_t>(format_->nBlockAlign, 1);
    int64_t bytes = ms * int64_t(format_->nAvgBytesPerSec) / 1000;
    bytes = (bytes + align - 1) / align * align;
    // Never past the samples there are.
    return uint32_t(std::min<int64_t>(bytes, int64_t(sampleBytes_) / align * align));
}

int CWavePlayback::QueueNext(int k, uint32_t t) {
    std::lock_guard lock(queueLock_);
    return QueueNextLocked(k, t);
}

int CWavePlayback::QueueNextLocked(int k, uint32_t t) {
    // -1 tells callers to stop queueing: no device or format, a key out of range, or t at or past
    // the end.
    if (!device_ || !format_ || k < 0 || k >= keyCount_ || t >= endTime_) return -1;
    const int64_t end = endTime_;
    int start = k;
    // A key exactly at t starts the buffer there; otherwise the buffer begins at the key before
    // and is trimmed to t below.
    if (int64_t(keys_[k].time) == int64_t(t)) ++start;
    int64_t begin = start == 0 ? 0 : std::max<int64_t>(keys_[start - 1].time, 0);

    // The buffer reaches the first key at least 10 ms on that is not before t.
    int64_t span = 0;
    int next = start;
    // If no key qualifies, the span runs to the last key.
    for (int i = start; i < keyCount_; ++i) {
        span = int64_t(keys_[i].time) - begin;
        next = i + 1;
        if (span >= kShortestBufferMs && int64_t(keys_[i].time) >= int64_t(t)) break;
    }
    bool last = false;
    if (begin + span >= end) {
        span = end - begin;
        last = true;
    }
    if (int64_t(t) > begin) {
        span -= int64_t(t) - begin;
        begin = t;
    }
    // When t lies past the chosen keys, the buffer runs from t to the end; a zero span means
    // nothing is left.
    if (span <= 0) {
        span = end - begin;
        last = true;
        if (span == 0) return keyCount_;
    }

    const uint32_t endByte = BytePosition(begin + span);
    // Only the first buffer after Open starts from a computed byte; later ones continue at
    // queuedBytes_, so rounding never leaves a gap or overlap between buffers.
    if (firstBuffer_) {
        queuedBytes_ = BytePosition(begin);
        firstBuffer_ = 0;
    }
    if (endByte <= queuedBytes_) return keyCount_;

    auto record = std::make_unique<Record>();
    // The key in force where the buffer starts to sound.
    int keyIndex = start > 0 ? start - 1 : 0;
    while (keyIndex + 1 < keyCount_ && int64_t(keys_[keyIndex + 1].time) <= begin) ++keyIndex;
    record->keyIndex = keyIndex;
    record->beginMs = uint32_t(begin);
    record->firstByte = queuedBytes_;
    record->run = run_;
    const uint32_t bytes = endByte - queuedBytes_;
    // Without nothrow a failed allocation would throw out of the lock; here it just ends queueing.
    record->data.reset(new (std::nothrow) char[bytes]);
    if (!record->data) return keyCount_;
    // Mute writes silence: 0x80 for unsigned 8-bit samples, 0 otherwise.
    if (mute_)
        std::memset(record->data.get(), format_->wBitsPerSample == 8 ? 0x80 : 0, bytes);
    else
        std::memcpy(record->data.get(), samples_ + queuedBytes_, bytes);
    queuedBytes_ = endByte;
    record->header.data = record->data.get();
    record->header.bytes = bytes;
    // The run rides in the header so a notice can be matched by both address and run, since a new
    // run may reuse an address.
    record->header.user = record->run;
    // On failure the record is freed on return and the caller gets the key index instead of the
    // next key.
    if (device_->Prepare(&record->header) != audio::AudioResult::Ok) return keyIndex;
    if (device_->Write(&record->header) != audio::AudioResult::Ok) {
        device_->Unprepare(&record->header);
        return keyIndex;
    }
    queue_.push_back(std::move(record));
    // keyCount_ after the last buffer makes the following call return -1.
    return last || next < 0 ? keyCount_ : next;
}

void CWavePlayback::FreeRecord(Record& record) {
    // Only unprepares; the bytes are freed when the record is erased.
    if (device_ && record.header.Has(audio::kWaveBufferPrepared)) device_->Unprepare(&record.header);
}

void CWavePlayback::OnBufferDone(win::WPARAM w, win::LPARAM l) {
    const auto* buffer = reinterpret_cast<const audio::WaveBuffer*>(l);
    const auto run = uint32_t(w);
    // l carries the buffer address and w the run it was queued in.
    const auto same = [&](const std::unique_ptr<Record>& r) { return &r->header == buffer && r->run == run; };
    bool announce = false, ended = false;
    YKVISUALINFO visual{};
    uint32_t word = 0, end = 0;
    {
        std::lock_guard lock(queueLock_);
        // A buffer of an earlier run is only freed; one freed already is not looked at.
        if (auto it = std::find_if(returned_.begin(), returned_.end(), same); it != returned_.end()) {
            FreeRecord(**it);
            returned_.erase(it);
            return;
        }
        auto it = std::find_if(queue_.begin(), queue_.end(), same);
        if (it == queue_.end()) return;
        if (playing_) {
            // The following buffer is the one now starting, so its key and start time are
            // announced.
            if (auto following = std::next(it); following != queue_.end() && (*following)->keyIndex < keyCount_) {
                visual = VisualOf(keys_[(*following)->keyIndex]);
                word = (*following)->beginMs;
                announce = true;
            }
        }
        FreeRecord(**it);
        queue_.erase(it);
        if (playing_) {
            // t of 0 queues from nextKey_ without trimming the buffer's start.
            const int k = QueueNextLocked(nextKey_, 0);
            if (k >= 0) nextKey_ = k;
        }
        // An empty queue ends the run, and endTime_ is reported as the final word position.
        if (queue_.empty()) {
            playing_ = 0;
            ended = true;
            end = endTime_;
        }
    }
    // The notifications go out with the lock released: a host may stop or start a run in them.
    if (announce && notify_) {
        notify_->Visual(&visual);
        notify_->WordPosition(word);
    }
    if (ended) {
        if (notify_) {
            notify_->WordPosition(end);
            notify_->AudioStop();
        }
        SendEndOfPlay();
    }
    // Checked again under the lock: a host may have started a new run in a notification, and then
    // the device must stay open.
    bool idle;
    {
        std::lock_guard lock(queueLock_);
        idle = !playing_ && queue_.empty();
    }
    if (idle && device_) Stop(1);
}

int CWavePlayback::Stop(int close) {
    // Without close, the records stay queued until their notices return and are then freed without
    // refilling, since playing_ is 0.
    const int wasPlaying = playing_;
    playing_ = 0;
    if (device_) device_->Reset();  // every buffer on the device comes back through its notice
    if (close) {
        CloseDevice();
        // The end is reported only if a run was playing.
        if (wasPlaying) {
            SendEndOfPlay();
            if (notify_) notify_->AudioStop();
        }
    }
    format_.reset();
    return 1;
}

void CWavePlayback::CloseDevice() {
    playing_ = 0;
    // Resetting first takes every buffer back from the device before its record is unprepared and
    // freed.
    if (device_) device_->Reset();
    {
        std::lock_guard lock(queueLock_);
        nextKey_ = 0;
        for (auto& r : queue_) FreeRecord(*r);
        for (auto& r : returned_) FreeRecord(*r);
        queue_.clear();
        returned_.clear();
    }
    if (device_) {
        device_->Close();
        device_.reset();
    }
}

void CWavePlayback::SendEndOfPlay() {
    // Sent rather than posted, so the window has handled the end before this returns, unlike the
    // posted message in Start.
    if (notifyWindow_ && win::IsWindow(notifyWindow_)) win::SendMessage(notifyWindow_, kEndOfPlayMessage, 0, 0);
}

// Reports every key at once, without audio.
void CWavePlayback::RunKeys(const VisualKey* keys, int keyCount) {
    if (!notify_) return;
    notify_->AudioStart();
    for (int i = 0; keys && i < keyCount; ++i) {
        YKVISUALINFO v = VisualOf(keys[i]);
        notify_->Visual(&v);
        notify_->WordPosition(static_cast<unsigned long>(keys[i].time));
    }
    notify_->AudioStop();
}

std::vector<CWavePlayback::QueuedBuffer> CWavePlayback::Queue() const {
    // Returns a copy taken under the lock, so callers never touch live records.
    std::lock_guard lock(queueLock_);
    std::vector<QueuedBuffer> out;
    for (const auto& r : queue_) out.push_back({r->keyIndex, r->beginMs, r->firstByte, r->header.bytes});
    return out;
}

}  // namespace voxbench
