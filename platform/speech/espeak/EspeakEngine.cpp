// The speech engine over espeak-ng, the entry of libQvSpeechEspeak.so. espeak-ng keeps one
// global state: it is started once per process and every use of it holds one process-wide lock. The lock covers only calls into
// espeak-ng and the collecting of its output; the notices go out after it is released, so
// that a notice may call the engine again.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <mutex>

#include "platform/speech/SpeechEngine.h"
#include "platform/speech/espeak/EspeakInput.h"
#include "platform/speech/espeak/EspeakLibrary.h"
#include "platform/speech/espeak/PhoneTable.h"
#include "platform/speech/espeak/VisualSchedule.h"
#include "platform/speech/espeak/VoiceTable.h"
#include "platform/wave/WavFile.h"

// espeak-ng (1.51) makes a sound output object when it starts, whatever output it is started
// for, and its sound library tries the sound server then (PulseAudio, else ALSA): that may
// start a server, and where XDG_RUNTIME_DIR is unset it leaves a "pulse-*" folder in the
// temporary folder and the server's files in the home folder, also in programs whose sound is
// off. This engine never plays: it takes espeak-ng's samples through the callback, and
// espeak-ng uses the output object only for the modes that play. The maker of that object is
// defined here, making none: espeak-ng finds this definition first, since a library is
// searched before the ones it needs.
extern "C" __attribute__((visibility("default"))) struct audio_object* create_audio_device_object(const char*,
                                                                                                    const char*,
                                                                                                    const char*) {
    return nullptr;
}

namespace platform::speech {

namespace {

// espeak-ng's state is one per process: the lock and the start-up result are too (this
// library is loaded once per process, whichever of our libraries asks for it first).
struct EspeakProcessState {
    std::mutex lock;
    int sampleRate = 0;  // 0 not started, -1 failed to start; guarded by the lock
};
EspeakProcessState& EspeakProcess() {
    static EspeakProcessState state;
    return state;
}

std::mutex& EspeakLock() { return EspeakProcess().lock; }

// Starts espeak-ng once; the lock is held.
bool Started(std::string* error) {
    int& sampleRate = EspeakProcess().sampleRate;
    if (sampleRate == 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                           espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
        sampleRate = rate > 0 ? rate : -1;
    }
    if (sampleRate < 0 && error) *error = "espeak-ng cannot start (is espeak-ng-data installed?)";
    return sampleRate > 0;
}

struct WordEvent {
    uint32_t timeMs = 0;
    uint32_t textPosition = 0;  // 1-based byte of the espeak text
};

// What one synthesis gives; filled by the callback on the speaking thread.
struct Collected {
    std::vector<int16_t> samples;
    std::vector<PhonemeEvent> phonemes;
    std::vector<WordEvent> words;
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<bool>* engineStop = nullptr;
    size_t longestSamples = 0;  // 0: no limit
    bool stopped = false;
    bool tooLong = false;
    bool outOfMemory = false;
};
thread_local Collected* t_collected = nullptr;

int SynthCallback(short* wav, int count, espeak_EVENT* events) {
    Collected* c = t_collected;
    if (!c) return 1;
    if ((c->stop && c->stop->load()) || (c->engineStop && c->engineStop->load())) {
        c->stopped = true;
        return 1;
    }
    if (c->longestSamples && wav && count > 0 && c->samples.size() + size_t(count) > c->longestSamples) {
        c->tooLong = true;
        return 1;
    }
    try {
        if (wav && count > 0) c->samples.insert(c->samples.end(), wav, wav + count);
        for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            const uint32_t t = e->audio_position > 0 ? uint32_t(e->audio_position) : 0;
            if (e->type == espeakEVENT_PHONEME) {
                char name[sizeof e->id.string + 1] = {};
                std::copy(std::begin(e->id.string), std::end(e->id.string), name);
                c->phonemes.push_back({t, name});
            } else if (e->type == espeakEVENT_WORD && e->text_position > 0) {
                c->words.push_back({t, uint32_t(e->text_position)});
            }
        }
    } catch (const std::bad_alloc&) {
        c->outOfMemory = true;
        return 1;
    }
    return 0;
}

class EspeakEngine final : public SpeechEngine {
public:
    explicit EspeakEngine(PhoneShapes shapes) : shapes_(std::move(shapes)) {}

    const std::vector<SpeechMode>& Modes() const override { return BuiltinVoiceModes(); }
    const SpeechMode* FindMode(const ModeId& id, uint32_t features) const override {
        return FindVoiceMode(Modes(), id, features);
    }

    bool Select(const SpeechMode& mode, std::string* error) override {
        std::lock_guard lock(EspeakLock());
        if (!Started(error)) return false;
        if (espeak_SetVoiceByName(mode.voice.c_str()) != EE_OK) {
            if (error) *error = "espeak-ng has no voice '" + mode.voice + "'";
            return false;
        }
        selected_ = mode;
        hasSelected_ = true;
        return true;
    }
    const SpeechMode* Selected() const override { return hasSelected_ ? &selected_ : nullptr; }

    void SetPitch(uint32_t p) override { attributes_.SetPitch(p); }
    void SetSpeed(uint32_t s) override { attributes_.SetSpeed(s); }
    void SetVolume(uint32_t v) override { attributes_.volume = v; }
    uint32_t Pitch() const override { return attributes_.pitch; }
    uint32_t Speed() const override { return attributes_.speed; }
    uint32_t Volume() const override { return attributes_.volume; }
    void Inject(std::string_view tags) override { ApplyTags(tags, attributes_); }

    void SetDestinationFile(const std::string& path) override { destination_ = path; }

    SpeakResult Speak(std::string_view tagged, SpeechNotices& notices, std::string* error,
                      const std::atomic<bool>* stop) override {
        stopRequested_.store(false);
        if (!hasSelected_) return Fail(error, "no speech mode is selected");
        if (destination_.empty()) return Fail(error, "the speech engine writes wave files only; no file is set");
        Attributes running = attributes_;  // the tags change a copy: the stored settings stay
        const EspeakInput input = BuildEspeakInput(tagged, running);

        Collected c;
        c.stop = stop;
        c.engineStop = &stopRequested_;
        int rate = 0;
        {
            std::lock_guard lock(EspeakLock());
            if (!Started(error)) return SpeakResult::kFailed;
            c.longestSamples = size_t(uint64_t(longestMs_) * uint64_t(EspeakProcess().sampleRate) / 1000);
            if (espeak_SetVoiceByName(selected_.voice.c_str()) != EE_OK)
                return Fail(error, "espeak-ng has no voice '" + selected_.voice + "'");
            espeak_SetParameter(espeakRATE, EspeakRate(attributes_.speed), 0);
            espeak_SetParameter(espeakPITCH, EspeakPitch(attributes_.pitch), 0);
            espeak_SetParameter(espeakVOLUME, EspeakVolume(attributes_.volume), 0);
            espeak_SetSynthCallback(SynthCallback);
            t_collected = &c;
            const espeak_ERROR r = espeak_Synth(input.text.c_str(), input.text.size() + 1, 0, POS_CHARACTER, 0,
                                                espeakCHARS_8BIT | espeakENDPAUSE, nullptr, nullptr);
            t_collected = nullptr;
            rate = EspeakProcess().sampleRate;
            if (c.outOfMemory) return Fail(error, "out of memory for the spoken audio");
            if (c.tooLong)
                return Fail(error, "the text speaks for longer than " + std::to_string(longestMs_) +
                                       " ms, the longest voice taken");
            if (r != EE_OK && !c.stopped) return Fail(error, "espeak-ng refused the text (error " + std::to_string(int(r)) + ")");
        }
        if (c.stopped) return SpeakResult::kStopped;

        // The wave file first: the notices that end the speech may read it.
        WAVEFORMATEX f;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = 1;
        f.nSamplesPerSec = uint32_t(rate);
        f.wBitsPerSample = 16;
        f.nBlockAlign = 2;
        f.nAvgBytesPerSec = uint32_t(rate) * 2;
        f.cbSize = 0;
        std::vector<uint8_t> bytes(c.samples.size() * 2);
        for (size_t i = 0; i < c.samples.size(); ++i) {
            const uint16_t s = uint16_t(c.samples[i]);
            bytes[2 * i] = uint8_t(s & 0xFF), bytes[2 * i + 1] = uint8_t(s >> 8);
        }
        std::string why;
        if (!platform::wave::WriteWavFile(destination_, f, bytes, &why)) return Fail(error, why);

        const uint32_t endMs = uint32_t(uint64_t(c.samples.size()) * 1000 / uint64_t(rate));
        const std::vector<VisualNotice> visuals =
            VisualNotices(PhoneSpans(c.phonemes, endMs, BuiltinPhoneTable()), endMs, shapes_);
        return Deliver(notices, visuals, c.words, input, stop);
    }

    void Stop() override { stopRequested_.store(true); }
    void SetLongestSpeech(uint32_t ms) override { longestMs_ = ms; }

private:
    static SpeakResult Fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return SpeakResult::kFailed;
    }

    bool StopNow(const std::atomic<bool>* stop) const {
        return stopRequested_.load() || (stop && stop->load());
    }

    // In time order; a word that begins at a notice's time comes before it.
    SpeakResult Deliver(SpeechNotices& n, const std::vector<VisualNotice>& visuals, const std::vector<WordEvent>& words,
                        const EspeakInput& input, const std::atomic<bool>* stop) {
        n.AudioStart();
        size_t w = 0;
        uint32_t lastPosition = 0;
        bool anyPosition = false;
        auto word = [&](const WordEvent& e) {
            const size_t index = e.textPosition - 1;
            if (index >= input.offsets.size()) return;
            const uint32_t position = input.offsets[index];
            if (anyPosition && position == lastPosition) return;
            anyPosition = true, lastPosition = position;
            n.WordPosition(e.timeMs, position);
        };
        for (const VisualNotice& v : visuals) {
            while (w < words.size() && words[w].timeMs <= v.timeMs) word(words[w++]);
            if (StopNow(stop)) {
                n.AudioStop();
                return SpeakResult::kStopped;
            }
            n.Visual(v.timeMs, v.phone, v.hasMouth ? v.mouth : nullptr);
        }
        while (w < words.size()) word(words[w++]);
        n.AudioStop();
        n.TextDataDone();
        return SpeakResult::kSpoken;
    }

    PhoneShapes shapes_;
    SpeechMode selected_;
    bool hasSelected_ = false;
    Attributes attributes_;
    std::string destination_;
    std::atomic<bool> stopRequested_{false};
    uint32_t longestMs_ = 0;
};

std::unique_ptr<SpeechEngine> MakeEngine(PhoneShapes shapes, std::string* error) {
    {
        std::lock_guard lock(EspeakLock());
        if (!Started(error)) return nullptr;
    }
    if (BuiltinVoiceModes().empty()) {
        if (error) *error = "the speech adapter has no voice table";
        return nullptr;
    }
    return std::make_unique<EspeakEngine>(std::move(shapes));
}

const EspeakTable kTable = [] {
    EspeakTable t;
    t.makeEngine = MakeEngine;
    return t;
}();

}  // namespace
}  // namespace platform::speech

extern "C" __attribute__((visibility("default"))) const platform::speech::EspeakTable* QvSpeechEspeakTable() {
    return &platform::speech::kTable;
}
