#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/audio/TDigitalAudio.h"

namespace lipsync {

// Cuts the audio into overlapping windows of W samples every S samples, with a first-order
// DC-removing high-pass (corner 30 Hz) on the new samples. Framing goes on while NextFrame
// returns 0 or more, which gives floor(samples / S) frames.
class TFrameSource {
public:
    TFrameSource(const TDigitalAudio& audio, int32_t step, int32_t window);
    int32_t NextFrame(float* window);

private:
    float readSample();
    const TDigitalAudio& audio_;
    double a_ = 0, b_ = 0, c_ = 0, s_ = 0;
    int32_t step_, window_;
    std::vector<float> overlap_;
    uint32_t consumed_ = 0;
    int64_t counter_ = 0;
    bool moreInput_ = true;
};

}  // namespace lipsync
