#pragma once
// The null backend: one output device, "null", that plays nothing but takes exactly as long
// as real playing would, on the real clock or on a TestClock; and one input device, "null",
// that records silence or a tone at the same pace, with capabilities and failures a test
// sets, and a fake mixer when a test gives one.
#include <memory>
#include <mutex>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/null/FakeMixer.h"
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

    // What the input device does.
    struct Input {
        uint32_t formats = kAllRecordFormats;
        bool tone = false;                        // a 440 Hz tone instead of silence
        AudioResult formatsResult = AudioResult::Ok;  // what WaveInFormats answers
        AudioResult openResult = AudioResult::Ok;     // what OpenWaveIn answers
    };
    void SetInput(const Input& input);
    // The mixer OpenMixer opens; none (BadDevice) by default.
    void SetMixer(std::shared_ptr<FakeMixerState> mixer);

    AudioResult WaveInFormats(const std::string& device, uint32_t* formats) override;
    AudioResult OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                           std::unique_ptr<WaveIn>* out) override;
    AudioResult OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out) override;

private:
    std::shared_ptr<TestClock> clock_;
    std::mutex m_;
    Input input_;
    std::shared_ptr<FakeMixerState> mixer_;
};

}  // namespace platform::audio
