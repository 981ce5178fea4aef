/*
 * Plays a voice script's audio through a wave-out device, one buffer per span between keys. Open
 * keeps the caller's parameters, data and keys and opens the device; Start queues up to eight
 * buffers; each finished buffer reaches OnBufferDone, through the notify window or from the
 * device's thread, which poses the player with the next buffer's key, reports the word position
 * and queues one more. An empty queue ends the voice: TextDataDone, then Close. event_ guards the
 * queue and the decoders, deviceMutex_ only the device pointer, closeMutex_ each Close.
 */
#include "kernel/player/WavePlayer.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/audio/AudioSystem.h"
#include "platform/diag/Diagnostics.h"
#include "scriptfile/celp/Celp.h"

namespace kernel {

using platform::audio::AudioResult;
using platform::audio::WaveBuffer;
using platform::audio::WaveOut;

namespace {

constexpr int kQueueDepth = 8;          // buffers queued at the start
constexpr int kMinSpanMs = 24;          // a buffer runs to a key more than this after its start
constexpr int kCelpRate = 8000;
// 8000 samples a second are 8 a millisecond; decodeCelp turns ms into samples with it.
constexpr int kCelpSamplesPerMs = 8;
constexpr size_t kScratchSamples = 8192;
// 64 MiB, the most one buffer may hold.
constexpr int64_t kLongestBufferBytes = int64_t(64) << 20;

// Set while a done notice runs on this thread, so that a Close it starts gives way to one
// that another thread has already begun.
thread_local bool tInDoneNotice = false;

}  // namespace

CWavePlayer::CWavePlayer(CPlayerBase* player, platform::audio::AudioBackend* backend)
    : player_(player), backend_(backend ? backend : &platform::audio::SystemAudio()) {}

// Close without pumping; the CELP decoder and its tables are freed only if they were made.
CWavePlayer::~CWavePlayer() {
    Close(0);
    if (celp_) CelpFreeDecoder(celp_);
    if (celpTables_) CelpFreeTables();
}

// Callers get their own reference, so a device they hold stays alive even after Close clears
// device_.
std::shared_ptr<WaveOut> CWavePlayer::device() const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    return device_;
}

bool CWavePlayer::IsOpen() const { return device() != nullptr; }

// Rounds up: 8001 samples at 8000 Hz give (8,001,000 + 7,999) / 8000 = 1001 ms. CELP always counts
// at 8000 Hz, and a rate below 1 is taken as 1 to avoid dividing by zero.
int64_t CWavePlayer::voiceEndMs() const {
    const int64_t rate = codec_ == 2 ? kCelpRate : std::max(param_->sampleRate, 1);
    const int64_t samples = std::max<int64_t>(param_->sampleCount, 0);
    return (samples * 1000 + rate - 1) / rate;
}

int CWavePlayer::Open(const TPSVOICEPARAM* param, const void* data, const int* keyCount, const TPSKEY* keys,
                      int codec) {
    // Null arguments are refused before anything else is touched.
    if (!param || !data || !keyCount || !keys) return 0;
    // The previous stream is fully closed before its pointers are replaced.
    Close(0);
    param_ = param;
    data_ = static_cast<const uint8_t*>(data);
    keyCount_ = keyCount;
    keys_ = keys;
    codec_ = codec;
    if (codec == 1) {
        if (!delta_.SetStream(data, param)) return 0;
        delta_.Prepare();
        // A negative sample rate becomes 0 for the format.
        format_ = platform::wave::MakePcmFormat(static_cast<uint32_t>(std::max(param->sampleRate, 0)),
                                                param->bitsPerSample, 1);
    } else if (codec == 2) {
        // A fresh decoder for a fresh stream: the CELP synthesis carries state between frames.
        if (celp_) CelpFreeDecoder(celp_);
        celp_ = nullptr;
        // Frame count, sample position and leftover restart at zero with the new stream.
        celpFrames_ = celpPosition_ = 0;
        celpLeftover_.clear();
        format_ = platform::wave::MakePcmFormat(kCelpRate, 16, 1);
    } else {
        return 0;
    }
    std::unique_ptr<WaveOut> out;
    // The callback looks up the notify window at each notice, so a window set later takes the
    // notices of this stream too; without one, OnBufferDone runs on the device's thread.
    const AudioResult r = backend_->OpenWaveOut(
        "", format_,
        [this](WaveBuffer* b) {
            if (platform::audio::WaveNotifyWindow* w = window_.load())
                w->PostDone(b);
            else
                OnBufferDone(b);
        },
        &out);
    // Close clears the codec state already stored, leaving the player closed.
    if (r != AudioResult::Ok) {
        platform::diag::Printf("wave player: cannot open the sound device: %s\n",
                               platform::audio::AudioResultText(r));
        Close(0);
        return 0;
    }
    // The device is published only once fully opened, so IsOpen stays false until then.
    std::lock_guard<std::mutex> lock(deviceMutex_);
    device_ = std::move(out);
    return 1;
}

// The device is paused while the first buffers are written, so playing starts only at Restart with
// the queue filled.
int CWavePlayer::Start() {
    auto out = device();
    if (!out) return 0;
    out->Pause();
    if (player_) player_->AudioStart();
    bool empty;
    {
        std::lock_guard<std::mutex> lock(event_);
        lastWord_ = -1;
        nextKey_ = 0;
        playing_ = true;
        // QueueNext returns -1 when no buffer can be made; returning the same key means the device
        // refused it, which ends the filling with nextKey_ still on that key.
        for (int i = 0; i < kQueueDepth; ++i) {
            const int k = QueueNext(nextKey_);
            if (k < 0) {
                nextKey_ = -1;
                break;
            }
            if (k == nextKey_) break;
            nextKey_ = k;
        }
        empty = queue_.empty();
    }
    out->Restart();
    // A voice with nothing to play ends at once rather than leaving the player waiting for
    // a notice that never comes.
    if (empty) endOfVoice();
    return 1;
}

int CWavePlayer::Pause() {
    auto out = device();
    if (!out) return 0;
    out->Pause();
    if (player_) player_->AudioStop();
    return 1;
}

int CWavePlayer::Resume() {
    auto out = device();
    if (!out) return 0;
    out->Restart();
    if (player_) player_->AudioStart();
    return 1;
}

// The player is told the text is done before Close, which pumps pending done messages.
void CWavePlayer::endOfVoice() {
    if (player_) player_->TextDataDone();
    Close(1);
}

void CWavePlayer::Close(int pump) {
    std::unique_lock<std::mutex> closing(closeMutex_, std::defer_lock);
    if (tInDoneNotice) {
        if (!closing.try_lock()) return;  // another thread is closing and waits for this notice
    } else {
        closing.lock();
    }
    // The exchange lets only one Close per play see wasPlaying and send AudioStop.
    const bool wasPlaying = playing_.exchange(false);
    auto out = device();
    if (out) out->Reset();  // every queued buffer comes back done
    {
        std::lock_guard<std::mutex> lock(event_);
        // playing_ is already false, so each notice dispatched here returns in OnBufferDone before
        // it would take event_ again.
        if (platform::audio::WaveNotifyWindow* w = window_.load(); pump && w) w->DispatchPendingDone();
        // Reset has returned every buffer; the wait only makes sure of it.
        for (auto& q : queue_) {
            if (!out) break;
            while (!q->header.Has(platform::audio::kWaveBufferDone)) std::this_thread::yield();
            out->Unprepare(&q->header);
        }
        queue_.clear();
        nextKey_ = -1;
        // Only the local reference remains after this block; device_ is cleared under its own
        // mutex.
        if (out) out->Close();
        {
            std::lock_guard<std::mutex> d(deviceMutex_);
            device_.reset();
        }
        format_ = WAVEFORMATEX{};
    }
    out.reset();  // the last reference may be a notice's own stream: it ends after the notice
    if (wasPlaying && player_) player_->AudioStop();
}

// Runs once per finished buffer, from the notify window or from the device's thread.
void CWavePlayer::OnBufferDone(WaveBuffer* buffer) {
    // Notices arriving when not playing, for no buffer, or for one not yet done are ignored.
    if (!playing_ || !buffer || !buffer->Has(platform::audio::kWaveBufferDone)) return;
    struct Flag {
        bool saved = tInDoneNotice;
        Flag() { tInDoneNotice = true; }
        ~Flag() { tInDoneNotice = saved; }
    } flag;
    bool report = false;
    TPSKEY reported{};
    int64_t position = 0;
    bool empty;
    {
        std::lock_guard<std::mutex> lock(event_);
        // Rechecked under the lock: a Close may have begun since the first check.
        if (!playing_) return;
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return &q->header == buffer; });
        // A buffer not in the queue was already handled or returned by Close.
        if (it == queue_.end()) return;
        auto next = std::next(it);
        if (next != queue_.end() && (*next)->firstKey < keyCount()) {
            const TPSKEY& key = keys_[(*next)->firstKey];
            if (player_) player_->RecVisual(&key);
            // An aux of 1 or more is a word number, reported once per new value; a key with a
            // lower aux reports its time instead, when aux differs from the last word. Example:
            // aux 3 on two keys in a row is reported once.
            if (key.aux >= 1 && key.aux != lastWord_) {
                position = key.aux;
                lastWord_ = key.aux;
                report = true;
            } else if (key.aux != lastWord_) {
                position = key.time;
                report = true;
            }
            reported = key;
        }
        // Unprepared before the erase frees its data.
        if (auto out = device()) out->Unprepare(buffer);
        queue_.erase(it);
        // One buffer is queued for each one finished, keeping the queue depth until the voice runs
        // out.
        if (nextKey_ >= 0) {
            const int k = QueueNext(nextKey_);
            nextKey_ = k < 0 ? -1 : k;
        }
        empty = queue_.empty();
    }
    // Notices go out after event_ is released, so the player may call back into this object.
    if (report && player_)
        player_->WordPosition(static_cast<uint32_t>(reported.time), static_cast<uint32_t>(position));
    if (empty) endOfVoice();
}

int CWavePlayer::QueueNext(int k) {
    auto out = device();
    if (!out || k < 0) return -1;
    const int n = keyCount();
    const int64_t voiceEnd = voiceEndMs();

    // Where the buffer starts, and the key in effect there.
    int64_t start = 0;
    int firstKey = 0;
    int from = k;  // the first key that may end the buffer
    // A key past the end starts at the voice's end and makes nothing; key k between 1 and n starts
    // at key k − 1's time, negative times taken as 0.
    if (k > n) {
        start = voiceEnd;
    } else if (k > 0) {
        start = std::max(keys_[k - 1].time, 0);
        firstKey = k - 1;
    }
    // A seek is consumed once, and applies only when later than where the buffer would start; the
    // keys at or before it are skipped.
    const int seek = pendingSeek_.exchange(-1);
    if (seek > start) {
        start = seek;
        int past = 0;
        while (past < n && keys_[past].time <= start) ++past;
        from = past;
        firstKey = std::max(past - 1, 0);
    }

    // To the first following key more than 24 ms on, or to the end of the voice.
    int j = std::min(from, n);
    while (j < n && keys_[j].time <= start + kMinSpanMs) ++j;
    const int64_t end = std::min<int64_t>(j < n ? keys_[j].time : voiceEnd, voiceEnd);
    if (end <= start) return -1;

    auto q = std::make_unique<QueuedBuffer>();
    q->firstKey = firstKey;
    const bool made = codec_ == 1 ? decodeDelta(start, end, q->data) : decodeCelp(start, end, q->data);
    if (!made || q->data.empty()) return -1;
    q->header.data = q->data.data();
    q->header.bytes = static_cast<uint32_t>(q->data.size());
    // The header's user value points back at its own QueuedBuffer.
    q->header.user = reinterpret_cast<uintptr_t>(q.get());
    // Returning k lets the next attempt retry the same key.
    if (out->Prepare(&q->header) != AudioResult::Ok) return k;
    if (out->Write(&q->header) != AudioResult::Ok) {
        out->Unprepare(&q->header);
        return k;
    }
    queue_.push_back(std::move(q));
    // j + 1 makes the next buffer start at keys_[j].time, where this one ends.
    return j + 1;
}

bool CWavePlayer::decodeDelta(int64_t startMs, int64_t endMs, std::vector<char>& out) {
    const int64_t rate = std::max(param_->sampleRate, 1);
    const int64_t bytesPer = param_->bitsPerSample == 8 ? 1 : 2;
    // Drop the samples up to the start, a scratch buffer at a time; steps of at least 2 ms
    // always move the decoder on.
    std::vector<char> scratch(kScratchSamples * bytesPer);
    // Example at 22050 Hz: 8,192,000 / 22050 = 371, less 2, gives 369 ms per step, which fits the
    // scratch buffer.
    const int64_t stepMs = std::max<int64_t>(2, int64_t(kScratchSamples) * 1000 / rate - 2);
    const int64_t startSample = startMs * rate / 1000;
    while (delta_.SampleIndex() < startSample) {
        const int64_t at = delta_.SampleIndex() * 1000 / rate;
        delta_.DecodeUntil(scratch.data(), int64_t(scratch.size()), std::min(startMs, at + stepMs));
    }
    // The first call, without a buffer, gives the size that the second call must fill exactly.
    const int64_t bytes = delta_.DecodeUntil(nullptr, 0, endMs);
    if (bytes <= 0) return false;
    if (bytes > kLongestBufferBytes) {
        platform::diag::Printf("wave player: %lld ms between keys is too long for one buffer\n",
                               static_cast<long long>(endMs - startMs));
        return false;
    }
    out.resize(static_cast<size_t>(bytes));
    return delta_.DecodeUntil(out.data(), bytes, endMs) == bytes;
}

// The decoder is made on first use; the tables are initialised once per player and freed in the
// destructor.
bool CWavePlayer::decodeCelpFrame(std::vector<char>& pcm) {
    if (!celp_) {
        if (!celpTables_) {
            if (CelpInitTables() != kCelpOk) return false;
            celpTables_ = true;
        }
        const CELPCONFIG config{16};
        if (CelpCreateDecoder(&config, &celp_) != kCelpOk) return false;
    }
    pcm.assign(2 * kCelpFrameSamples, 0);
    // The frame number fixes its byte offset, so frames must be decoded strictly in order.
    const int64_t at = celpFrames_ * kCelpFrameBytes;
    ++celpFrames_;
    // Frames past the data are silence but still counted.
    if (at >= param_->dataSize) return true;  // past the voice: silence
    // The last frame is filled up with zeros.
    uint8_t bytes[kCelpFrameBytes] = {};
    std::memcpy(bytes, data_ + at, static_cast<size_t>(std::min<int64_t>(kCelpFrameBytes, param_->dataSize - at)));
    CELPFRAME frame;
    int16_t samples[kCelpFrameSamples];
    if (CelpUnpack(bytes, &frame) != kCelpOk || CelpDecode(celp_, &frame, samples) != kCelpOk) return false;
    // Each sample is written as two bytes, low byte first.
    for (int i = 0; i < kCelpFrameSamples; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        pcm[2 * i] = static_cast<char>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<char>(v >> 8);
    }
    return true;
}

bool CWavePlayer::decodeCelp(int64_t startMs, int64_t endMs, std::vector<char>& out) {
    const int64_t startSample = startMs * kCelpSamplesPerMs;
    const int64_t endSample = endMs * kCelpSamplesPerMs;
    if ((endSample - startSample) * 2 > kLongestBufferBytes) {
        platform::diag::Printf("wave player: %lld ms between keys is too long for one buffer\n",
                               static_cast<long long>(endMs - startMs));
        return false;
    }
    std::vector<char> frame;
    // Drop up to the start: the leftover first, then whole frames; the unused tail of the
    // last one becomes the leftover.
    if (celpPosition_ < startSample) {
        // Leftover samples are dropped first, at most as many as it holds.
        const int64_t drop = std::min<int64_t>(startSample - celpPosition_, int64_t(celpLeftover_.size()) / 2);
        celpLeftover_.erase(celpLeftover_.begin(), celpLeftover_.begin() + drop * 2);
        celpPosition_ += drop;
    }
    while (celpPosition_ < startSample) {
        if (!decodeCelpFrame(frame)) return false;
        // Frames wholly before the start are dropped; the first one reaching past it keeps its
        // tail as the leftover.
        const int64_t skip = std::min<int64_t>(startSample - celpPosition_, kCelpFrameSamples);
        celpLeftover_.assign(frame.begin() + skip * 2, frame.end());
        celpPosition_ += skip;
    }
    // The span: from the leftover, then from further frames.
    const int64_t count = endSample - std::max(startSample, celpPosition_);
    if (count <= 0) return false;
    out.clear();
    out.reserve(static_cast<size_t>(count * 2));
    while (int64_t(out.size()) < count * 2) {
        if (celpLeftover_.empty()) {
            if (!decodeCelpFrame(frame)) return false;
            celpLeftover_ = frame;
        }
        const size_t take = std::min(celpLeftover_.size(), static_cast<size_t>(count * 2) - out.size());
        out.insert(out.end(), celpLeftover_.begin(), celpLeftover_.begin() + take);
        celpLeftover_.erase(celpLeftover_.begin(), celpLeftover_.begin() + take);
    }
    // The position moves on by exactly the samples handed out.
    celpPosition_ += count;
    return true;
}

}  // namespace kernel
