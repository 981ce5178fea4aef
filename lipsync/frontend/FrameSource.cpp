/*
 * Frames audio for the front end: the constructor seeds a pre-roll from the first half of the
 * overlap, and each NextFrame call shifts one step of high-pass-filtered samples in behind the
 * kept overlap. The overlap buffer, the filter state and the sample cursor carry over between
 * calls, so frames must be taken in order.
 */
#include "lipsync/frontend/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lipsync {

TFrameSource::TFrameSource(const TDigitalAudio& audio, int32_t step, int32_t window)
    : audio_(audio), step_(step), window_(window) {
    // Filter constants: a is the pole for the 30 Hz corner, about 0.988 at 16 kHz, and y = b x - s
    // with s = a s + c x removes DC.
    a_ = std::exp(-2.0 * M_PI * 30.0 / audio.GetSampleRate());
    b_ = 1.0 / std::sqrt(a_);
    c_ = (1.0 - a_) * b_;
    // At window 512 and step 256 the overlap is 256: z = 128 leading zeros, then h = 128 pre-roll
    // samples.
    int32_t o = window - step, h = o / 2, z = o - h;
    uint32_t count = audio.GetSampleCount();
    uint32_t read = std::min<uint32_t>(count, static_cast<uint32_t>(h));
    std::vector<float> pre(static_cast<size_t>(h), 0.0f);
    double sum = 0.0;
    for (uint32_t i = 0; i < read; ++i) {
        pre[i] = readSample();
        sum += pre[i];
    }
    // Pre-roll samples are centred on their mean instead of being filtered, and that mean seeds
    // the filter state; slots with no sample stay 0 and so become -mean.
    double mean = read > 0 ? sum / read : 0.0;
    s_ = mean;
    overlap_.assign(static_cast<size_t>(z), 0.0f);
    for (float v : pre) overlap_.push_back(static_cast<float>(v - mean));
    counter_ = h;
    if (count == 0) moreInput_ = false;
}

// The next sample as the 16-bit integer the framer works on.
float TFrameSource::readSample() {
    double v = std::trunc(audio_.Sample(consumed_++));
    return static_cast<float>(std::clamp(v, -32768.0, 32767.0));
}

int32_t TFrameSource::NextFrame(float* window) {
    uint32_t left = audio_.GetSampleCount() - consumed_;
    int32_t r = moreInput_ ? static_cast<int32_t>(std::min<uint32_t>(left, static_cast<uint32_t>(step_))) : 0;
    if (r < step_) moreInput_ = false;
    int32_t o = window_ - step_;
    std::memcpy(window, overlap_.data(), sizeof(float) * static_cast<size_t>(o));
    for (int32_t i = 0; i < r; ++i) {
        double x = readSample();
        s_ = a_ * s_ + c_ * x;
        window[o + i] = static_cast<float>(b_ * x - s_);
    }
    for (int32_t i = r; i < step_; ++i) window[o + i] = 0.0f;
    std::memcpy(overlap_.data(), window + step_, sizeof(float) * static_cast<size_t>(o));
    // counter_ starts at h. With 1024 samples at 16 kHz, three full steps keep it at 128, the
    // fourth step reads 128 samples and returns 0, and the fifth returns -1.
    counter_ += r - step_;
    return counter_ < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(counter_, INT32_MAX));
}

}  // namespace lipsync
