#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lipsync/audio/AudioSource.h"

namespace lipsync {

class PolyphaseFilter;

// One sound file (WAV, AIFF or NIST SPHERE, 8- or 16-bit PCM) as the first channel's
// samples in doubles: an 8-bit byte b becomes b - 127.5, a 16-bit value its signed value.
// A WAV file's samples stay in the file: the first channel is read from it a window at a
// time as the samples are asked for, so a voice costs the same few kilobytes however long it
// is (the other kinds are held as the file's own sample bytes). ResampleForCore copies
// nothing: each resampled sample is computed when it is read. SampleRef and Samples turn the
// body into doubles (8 bytes a sample), with the same values, for callers that write samples
// or want them as one array. A read that fails after the file was opened (the file cut
// short meanwhile) throws kLoadFailed.
// A handle: copies share one body, and changes through SampleRef or ResampleForCore are
// seen by every handle on it. The body keeps the block of resampled samples read last, so
// one body is read by one thread at a time. The constructor throws one of the texts below
// (const char*).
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
    uint32_t GetSampleCount() const { return body_->count; }
    // ceil(count * 1000 / rate) in double precision.
    int64_t GetDurationMs() const;
    // Sample index (< GetSampleCount()); resampled ones are computed a block at a time.
    double Sample(uint32_t index) const { return body_->At(index); }
    double& SampleRef(uint32_t index);
    const double* Samples() const;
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
        uint32_t count = 0;
        uint32_t sourceChannels = 0;
        // The first channel at the file's rate: one byte (8-bit) or two little-endian bytes
        // (16-bit) a sample, pcmCount samples. Read from a file, pcm holds the window of
        // them that starts at sample pcmFirst.
        std::vector<uint8_t> pcm;
        uint32_t pcmCount = 0;
        std::unique_ptr<AudioSource> file;  // the file the samples are read from, if any
        uint64_t dataOffset = 0;            // of the first sample frame in it
        uint32_t pcmFirst = 0;
        std::vector<uint8_t> frames;  // the frames of a window as read, all channels
        // Set once resampled: sample j is filter output j of pcm.
        std::shared_ptr<const PolyphaseFilter> filter;
        // Once widened, the samples themselves (pcm and filter are then dropped).
        std::vector<double> wide;
        bool isWide = false;

        double Pcm(int64_t index) {
            if (file) {
                if (uint64_t(index) - pcmFirst >= pcm.size() / size_t(bits / 8)) ReadWindow(uint32_t(index));
                index -= pcmFirst;
            }
            if (bits == 8) return static_cast<double>(pcm[static_cast<size_t>(index)]) - 127.5;
            const uint8_t* p = pcm.data() + 2 * index;
            return static_cast<double>(static_cast<int16_t>(p[0] | (p[1] << 8)));
        }
        // The resampled samples read last (a block of the filter's, from blockFirst) and the
        // source samples it weighed: reading in order computes each sample once.
        std::vector<double> block, blockSamples;
        uint32_t blockFirst = 0;

        // (the block first: it is empty unless the samples are computed ones)
        double At(uint32_t index) { return index - blockFirst < block.size() ? block[index - blockFirst] : Read(index); }
        double Read(uint32_t index);
        // Reads the window of the file's samples around `index` into pcm.
        void ReadWindow(uint32_t index);
        void Widen();
    };
    std::shared_ptr<TRCDigitalAudio> body_;
};

// The first channel of interleaved 8-bit (unsigned) or 16-bit (little-endian) sample bytes;
// false when the bytes are too few for count frames of channels samples.
bool ExtractFirstChannel(int32_t bits, uint32_t channels, uint32_t count, std::span<const uint8_t> bytes,
                         std::vector<double>& samples);

}  // namespace lipsync
