#pragma once
// The null backend: one output device, "null", that plays nothing but takes exactly as long
// as real playing would, on the real clock or on a TestClock.
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/null/TestClock.h"

namespace platform::audio {

class NullAudioBackend final : public AudioBackend {
public:
    // Without a clock the streams run in real time.
    explicit NullAudioBackend(std::shared_ptr<TestClock> clock = nullptr);

    std::string Name() const override { return "null"; }
    std::vector<AudioDeviceInfo> Devices(AudioDirection direction) override;
    AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                            std::unique_ptr<WaveOut>* out) override;

private:
    std::shared_ptr<TestClock> clock_;
};

}  // namespace platform::audio
