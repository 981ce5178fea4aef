#pragma once
// The ALSA backend: devices are ALSA PCM names ("default", "null", "hw:0", ...) for
// playing and recording; the mixer is the card's simple elements (AlsaMixer.h).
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
    AudioResult WaveInFormats(const std::string& device, uint32_t* formats) override;
    AudioResult OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                           std::unique_ptr<WaveIn>* out) override;
    AudioResult OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) override;

private:
    std::string defaultDevice_;
};

}  // namespace platform::audio
