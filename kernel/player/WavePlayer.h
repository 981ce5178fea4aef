#pragma once
// Streams the voice of a voice script to the wave-out device in buffers cut at key
// boundaries; as each buffer finishes, the player is posed with the key that starts the
// next one. Codec 1 (adaptive delta) decodes incrementally with CDeltaDecoder::DecodeUntil,
// codec 2 (CELP) frame by frame.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/player/PlayerBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/WaveNotifyWindow.h"
#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/ScriptRecords.h"

struct CelpDecoder;

namespace kernel {

class CWavePlayer {
public:
    // The player receives the notices; backend null plays through platform::audio::SystemAudio.
    explicit CWavePlayer(CPlayerBase* player, platform::audio::AudioBackend* backend = nullptr);
    ~CWavePlayer();
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    // The parameters, data, key count and keys stay the caller's and must outlive the
    // playing. codec 1 adaptive delta, 2 CELP. 1 opened; 0 refused or failed (closed).
    int Open(const TPSVOICEPARAM* param, const void* data, const int* keyCount, const TPSKEY* keys, int codec);
    // The window that receives the done messages of streams opened afterwards; null: the
    // device calls OnBufferDone on its own thread.
    void SetNotifyWindow(platform::audio::WaveNotifyWindow* window) { window_ = window; }
    // Plays from the start (or from a pending seek). 1 started; 0 when nothing is open.
    int Start();
    int Pause();
    int Resume();
    // The next buffer queued starts at ms (when that is later than where it would start).
    void Seek(int ms) { pendingSeek_ = ms; }
    // Stops and returns everything to the device, then closes it; pump dispatches the
    // notify window's pending done messages first.
    void Close(int pump);

    // A buffer the device has finished with.
    void OnBufferDone(platform::audio::WaveBuffer* buffer);

    bool IsPlaying() const { return playing_; }
    bool IsOpen() const;

private:
    struct QueuedBuffer {
        platform::audio::WaveBuffer header;
        int firstKey = 0;  // the key in effect where the buffer starts
        std::vector<char> data;
    };

    std::shared_ptr<platform::audio::WaveOut> device() const;
    int keyCount() const { return keyCount_ ? std::max(*keyCount_, 0) : 0; }
    int64_t voiceEndMs() const;
    // Makes, writes and queues the buffer for key index k (event held). The new key index,
    // k when the device refused the buffer, -1 when no buffer can be made.
    int QueueNext(int k);
    bool decodeDelta(int64_t startMs, int64_t endMs, std::vector<char>& out);
    bool decodeCelp(int64_t startMs, int64_t endMs, std::vector<char>& out);
    bool decodeCelpFrame(std::vector<char>& pcm);
    void endOfVoice();

    CPlayerBase* player_;
    platform::audio::AudioBackend* backend_;
    std::atomic<platform::audio::WaveNotifyWindow*> window_{nullptr};

    const TPSVOICEPARAM* param_ = nullptr;
    const uint8_t* data_ = nullptr;
    const int* keyCount_ = nullptr;
    const TPSKEY* keys_ = nullptr;
    int codec_ = 0;
    CDeltaDecoder delta_;
    CelpDecoder* celp_ = nullptr;
    bool celpTables_ = false;
    int64_t celpFrames_ = 0;    // frames decoded
    int64_t celpPosition_ = 0;  // samples handed out or dropped
    std::vector<char> celpLeftover_;

    mutable std::mutex deviceMutex_;  // guards the pointer only
    std::shared_ptr<platform::audio::WaveOut> device_;
    WAVEFORMATEX format_{};

    std::mutex event_;  // held around every change of the queue
    std::list<std::unique_ptr<QueuedBuffer>> queue_;
    int nextKey_ = -1;
    std::atomic<int> pendingSeek_{-1};
    int64_t lastWord_ = -1;
    std::atomic<bool> playing_{false};
    std::mutex closeMutex_;  // one Close at a time
};

}  // namespace kernel
