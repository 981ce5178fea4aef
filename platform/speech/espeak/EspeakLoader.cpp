// The espeak-ng engine as the rest of the system gets it. Choosing a voice and its settings
// needs only the built-in tables; espeak-ng itself (libQvSpeechEspeak.so and everything behind
// it) loads when the engine first has to speak, or to take a voice the tables do not list.
// A model chooses its voice as it loads, at a program's start: that loads no library.
#include <atomic>

#include "platform/io/OwnLibrary.h"
#include "platform/speech/espeak/EspeakInput.h"
#include "platform/speech/espeak/EspeakLibrary.h"
#include "platform/speech/espeak/VoiceTable.h"

namespace platform::speech {
namespace {

using Loaded = platform::io::OwnLibraryTable<EspeakTable>;

#ifndef QV_SPEECH_ESPEAK_BUILD_PATH
#define QV_SPEECH_ESPEAK_BUILD_PATH nullptr
#endif

const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<EspeakTable>(
        kEspeakLibrary, "QvSpeechEspeakTable", reinterpret_cast<const void*>(&MakeEspeakEngine),
        QV_SPEECH_ESPEAK_BUILD_PATH, "speech library", "the speech library is not available");
}

// Until the espeak-ng engine is made, the choices are kept here; once it is, they are handed
// to it and every call goes on to it.
class DeferredEspeakEngine final : public SpeechEngine {
public:
    explicit DeferredEspeakEngine(PhoneShapes shapes) : shapes_(std::move(shapes)) {}

    const std::vector<SpeechMode>& Modes() const override { return BuiltinVoiceModes(); }
    const SpeechMode* FindMode(const ModeId& id, uint32_t features) const override {
        return FindVoiceMode(Modes(), id, features);
    }
    bool Select(const SpeechMode& mode, std::string* error) override {
        if (made_.load() || !Listed(mode)) {
            SpeechEngine* real = Real(error);
            return real && real->Select(mode, error);
        }
        selected_ = mode;
        hasSelected_ = true;
        return true;
    }
    const SpeechMode* Selected() const override {
        const SpeechEngine* real = made_.load();
        return real ? real->Selected() : hasSelected_ ? &selected_ : nullptr;
    }
    void SetPitch(uint32_t p) override { Made() ? Made()->SetPitch(p) : attributes_.SetPitch(p); }
    void SetSpeed(uint32_t s) override { Made() ? Made()->SetSpeed(s) : attributes_.SetSpeed(s); }
    void SetVolume(uint32_t v) override { Made() ? Made()->SetVolume(v) : void(attributes_.volume = v); }
    uint32_t Pitch() const override { return Made() ? Made()->Pitch() : attributes_.pitch; }
    uint32_t Speed() const override { return Made() ? Made()->Speed() : attributes_.speed; }
    uint32_t Volume() const override { return Made() ? Made()->Volume() : attributes_.volume; }
    void Inject(std::string_view tags) override { Made() ? Made()->Inject(tags) : ApplyTags(tags, attributes_); }
    void SetDestinationFile(const std::string& path) override {
        Made() ? Made()->SetDestinationFile(path) : void(destination_ = path);
    }
    SpeakResult Speak(std::string_view tagged, SpeechNotices& notices, std::string* error,
                      const std::atomic<bool>* stop) override {
        SpeechEngine* real = Real(error);
        return real ? real->Speak(tagged, notices, error, stop) : SpeakResult::kFailed;
    }
    // (any thread: reaches the engine once it is made, which a running Speak has done)
    void Stop() override {
        if (SpeechEngine* real = Made()) real->Stop();
    }
    void SetLongestSpeech(uint32_t ms) override {
        Made() ? Made()->SetLongestSpeech(ms) : void(longestMs_ = ms);
    }

private:
    // The espeak-ng engine once a Speak (on whichever thread) has made it, else null.
    SpeechEngine* Made() const { return made_.load(); }
    static bool Listed(const SpeechMode& mode) {
        for (const SpeechMode& m : BuiltinVoiceModes())
            if (m.voice == mode.voice) return true;
        return false;
    }
    // The espeak-ng engine, made with the choices so far; null with the reason when the
    // library does not load, espeak-ng does not start or lacks the chosen voice.
    SpeechEngine* Real(std::string* error) {
        if (SpeechEngine* made = Made()) return made;
        const Loaded& loaded = Load();
        if (!loaded.table) {
            if (error) *error = loaded.error;
            return nullptr;
        }
        std::unique_ptr<SpeechEngine> real = loaded.table->makeEngine(shapes_, error);
        if (!real || (hasSelected_ && !real->Select(selected_, error))) return nullptr;
        real->SetPitch(attributes_.pitch);
        real->SetSpeed(attributes_.speed);
        real->SetVolume(attributes_.volume);
        if (!destination_.empty()) real->SetDestinationFile(destination_);
        real->SetLongestSpeech(longestMs_);
        real_ = std::move(real);
        made_.store(real_.get());
        return real_.get();
    }

    PhoneShapes shapes_;
    std::unique_ptr<SpeechEngine> real_;
    std::atomic<SpeechEngine*> made_{nullptr};
    SpeechMode selected_;
    bool hasSelected_ = false;
    Attributes attributes_;
    std::string destination_;
    uint32_t longestMs_ = 0;
};

}  // namespace

std::unique_ptr<SpeechEngine> MakeEspeakEngine(PhoneShapes shapes, std::string*) {
    return std::make_unique<DeferredEspeakEngine>(std::move(shapes));
}

}  // namespace platform::speech
