#pragma once
// The player's speech engine: the speech adapter (platform/speech) with the player's
// notices, the requested voice mode and the attribute ranges that tagged text is built
// against; on the on-screen player, the letter-driven substitute speaker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kernel/model/TjmModel.h"
#include "kernel/player/PlayerBase.h"
#include "kernel/timeline/TtsVoiceControls.h"
#include "platform/speech/SpeechEngine.h"

namespace platform::audio {
class AudioBackend;
}

namespace kernel {

class CLetterSpeaker;
class CSpokenPlayback;
class CWavePlayer;  // the voice-script wave player of the on-screen player (audio output layer)

// Engine states.
enum TtsState : int { kTtsOk = 0, kTtsNotLoadable = 1, kTtsNotSelectable = 2 };

// Makes the speech adapter; null with a reason when there is no working engine.
using SpeechEngineFactory = std::function<std::unique_ptr<platform::speech::SpeechEngine>(std::string* error)>;
// The espeak-ng adapter with the kernel's phone mouths.
SpeechEngineFactory EspeakEngineFactory();

// Makes the wave player that an engine owns; installed by the audio output layer. Without
// one, CreateWavePlayer leaves the engine without a wave player.
using WavePlayerFactory = std::function<std::shared_ptr<CWavePlayer>(CPlayerBase& player)>;
void SetWavePlayerFactory(WavePlayerFactory factory);
// Installs factory only when none is installed.
void SetWavePlayerFactoryUnlessSet(WavePlayerFactory factory);

class CTtsEngine final : public TtsVoiceControls {
public:
    CTtsEngine(CPlayerBase& player, SpeechEngineFactory factory);
    ~CTtsEngine() override;

    int State() const { return state_; }
    void ClearState() { state_ = kTtsOk; }
    void SetRequestedMode(const uint8_t mode[16]);

    // Prepares the object; the adapter is built per job by SetupForJob. 0 success.
    int LoadTTS();
    // Builds the adapter and selects the mode (none: releases the adapter); in substitute
    // mode, makes a new substitute speaker instead. 0 success, else 1 with the reason kept.
    int SelectEngine(const uint8_t* mode);
    // The kernel's set-up for a job: the adapter, the requested mode (an unknown one gives
    // the default voice), the range probe and the model's voice settings. False with the
    // state set and the reason kept (Error()).
    bool SetupForJob(const tjm::TjmHeader& model);
    // Finds the pitch and speed ranges by setting each attribute to its extremes and
    // reading it back, resets with "\rst\" (reading the engine's own speed), then sets the
    // stored settings.
    void ApplyAttributes();

    // Speaks tagged text to the current destination; the notices reach the player on this
    // thread before it returns. 1 spoken, 0 failed or stopped (Error() tells which).
    int Speak(const std::string& text, const std::atomic<bool>* stop = nullptr);
    // The destination becomes a wave file at `path` ("dornval.wav" when empty); always 1.
    int SpeakToFile(const std::string& path);
    // The longest speech Speak makes (the engine's limit; after SetupForJob).
    void SetLongestSpeech(uint32_t ms);
    // Back to the default destination; 1.
    int RestoreAudioDest();
    void Stop();    // any thread
    void Pause();   // the substitute only: the adapter speaks whole texts at once
    void Resume();
    void Inject(const std::string& tags);

    void SetVolume(uint32_t volume) override;
    void SetPitch(int32_t pitch) override;
    void SetSpeed(int32_t speed) override;
    uint32_t GetVolume() const;
    int32_t GetPitch() const;
    int32_t GetSpeed() const;
    void PitchRange(int32_t& min, int32_t& max) const override { min = pitchMin_, max = pitchMax_; }
    void SpeedRange(int32_t& min, int32_t& max) const override { min = speedMin_, max = speedMax_; }
    int32_t DefaultSpeed() const override { return speedDefault_; }

    // On-screen player only.
    void SetSubstituteMode(bool on) { substituteMode_ = on; }
    bool SubstituteMode() const { return substituteMode_; }
    CLetterSpeaker* Substitute() { return substitute_.get(); }
    // Speech with no wave file as its destination is played aloud through the sound layer
    // (backend null: the system's), spoken first into "aloud.wav" in `folder`.
    void SetAloud(const std::string& folder, platform::audio::AudioBackend* backend);
    bool IsSpeakingAloud() const;
    void CreateWavePlayer();
    CWavePlayer* WavePlayer() const { return wavePlayer_.get(); }

    const std::string& Error() const { return error_; }
    bool HasEngine() const { return engine_ != nullptr; }
    const platform::speech::SpeechMode* SelectedMode() const;

private:
    class Notices;
    bool Fail(int state, const std::string& why);
    int SpeakAloud(const std::string& text, const std::atomic<bool>* stop);

    CPlayerBase& player_;
    SpeechEngineFactory factory_;
    std::unique_ptr<platform::speech::SpeechEngine> engine_;
    std::unique_ptr<Notices> notices_;
    std::unique_ptr<CLetterSpeaker> substitute_;
    std::shared_ptr<CWavePlayer> wavePlayer_;
    std::unique_ptr<CSpokenPlayback> playback_;
    std::string aloudFolder_;
    platform::speech::ModeId requested_{};
    int state_ = kTtsOk;
    bool substituteMode_ = false;
    std::string destination_;
    std::string error_;
    // Stored settings: volume as two halves, pitch and speed in engine units.
    uint32_t volume_ = 0xFFFFFFFFu;
    int32_t pitch_ = 0, speed_ = 0;
    int32_t pitchMin_ = 0, pitchMax_ = 0, speedMin_ = 0, speedMax_ = 0;
    int32_t speedDefault_ = 0;  // the engine's speed after "\rst\"
};

}  // namespace kernel
