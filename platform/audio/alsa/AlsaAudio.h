#pragma once
// The ALSA backend: output devices are ALSA PCM names ("default", "null", "hw:0", ...).
#include <string>

#include "platform/audio/AudioBackend.h"

namespace platform::audio {

class AlsaAudioBackend final : public AudioBackend {
public:
    // defaultDevice is what device "" opens.
    explicit AlsaAudioBackend(std::string defaultDevice = "default");

    std::string Name() const override { return "alsa"; }
    std::vector<AudioDeviceInfo> Devices(AudioDirection direction) override;
    AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                            std::unique_ptr<WaveOut>* out) override;

private:
    std::string defaultDevice_;
};

}  // namespace platform::audio
