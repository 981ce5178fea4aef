#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lipsync {

// One sound file (WAV, AIFF or NIST SPHERE, 8- or 16-bit PCM) as the first channel's
// samples in doubles: an 8-bit byte b becomes b - 127.5, a 16-bit value its signed value.
// A handle: copies share one body, and changes through SampleRef or ResampleForCore are
// seen by every handle on it. The constructor throws one of the texts below (const char*).
class TDigitalAudio {
public:
    static constexpr const char* kBadFileName = "Invalid filename in TDigitalAudio ctor.";
    static constexpr const char* kInfoFailed = "TDigitalAudio ctor: file info test failed.";
    static constexpr const char* kNotPcm = "TDigitalAudio ctor: non-PCM file.";
    static constexpr const char* kLoadFailed = "TDigitalAudio ctor: file load failed.";
    static constexpr const char* kBodyFailed = "TDigitalAudio::TRCDigitalAudio ctor failed.";

    explicit TDigitalAudio(const char* fileName);
    TDigitalAudio(const TDigitalAudio&) = default;
    TDigitalAudio& operator=(const TDigitalAudio&) = default;
    virtual ~TDigitalAudio() = default;

    int32_t GetBitsPerSample() const { return body_->bits; }
    uint32_t GetSampleRate() const { return body_->rate; }
    uint32_t GetSampleCount() const { return static_cast<uint32_t>(body_->samples.size()); }
    // ceil(count * 1000 / rate) in double precision.
    int64_t GetDurationMs() const;
    const double& Sample(uint32_t index) const { return body_->samples[index]; }
    double& SampleRef(uint32_t index) { return body_->samples[index]; }
    const double* Samples() const { return body_->samples.data(); }
    // Channel count of the source file (the stride with which the first channel was taken).
    uint32_t GetSourceChannels() const { return body_->sourceChannels; }

    // Brings the rate to 16000 Hz (from above 16000) or 8000 Hz (from 8001..15999);
    // false, with nothing changed, when it cannot.
    bool ResampleForCore();

private:
    struct TRCDigitalAudio {
        int32_t bits = 0;
        uint32_t rate = 0;
        int32_t channels = 1;
        std::vector<double> samples;
        uint32_t sourceChannels = 0;
    };
    std::shared_ptr<TRCDigitalAudio> body_;
};

// The first channel of interleaved 8-bit (unsigned) or 16-bit (little-endian) sample bytes;
// false when the bytes are too few for count frames of channels samples.
bool ExtractFirstChannel(int32_t bits, uint32_t channels, uint32_t count, std::span<const uint8_t> bytes,
                         std::vector<double>& samples);

}  // namespace lipsync
