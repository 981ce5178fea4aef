#include "lipsync/audio/TDigitalAudio.h"

#include <cmath>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/Resampler.h"

namespace lipsync {
namespace {
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 48000;
constexpr uint32_t kCoreRateHigh = 16000;
constexpr uint32_t kCoreRateLow = 8000;
constexpr double kCoreTransition = 0.125;
constexpr double kCoreAttenuationDb = 60.0;
}  // namespace

bool ExtractFirstChannel(int32_t bits, uint32_t channels, uint32_t count, std::span<const uint8_t> bytes,
                         std::vector<double>& samples) {
    samples.clear();
    if ((bits != 8 && bits != 16) || channels == 0) return false;
    const uint64_t width = bits / 8;
    if (count > 0 && (uint64_t(count) - 1) * channels * width + width > bytes.size()) return false;
    samples.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + i * channels * width;
        samples[i] = bits == 8 ? static_cast<double>(p[0]) - 127.5 : static_cast<double>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    }
    return true;
}

TDigitalAudio::TDigitalAudio(const char* fileName) {
    if (!fileName || !*fileName) throw kBadFileName;
    AudioFileInfo info;
    if (!getAudioFileInfo(fileName, info)) throw kInfoFailed;
    if (!info.pcm) throw kNotPcm;
    LoadedAudio loaded;
    if (!loadAudioFile(fileName, loaded)) throw kLoadFailed;

    auto body = std::make_shared<TRCDigitalAudio>();
    if (loaded.bits != 8 && loaded.bits != 16) throw kBodyFailed;
    if (loaded.rate < kMinRate || loaded.rate > kMaxRate) throw kBodyFailed;
    if (loaded.bytes.empty() && loaded.sampleCount != 0) throw kBodyFailed;
    if (!ExtractFirstChannel(loaded.bits, loaded.channels, loaded.sampleCount, loaded.bytes, body->samples))
        throw kBodyFailed;
    body->bits = loaded.bits;
    body->rate = loaded.rate;
    body->sourceChannels = loaded.channels;
    body_ = std::move(body);
}

int64_t TDigitalAudio::GetDurationMs() const {
    return static_cast<int64_t>(std::ceil(static_cast<double>(GetSampleCount()) * 1000.0 / static_cast<double>(body_->rate)));
}

bool TDigitalAudio::ResampleForCore() {
    const uint32_t rate = body_->rate;
    if (rate == kCoreRateHigh || rate == kCoreRateLow) return true;
    if (rate < kCoreRateLow) return false;
    const uint32_t target = rate > kCoreRateHigh ? kCoreRateHigh : kCoreRateLow;
    std::vector<double> out;
    if (ResampleAudio(body_->samples.data(), GetSampleCount(), rate, out, target, kCoreTransition, kCoreAttenuationDb) != 0)
        return false;
    body_->samples = std::move(out);
    body_->rate = target;
    return true;
}

}  // namespace lipsync
