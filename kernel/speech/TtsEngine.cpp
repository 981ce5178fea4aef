/*
 * Wraps a speech adapter, made by a factory, for one player. SetupForJob or SelectEngine builds
 * the adapter, selects the requested mode, and probes the pitch and speed ranges in
 * ApplyAttributes before applying the stored settings. Speak usually sends tagged text straight to
 * the adapter, with notices forwarded to the player. When SetAloud has made a playback and no
 * destination file is set, it instead synthesises into a wave file, reads the file back and plays
 * it with the recorded notices. In substitute mode most calls go to a letter speaker and leave the
 * adapter alone. A process-wide wave player factory, guarded by a mutex, is copied out when an
 * engine creates its wave player.
 */
#include "kernel/speech/TtsEngine.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "kernel/speech/LetterSpeaker.h"
#include "kernel/speech/PhoneMouths.h"
#include "kernel/speech/SpokenPlayback.h"
#include "platform/diag/Diagnostics.h"

namespace kernel {

namespace {

// Guards the factory held by WavePlayerFactoryRef; both setters and CreateWavePlayer take it
// before touching that factory.
std::mutex g_wavePlayerLock;
// A function-local static is built on its first call, so the factory exists before any setter uses
// it, whatever the order of static initialisation.
WavePlayerFactory& WavePlayerFactoryRef() {
    static WavePlayerFactory factory;
    return factory;
}

// Clamps to 0..100, scales to 0..65535 and copies the result into the high half. For example, 50
// gives 3276750 / 100 = 32767 per half, which is 0x7FFF7FFF, and 150 clamps to 100, giving
// 0xFFFFFFFF. The largest product, 100 × 65535, fits in 32 bits.
uint32_t BothHalves(int32_t percent) {
    const uint32_t v = uint32_t(std::clamp(percent, 0, 100)) * 65535u / 100u;
    return v | v << 16;
}

}  // namespace

// The phone shapes are a static inside the closure, so they are built once on the first call of
// any closure returned here. Each call still makes a new espeak-ng adapter over them.
SpeechEngineFactory EspeakEngineFactory() {
    return [](std::string* error) {
        static const platform::speech::PhoneShapes shapes = KernelPhoneMouths();
        return platform::speech::MakeEspeakEngine(shapes, error);
    };
}

void SetWavePlayerFactory(WavePlayerFactory factory) {
    std::lock_guard lock(g_wavePlayerLock);
    WavePlayerFactoryRef() = std::move(factory);
}

// Lets a default be installed without overriding one that was set earlier; the check and the store
// happen under one lock.
void SetWavePlayerFactoryUnlessSet(WavePlayerFactory factory) {
    std::lock_guard lock(g_wavePlayerLock);
    if (!WavePlayerFactoryRef()) WavePlayerFactoryRef() = std::move(factory);
}

// The adapter's notices as the player's notices.
class CTtsEngine::Notices final : public platform::speech::SpeechNotices {
public:
    // Holds only a reference, so the player must outlive this object and the engine that owns it.
    explicit Notices(CPlayerBase& player) : player_(player) {}
    void AudioStart() override {
        platform::diag::Print("Audio start...\n");
        player_.AudioStart();
    }
    void AudioStop() override {
        platform::diag::Print("Audio stop !\n");
        player_.AudioStop();
    }
    void Visual(uint32_t time, int32_t phone, const uint8_t* mouth) override {
        // The adapter gives no values for the player's second and fourth arguments, so zeros are
        // passed.
        player_.Visual(time, 0, phone, 0, mouth);
    }
    void WordPosition(uint32_t time, uint32_t position) override { player_.WordPosition(time, position); }
    void TextDataDone() override {
        platform::diag::Print("TTS data buffer done !\n");
        player_.TextDataDone();
    }

private:
    CPlayerBase& player_;
};

namespace {
// Keeps the mouth and word notices of a synthesis for playing them in step with its wave.
class RecordedNotices final : public platform::speech::SpeechNotices {
public:
    void Visual(uint32_t time, int32_t phone, const uint8_t* mouth) override {
        CSpokenPlayback::Notice n;
        n.kind = CSpokenPlayback::Notice::kVisual, n.time = time, n.phone = phone;
        // Exactly eight mouth bytes are copied. When mouth is null, hasMouth stays unset so
        // playback can tell that the notice has no shape.
        if (mouth) std::copy(mouth, mouth + 8, n.mouth), n.hasMouth = true;
        notices.push_back(n);
    }
    void WordPosition(uint32_t time, uint32_t position) override {
        CSpokenPlayback::Notice n;
        n.kind = CSpokenPlayback::Notice::kWord, n.time = time, n.position = position;
        notices.push_back(n);
    }
    std::vector<CSpokenPlayback::Notice> notices;
};
}  // namespace

// Only the forwarding notices are made here. The adapter is built later, by SetupForJob or by
// SelectEngine when an adapter already exists.
CTtsEngine::CTtsEngine(CPlayerBase& player, SpeechEngineFactory factory)
    : player_(player), factory_(std::move(factory)), notices_(std::make_unique<Notices>(player)) {}

CTtsEngine::~CTtsEngine() {
    // The substitute speaker is stopped before the members are destroyed.
    if (substitute_) substitute_->Stop();
    playback_.reset();
    if (engine_) platform::diag::Print("Free TTS..\n");
}

void CTtsEngine::SetRequestedMode(const uint8_t mode[16]) { std::copy(mode, mode + 16, requested_.begin()); }

// Returns false so bool callers can write `return Fail(...)`; int callers use `Fail(...), 1`.
bool CTtsEngine::Fail(int state, const std::string& why) {
    state_ = state;
    error_ = why;
    return false;
}

int CTtsEngine::LoadTTS() {
    platform::diag::Print("LoadTTS..\n");
    // Clears the requested mode. Right after construction engine_ is null, so
    // SelectEngine(nullptr) returns 0 outside substitute mode; in substitute mode it only drops
    // the substitute speaker.
    requested_ = {};
    if (SelectEngine(nullptr) != 0) {
        state_ = kTtsNotLoadable;
        platform::diag::Print("TTS failed..\n");
        return 1;
    }
    platform::diag::Print("TTS success..\n");
    return 0;
}

int CTtsEngine::SelectEngine(const uint8_t* mode) {
    // In substitute mode any old speaker is stopped and dropped first; a new one is made only when
    // a mode is given.
    if (substituteMode_) {
        if (substitute_) substitute_->Stop();
        substitute_.reset();
        if (mode) substitute_ = std::make_unique<CLetterSpeaker>(player_);
        return 0;
    }
    if (!engine_) return 0;  // nothing is built until a job sets the engine up
    engine_.reset();
    if (!mode) return 0;
    platform::diag::Print("Release TTS ok..\n");
    SetRequestedMode(mode);
    std::string why;
    // An empty factory gives a null adapter and leaves why empty.
    engine_ = factory_ ? factory_(&why) : nullptr;
    if (!engine_) return Fail(kTtsNotLoadable, why), 1;
    const platform::speech::SpeechMode* m = engine_->FindMode(requested_, platform::speech::kFeatureVisual);
    // When FindMode finds nothing there is no reason from the adapter, so a fixed message is kept
    // instead.
    if (!m || !engine_->Select(*m, &why)) return Fail(kTtsNotSelectable, m ? why : "the engine has no voice"), 1;
    platform::diag::Print("TTS select ok..\n");
    ApplyAttributes();
    return 0;
}

bool CTtsEngine::SetupForJob(const tjm::TjmHeader& model) {
    // Always rebuilds the adapter, so each job starts from a fresh engine and a cleared error.
    engine_.reset();
    error_.clear();
    SetRequestedMode(model.voiceMode);
    std::string why;
    engine_ = factory_ ? factory_(&why) : nullptr;
    // An empty factory or one that gives no reason still leaves a readable error.
    if (!engine_) return Fail(kTtsNotLoadable, why.empty() ? "no speech engine" : why);
    const platform::speech::SpeechMode* m = engine_->FindMode(requested_, platform::speech::kFeatureVisual);
    if (!m) return Fail(kTtsNotSelectable, "the speech engine has no voice");
    if (!engine_->Select(*m, &why)) {
        // The adapter is dropped when Select fails, so HasEngine is false afterwards.
        engine_.reset();
        return Fail(kTtsNotSelectable, why);
    }
    platform::diag::Print("TTS select ok: " + m->name + " (" + m->voice + ")\n");
    // The probe runs before the model's settings, because it rewrites pitch and speed on the
    // engine. The tests show that a model speed outside the probed range becomes the engine's own
    // speed; for example, 999 gives 175.
    ApplyAttributes();
    // The model's settings.
    volume_ = BothHalves(model.volume);
    engine_->SetVolume(volume_);
    SetPitch(model.pitch);
    SetSpeed(ModelSpeed(*this, model.speed));
    return true;
}

void CTtsEngine::ApplyAttributes() {
    // Each attribute is set to 0 and then to its largest value, and the engine's read-back gives
    // the range. With espeak-ng the tests see pitch 50..250 and speed 80..450.
    if (!engine_) return;
    engine_->SetPitch(0);
    pitchMin_ = int32_t(engine_->Pitch());
    engine_->SetPitch(0xFFFF);
    pitchMax_ = int32_t(engine_->Pitch());
    engine_->SetSpeed(0);
    speedMin_ = int32_t(engine_->Speed());
    engine_->SetSpeed(0xFFFFFFFFu);
    speedMax_ = int32_t(engine_->Speed());
    // The reset tag returns the engine's speed to its own value, which is read as the default (175
    // in the tests).
    engine_->Inject("\\rst\\");
    speedDefault_ = int32_t(engine_->Speed());
    // Negatives become 0 before the unsigned cast; otherwise -1 would turn into 0xFFFFFFFF and
    // reach the maximum. The values read back on the next lines become the stored settings.
    engine_->SetPitch(uint32_t(std::max(pitch_, 0)));
    engine_->SetSpeed(uint32_t(std::max(speed_, 0)));
    engine_->SetVolume(volume_);
    pitch_ = int32_t(engine_->Pitch()), speed_ = int32_t(engine_->Speed());
}

int CTtsEngine::Speak(const std::string& text, const std::atomic<bool>* stop) {
    // Returns 1 once the substitute is asked to speak, whatever it does next; it returns 0 when
    // there is no substitute.
    if (substituteMode_) return substitute_ ? (substitute_->Speak(text.data(), text.size()), 1) : 0;
    if (!engine_) return 0;
    std::string why;
    // A destination file set by SpeakToFile takes priority over playing aloud.
    if (playback_ && destination_.empty()) return SpeakAloud(text, stop);
    // Notices reach the player through notices_ during this call. kFailed falls through to keep
    // the adapter's reason.
    switch (engine_->Speak(text, *notices_, &why, stop)) {
    case platform::speech::SpeakResult::kSpoken:
        platform::diag::Print("TTS play successed..\n");
        return 1;
    case platform::speech::SpeakResult::kStopped:
        error_ = "speech stopped";
        return 0;
    case platform::speech::SpeakResult::kFailed:
        break;
    }
    error_ = why;
    platform::diag::Print("TTS play failed ! " + why + "\n");
    return 0;
}

int CTtsEngine::SpeakToFile(const std::string& path) {
    // Any old file at the path is removed first, and a missing file is not an error. The path is
    // kept even without an adapter, so Speak's routing still sees a file destination.
    destination_ = path.empty() ? "dornval.wav" : path;
    std::remove(destination_.c_str());
    if (engine_) engine_->SetDestinationFile(destination_);
    return 1;
}

void CTtsEngine::SetLongestSpeech(uint32_t ms) {
    if (engine_) engine_->SetLongestSpeech(ms);
}

int CTtsEngine::RestoreAudioDest() {
    destination_.clear();
    // An empty path sends the adapter back to its default destination, as SpeakAloud does after
    // each synthesis.
    if (engine_) engine_->SetDestinationFile("");
    return 1;
}

void CTtsEngine::Stop() {
    // In substitute mode only the letter speaker is stopped. Otherwise both the adapter and any
    // aloud playback are stopped.
    if (substituteMode_) {
        if (substitute_) substitute_->Stop();
        return;
    }
    if (engine_) engine_->Stop();
    if (playback_) playback_->Stop();
}

void CTtsEngine::Pause() {
    // Only the substitute speaker or the aloud playback can pause; the adapter is never asked to.
    if (substituteMode_ && substitute_) substitute_->Pause();
    else if (playback_) playback_->Pause();
}

void CTtsEngine::Resume() {
    if (substituteMode_ && substitute_) substitute_->Resume();
    else if (playback_) playback_->Resume();
}

void CTtsEngine::SetAloud(const std::string& folder, platform::audio::AudioBackend* backend) {
    // Replaces any earlier playback. The folder is joined to "aloud.wav" with no separator, so it
    // must end with one.
    playback_ = std::make_unique<CSpokenPlayback>(player_, backend);
    aloudFolder_ = folder;
}

bool CTtsEngine::IsSpeakingAloud() const {
    // The substitute counts as speaking only while its state is 1.
    if (substituteMode_) return substitute_ && substitute_->State() == 1;
    return playback_ && playback_->IsPlaying();
}

// Called only from Speak, once engine_ and playback_ are known to be set.
int CTtsEngine::SpeakAloud(const std::string& text, const std::atomic<bool>* stop) {
    // Ends any earlier playback before its wave file is overwritten.
    playback_->Stop();
    const std::string wave = aloudFolder_ + "aloud.wav";
    engine_->SetDestinationFile(wave);
    // Notices are recorded here, not sent to the player, so playback can replay them in step with
    // the wave.
    RecordedNotices recorded;
    std::string why;
    const platform::speech::SpeakResult r = engine_->Speak(text, recorded, &why, stop);
    // The destination is cleared before the result is checked, so a failed or stopped synthesis
    // does not leave the adapter writing to aloud.wav.
    engine_->SetDestinationFile("");
    if (r != platform::speech::SpeakResult::kSpoken) {
        error_ = r == platform::speech::SpeakResult::kStopped ? "speech stopped" : why;
        platform::diag::Print("TTS play failed ! " + error_ + "\n");
        return 0;
    }
    platform::wave::WavData pcm;
    const bool read = platform::wave::ReadWavFile(wave, pcm, &why);
    // The file is removed whether or not the read succeeded; on success the samples are already in
    // memory.
    std::remove(wave.c_str());
    if (!read || !playback_->Play(std::move(pcm), std::move(recorded.notices))) {
        // When the read succeeded, the failure must have come from Play.
        error_ = read ? "the sound device cannot be opened" : why;
        platform::diag::Print("TTS play failed ! " + error_ + "\n");
        return 0;
    }
    platform::diag::Print("TTS play successed..\n");
    return 1;
}

void CTtsEngine::Inject(const std::string& tags) {
    // Ignored in substitute mode or without an adapter.
    if (!substituteMode_ && engine_) engine_->Inject(tags);
}

void CTtsEngine::SetVolume(uint32_t volume) {
    // Not stored in substitute mode. Otherwise it is stored even without an adapter, so
    // ApplyAttributes applies it later.
    if (substituteMode_) return;
    volume_ = volume;
    if (engine_) engine_->SetVolume(volume);
}

void CTtsEngine::SetPitch(int32_t pitch) {
    if (substituteMode_) return;
    pitch_ = pitch;
    if (engine_) {
        engine_->SetPitch(uint32_t(std::max(pitch, 0)));
        // The stored value becomes what the engine reports. Without an adapter the raw value stays
        // until ApplyAttributes reads it back.
        pitch_ = int32_t(engine_->Pitch());
    }
}

void CTtsEngine::SetSpeed(int32_t speed) {
    if (substituteMode_) return;
    speed_ = speed;
    if (engine_) {
        engine_->SetSpeed(uint32_t(std::max(speed, 0)));
        speed_ = int32_t(engine_->Speed());
    }
}

// In substitute mode every getter reports 0.
uint32_t CTtsEngine::GetVolume() const { return substituteMode_ ? 0 : volume_; }
int32_t CTtsEngine::GetPitch() const { return substituteMode_ ? 0 : pitch_; }
int32_t CTtsEngine::GetSpeed() const { return substituteMode_ ? 0 : speed_; }

void CTtsEngine::CreateWavePlayer() {
    WavePlayerFactory factory;
    {
        std::lock_guard lock(g_wavePlayerLock);
        // The factory is copied under the lock and called after the lock is released. A factory
        // that calls SetWavePlayerFactory therefore does not lock the non-recursive mutex twice.
        factory = WavePlayerFactoryRef();
    }
    // With no factory installed the old wave player is released and none replaces it.
    wavePlayer_ = factory ? factory(player_) : nullptr;
}

const platform::speech::SpeechMode* CTtsEngine::SelectedMode() const { return engine_ ? engine_->Selected() : nullptr; }

}  // namespace kernel
