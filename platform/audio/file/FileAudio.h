#pragma once
// The file backend: one input device, "file", that records a WAV file as if it were the
// microphone, at the clock's pace (the real clock or a TestClock), converted to whichever
// of the recording formats is asked (nearest sample, channels mixed or repeated); silence
// follows the file's end. It has no output and no mixer.
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/null/TestClock.h"

namespace platform::audio {

class FileAudioBackend final : public AudioBackend {
public:
    explicit FileAudioBackend(std::string path, std::shared_ptr<TestClock> clock = nullptr);

    std::string Name() const override { return "file"; }
    std::vector<AudioDeviceInfo> Devices(AudioDirection direction) override;
    AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                            std::unique_ptr<WaveOut>* out) override;
    // Error (with one diagnostic line) when the file cannot be read as a WAV.
    AudioResult WaveInFormats(const std::string& device, uint32_t* formats) override;
    AudioResult OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                           std::unique_ptr<WaveIn>* out) override;

private:
    std::string path_;
    std::shared_ptr<TestClock> clock_;
};

}  // namespace platform::audio
