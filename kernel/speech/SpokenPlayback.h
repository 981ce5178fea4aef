#pragma once
// Speech played aloud by the on-screen player. The speech adapter makes a whole wave and
// its notices at once; this plays the wave on a wave-out stream in short buffers and hands
// each notice to the player once the audio has reached its time, so the face moves with
// the sound. Notices run on the stream's thread.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/player/PlayerBase.h"
#include "platform/audio/AudioBackend.h"
#include "platform/wave/WavFile.h"

namespace kernel {

class CSpokenPlayback {
public:
    // One recorded notice of a synthesis, in audio milliseconds.
    struct Notice {
        enum Kind { kVisual, kWord } kind = kVisual;
        uint32_t time = 0;
        int32_t phone = -1;
        bool hasMouth = false;
        uint8_t mouth[8] = {};
        uint32_t position = 0;
    };
    static constexpr int kBufferMs = 40;
    static constexpr int kQueueDepth = 4;

    // backend null: platform::audio::SystemAudio.
    CSpokenPlayback(CPlayerBase& player, platform::audio::AudioBackend* backend);
    ~CSpokenPlayback();
    CSpokenPlayback(const CSpokenPlayback&) = delete;
    CSpokenPlayback& operator=(const CSpokenPlayback&) = delete;

    // Stops what plays, then plays `wave` (PCM) and sends the notices in step: AudioStart,
    // the notices, and at the end TextDataDone and AudioStop. False (nothing sent) when the
    // stream cannot be opened.
    bool Play(platform::wave::WavData wave, std::vector<Notice> notices);
    // Pause and Resume send AudioStop and AudioStart.
    void Pause();
    void Resume();
    // Ends the playing at once; AudioStop when it was playing.
    void Stop();
    bool IsPlaying() const;
    // Audio milliseconds played so far.
    uint32_t PlayedMs() const;

private:
    struct Queued {
        platform::audio::WaveBuffer header;
        uint32_t endMs = 0;
    };
    void OnDone(platform::audio::WaveBuffer* buffer);
    bool QueueNext();  // event held
    void SendDue(uint32_t upToMs);

    CPlayerBase& player_;
    platform::audio::AudioBackend* backend_;
    std::shared_ptr<platform::audio::WaveOut> out_;
    std::shared_ptr<platform::audio::WaveOut> stream() const;
    platform::wave::WavData wave_;
    std::vector<Notice> notices_;
    size_t nextNotice_ = 0;
    size_t nextByte_ = 0;
    uint32_t playedMs_ = 0;
    mutable std::mutex event_;  // the queue and positions
    std::mutex sending_;        // one thread sends notices at a time
    std::list<std::unique_ptr<Queued>> queue_;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace kernel
