#include "platform/audio/AudioSystem.h"

#include <cstdlib>
#include <mutex>

#include "platform/audio/alsa/AlsaAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"

namespace platform::audio {

bool ParseAudioSetting(const std::string& text, AudioSetting* out, std::string* error) {
    AudioSetting s;
    if (text.empty() || text == "auto") {
        s.kind = AudioSetting::Kind::Auto;
    } else if (text == "null") {
        s.kind = AudioSetting::Kind::Null;
    } else if (text == "alsa") {
        s.kind = AudioSetting::Kind::Alsa;
    } else if (text.rfind("alsa:", 0) == 0 && text.size() > 5) {
        s.kind = AudioSetting::Kind::Alsa;
        s.device = text.substr(5);
    } else {
        if (error) *error = "unknown sound output '" + text + "' (use auto, null, alsa or alsa:DEVICE)";
        return false;
    }
    if (out) *out = s;
    return true;
}

std::unique_ptr<AudioBackend> MakeAudioBackend(const AudioSetting& setting) {
    switch (setting.kind) {
    case AudioSetting::Kind::Null: return std::make_unique<NullAudioBackend>();
    case AudioSetting::Kind::Alsa: return std::make_unique<AlsaAudioBackend>(setting.device);
    case AudioSetting::Kind::Auto: break;
    }
    return std::make_unique<FallbackAudioBackend>(std::make_unique<AlsaAudioBackend>(),
                                                  std::make_unique<NullAudioBackend>());
}

AudioBackend& SystemAudio() {
    static std::unique_ptr<AudioBackend> backend;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* env = std::getenv("QV_AUDIO");
        AudioSetting setting;
        std::string error;
        if (!ParseAudioSetting(env ? env : "", &setting, &error)) {
            platform::diag::Printf("audio: QV_AUDIO: %s; sound stays off\n", error.c_str());
            setting.kind = AudioSetting::Kind::Null;
        }
        backend = MakeAudioBackend(setting);
    });
    return *backend;
}

FallbackAudioBackend::FallbackAudioBackend(std::unique_ptr<AudioBackend> first, std::unique_ptr<AudioBackend> second)
    : first_(std::move(first)), second_(std::move(second)) {}

std::string FallbackAudioBackend::Name() const { return first_->Name() + ", else " + second_->Name(); }

std::vector<AudioDeviceInfo> FallbackAudioBackend::Devices(AudioDirection direction) {
    return first_->Devices(direction);
}

AudioResult FallbackAudioBackend::OpenWaveOut(const std::string& device, const WAVEFORMATEX& format,
                                              WaveDoneCallback done, std::unique_ptr<WaveOut>* out) {
    const AudioResult r = first_->OpenWaveOut(device, format, done, out);
    if (r != AudioResult::BadDevice) return r;
    fellBack_ = true;
    platform::diag::Printf("audio: no %s sound device opens; playing silently through the %s backend\n",
                           first_->Name().c_str(), second_->Name().c_str());
    return second_->OpenWaveOut("", format, std::move(done), out);
}

}  // namespace platform::audio
