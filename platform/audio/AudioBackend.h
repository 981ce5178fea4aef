#pragma once
// A sound backend: lists its devices and opens streams on them. Wave-in and the mixer are
// further Open operations of the same object.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/WaveIn.h"
#include "platform/audio/WaveOut.h"

namespace platform::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<AudioDeviceInfo> Devices(AudioDirection direction) = 0;
    // device "" is the backend's default device (the wave mapper). The stream calls done
    // for every finished buffer on its own thread.
    virtual AudioResult OpenWaveOut(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                    std::unique_ptr<WaveOut>* out) = 0;
    // The recording formats of an input device as a mask of kRecord... bits. Backends
    // without input answer BadDevice.
    virtual AudioResult WaveInFormats(const std::string& device, uint32_t* formats);
    // An input stream in one of those formats; done is called for every filled buffer on
    // the stream's thread.
    virtual AudioResult OpenWaveIn(const std::string& device, const WAVEFORMATEX& format, WaveDoneCallback done,
                                   std::unique_ptr<WaveIn>* out);
    // The mixer of a device ("" the default one's). BadDevice when there is none.
    virtual AudioResult OpenMixer(const std::string& device, std::unique_ptr<Mixer>* out);
};

}  // namespace platform::audio
