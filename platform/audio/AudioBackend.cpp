/*
 * Default answers for backends with no input or mixer: each method clears the output it is given
 * (the mask to 0, the stream pointer to null) and reports BadDevice.
 */
#include "platform/audio/AudioBackend.h"

namespace platform::audio {

AudioResult AudioBackend::WaveInFormats(const std::string&, uint32_t* formats) {
    if (formats) *formats = 0;
    return AudioResult::BadDevice;
}

AudioResult AudioBackend::OpenWaveIn(const std::string&, const WAVEFORMATEX&, WaveDoneCallback,
                                     std::unique_ptr<WaveIn>* out) {
    if (out) out->reset();
    return AudioResult::BadDevice;
}

AudioResult AudioBackend::OpenMixer(const std::string&, std::unique_ptr<Mixer>* out) {
    if (out) out->reset();
    return AudioResult::BadDevice;
}

}  // namespace platform::audio
