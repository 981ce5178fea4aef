#pragma once
// Which backend plays sound. The setting is the environment variable QV_AUDIO:
//   unset, "" or "auto"  ALSA's "default" device; when it cannot be opened, the null backend
//                        (silent, real time) with one diagnostic line, so that a player
//                        still runs in step on a machine without sound
//   "null"               the null backend
//   "alsa"               ALSA's "default" device, no fallback
//   "alsa:NAME"          the ALSA device NAME ("null", "hw:0", "plughw:1,0", ...), no fallback
// The input (wave-in and mixer) is chosen the same way by QV_AUDIO_IN, except that "auto"
// has no fallback (a recorder without a capture device says so), and it also takes
//   "file:PATH"          the WAV file PATH recorded as if it were the microphone, in real time
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace platform::audio {

struct AudioSetting {
    enum class Kind { Auto, Null, Alsa, File } kind = Kind::Auto;
    std::string device;  // ALSA device name ("" = "default"), or the file's path
};

// False, with a message, for a setting outside the list above.
bool ParseAudioSetting(const std::string& text, AudioSetting* out, std::string* error);
// The same for QV_AUDIO_IN (adds "file:PATH").
bool ParseAudioInputSetting(const std::string& text, AudioSetting* out, std::string* error);
std::unique_ptr<AudioBackend> MakeAudioBackend(const AudioSetting& setting);
std::unique_ptr<AudioBackend> MakeAudioInputBackend(const AudioSetting& setting);

// The process-wide backend chosen by QV_AUDIO on first use. An unknown setting is
// reported once and leaves the sound off (the null backend).
AudioBackend& SystemAudio();
// The process-wide input backend chosen by QV_AUDIO_IN on first use; an unknown setting
// is reported once and leaves the input on the null backend (silence).
AudioBackend& SystemAudioIn();

// The hint for the person when playback goes silent because no sound device opens (the
// automatic choice fell back to the null backend; a backend chosen on purpose never raises
// it). Each fallback backend raises it at most once, so SystemAudio() raises it at most
// once per process, on the thread that opened the stream: a program with windows posts it
// to its window thread. `why` is one line saying what happened. Empty removes the notice.
using SilentPlaybackNotice = std::function<void(const std::string& why)>;
void SetSilentPlaybackNotice(SilentPlaybackNotice notice);

// Tries `first`; when it answers BadDevice, opens on `second`; the first time that happens
// for playback it says so on the diagnostics and raises the silent-playback notice.
class FallbackAudioBackend final : public AudioBackend {
public:
    FallbackAudioBackend(std::unique_ptr<AudioBackend> first, std::unique_ptr<AudioBackend> second);
    std::string Name() const override;
    std::vector<AudioDeviceInfo> Devices(AudioDirection direction) override;
    AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                            std::unique_ptr<WaveOut>* out) override;
    AudioResult WaveInFormats(const std::string& device, uint32_t* formats) override;
    AudioResult OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                           std::unique_ptr<WaveIn>* out) override;
    AudioResult OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) override;
    // Whether a stream was opened on the second backend.
    bool FellBack() const { return fellBack_; }

private:
    std::unique_ptr<AudioBackend> first_, second_;
    std::atomic<bool> fellBack_{false};
    std::atomic<bool> toldSilentOut_{false};
};

}  // namespace platform::audio
