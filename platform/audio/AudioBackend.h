#pragma once
// A sound backend: lists its devices and opens streams on them. Wave-in and the mixer are
// further Open operations of the same object.
#include <memory>
#include <string>
#include <vector>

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
};

}  // namespace platform::audio
