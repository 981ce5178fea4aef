/*
 * Turns the QV_AUDIO and QV_AUDIO_IN texts into sound backends. Parsing yields an AudioSetting,
 * the Make functions map a setting to a backend, and SystemAudio and SystemAudioIn do both once
 * per process. FallbackAudioBackend wraps the automatic output choice: it tries ALSA's default
 * device and opens on the null backend when that answers BadDevice. The first time playback falls
 * back, it raises the silent-playback notice, a process-wide callback kept behind a mutex.
 */
#include "platform/audio/AudioSystem.h"

#include <cstdlib>
#include <mutex>

#include "platform/audio/alsa/AlsaAudio.h"
#include "platform/audio/file/FileAudio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"

namespace platform::audio {

namespace {

std::mutex gNoticeLock;
SilentPlaybackNotice gNotice;

// The callback is copied under gNoticeLock and called after the lock is released, so it runs
// without the lock held and may itself call SetSilentPlaybackNotice. A notice that was never set,
// or was set empty, does nothing.
void RaiseSilentPlaybackNotice(const std::string& why) {
    SilentPlaybackNotice notice;
    {
        std::lock_guard<std::mutex> lock(gNoticeLock);
        notice = gNotice;
    }
    if (notice) notice(why);
}

}  // namespace

void SetSilentPlaybackNotice(SilentPlaybackNotice notice) {
    std::lock_guard<std::mutex> lock(gNoticeLock);
    gNotice = std::move(notice);
}

// Both out and error may be null, and out is written only on success. "alsa:" needs at least one
// character after the prefix: "alsa:hw:0" gives Alsa with device "hw:0", while a bare "alsa:"
// falls through to the error.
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

// The file: prefix is tested first, so it never reaches ParseAudioSetting. A bare "file:" is
// refused. For any other text that fails, the output parser's message is replaced by one that also
// lists file:PATH.
bool ParseAudioInputSetting(const std::string& text, AudioSetting* out, std::string* error) {
    if (text.rfind("file:", 0) == 0) {
        if (text.size() == 5) {
            if (error) *error = "sound input 'file:' names no file";
            return false;
        }
        if (out) *out = {AudioSetting::Kind::File, text.substr(5)};
        return true;
    }
    if (!ParseAudioSetting(text, out, error)) {
        if (error) *error = "unknown sound input '" + text + "' (use auto, null, alsa, alsa:DEVICE or file:PATH)";
        return false;
    }
    return true;
}

// Auto and Alsa both open ALSA with setting.device, which is empty for auto, so input has no null
// fallback.
std::unique_ptr<AudioBackend> MakeAudioInputBackend(const AudioSetting& setting) {
    switch (setting.kind) {
    case AudioSetting::Kind::Null: return std::make_unique<NullAudioBackend>();
    case AudioSetting::Kind::File: return std::make_unique<FileAudioBackend>(setting.device);
    case AudioSetting::Kind::Alsa:
    case AudioSetting::Kind::Auto: break;
    }
    return std::make_unique<AlsaAudioBackend>(setting.device);
}

// Only Auto gets the fallback wrapper. An explicit Alsa setting fails on its own, and a File
// setting gives silent output.
std::unique_ptr<AudioBackend> MakeAudioBackend(const AudioSetting& setting) {
    switch (setting.kind) {
    case AudioSetting::Kind::Null:
    case AudioSetting::Kind::File: return std::make_unique<NullAudioBackend>();
    case AudioSetting::Kind::Alsa: return std::make_unique<AlsaAudioBackend>(setting.device);
    case AudioSetting::Kind::Auto: break;
    }
    return std::make_unique<FallbackAudioBackend>(std::make_unique<AlsaAudioBackend>(),
                                                  std::make_unique<NullAudioBackend>());
}

// The function-local statics and call_once make the first caller parse QV_AUDIO and build the
// backend; concurrent first callers wait for it. The backend is never reset afterwards, so the
// returned reference stays valid.
AudioBackend& SystemAudio() {
    static std::unique_ptr<AudioBackend> backend;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* env = std::getenv("QV_AUDIO");
        AudioSetting setting;
        std::string error;
        if (!ParseAudioSetting(env ? env : "", &setting, &error)) {
            // A bad value is reported once, because this lambda runs once, and then falls back to
            // Null rather than Auto.
            platform::diag::Printf("audio: QV_AUDIO: %s; sound stays off\n", error.c_str());
            setting.kind = AudioSetting::Kind::Null;
        }
        backend = MakeAudioBackend(setting);
    });
    return *backend;
}

// Follows the same pattern as SystemAudio, but reads QV_AUDIO_IN with the input parser and
// factory.
AudioBackend& SystemAudioIn() {
    static std::unique_ptr<AudioBackend> backend;
    static std::once_flag once;
    std::call_once(once, [] {
        const char* env = std::getenv("QV_AUDIO_IN");
        AudioSetting setting;
        std::string error;
        if (!ParseAudioInputSetting(env ? env : "", &setting, &error)) {
            platform::diag::Printf("audio: QV_AUDIO_IN: %s; recording silence\n", error.c_str());
            setting.kind = AudioSetting::Kind::Null;
        }
        backend = MakeAudioInputBackend(setting);
    });
    return *backend;
}

FallbackAudioBackend::FallbackAudioBackend(std::unique_ptr<AudioBackend> first, std::unique_ptr<AudioBackend> second)
    : first_(std::move(first)), second_(std::move(second)) {}

std::string FallbackAudioBackend::Name() const { return first_->Name() + ", else " + second_->Name(); }

// Lists only the first backend's devices, even after a fallback.
std::vector<AudioDeviceInfo> FallbackAudioBackend::Devices(AudioDirection direction) {
    return first_->Devices(direction);
}

// Only BadDevice causes a fallback; BadFormat and other failures are returned as they are. done is
// copied into the first attempt, because it may still be needed, and moved only into the second.
// The second backend always opens its default device, whatever device was asked for.
AudioResult FallbackAudioBackend::OpenWaveOut(const std::string& device, const WAVEFORMATEX& format,
                                              WaveDoneCallback done, std::unique_ptr<WaveOut>* out) {
    const AudioResult r = first_->OpenWaveOut(device, format, done, out);
    if (r != AudioResult::BadDevice) return r;
    // This is set before the second attempt, so FellBack() is true even when the second backend
    // also fails.
    fellBack_ = true;
    const AudioResult second = second_->OpenWaveOut("", format, std::move(done), out);
    // exchange(true) lets exactly one successful fallback, even across threads, print the line and
    // raise the notice; later fallbacks stay quiet.
    if (second == AudioResult::Ok && !toldSilentOut_.exchange(true)) {
        const std::string why = "no " + first_->Name() + " sound device opens; playing silently through the " +
                                second_->Name() + " backend";
        platform::diag::Printf("audio: %s\n", why.c_str());
        RaiseSilentPlaybackNotice(why);
    }
    return second;
}

// Capability queries fall back the same way but leave fellBack_ alone.
AudioResult FallbackAudioBackend::WaveInFormats(const std::string& device, uint32_t* formats) {
    const AudioResult r = first_->WaveInFormats(device, formats);
    if (r != AudioResult::BadDevice) return r;
    return second_->WaveInFormats("", formats);
}

AudioResult FallbackAudioBackend::OpenWaveIn(const std::string& device, const WAVEFORMATEX& format,
                                             WaveDoneCallback done, std::unique_ptr<WaveIn>* out) {
    const AudioResult r = first_->OpenWaveIn(device, format, done, out);
    if (r != AudioResult::BadDevice) return r;
    fellBack_ = true;
    return second_->OpenWaveIn("", format, std::move(done), out);
}

AudioResult FallbackAudioBackend::OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) {
    const AudioResult r = first_->OpenMixer(device, out);
    if (r != AudioResult::BadDevice) return r;
    return second_->OpenMixer("", out);
}

}  // namespace platform::audio
