/*
 * Loads a sound file into a shared TRCDigitalAudio body and serves its first channel as doubles.
 * For WAV, the body keeps the file open and Pcm pulls windows of frames through ReadWindow as
 * indices move past them. Other kinds hold only the first channel's bytes, compacted by
 * KeepFirstChannel. ResampleForCore installs a PolyphaseFilter, so that At and Read compute kBlock
 * outputs at a time from Pcm and keep the last block. Widen turns the body into the doubles in
 * wide and drops the file, window, filter and block, and every later read or write uses wide.
 */
#include "lipsync/audio/TDigitalAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "lipsync/audio/AudioFiles.h"
#include "lipsync/audio/PolyphaseFilter.h"
#include "lipsync/audio/Resampler.h"

namespace lipsync {
namespace {
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 48000;
constexpr uint32_t kCoreRateHigh = 16000;
constexpr uint32_t kCoreRateLow = 8000;
constexpr double kCoreTransition = 0.125;
constexpr double kCoreAttenuationDb = 60.0;
// A window of samples read from a file, and how far it reaches back before the sample asked
// for: the resampler's reads go forward, each block from a little before where the last one
// ended.
constexpr uint32_t kWindowSamples = 16384;
constexpr uint32_t kWindowBack = 4096;

// Whether bytes hold count frames of channels samples of bits each (8 or 16).
bool FramesFit(int32_t bits, uint32_t channels, uint32_t count, size_t size) {
    // The last frame only has to hold its first-channel sample. Three 2-channel 16-bit frames need
    // (3-1)*2*2+2 = 10 bytes, not 12, and zero frames always fit once bits and channels are valid.
    if ((bits != 8 && bits != 16) || channels == 0) return false;
    const uint64_t width = bits / 8;
    return count == 0 || (uint64_t(count) - 1) * channels * width + width <= size;
}

// Keeps only the first channel's bytes of count frames, in place.
bool KeepFirstChannel(int32_t bits, uint32_t channels, uint32_t count, std::vector<uint8_t>& bytes) {
    if (!FramesFit(bits, channels, count, bytes.size())) return false;
    const size_t width = static_cast<size_t>(bits / 8);
    if (channels > 1)
        for (size_t i = 1; i < count; ++i) std::memmove(&bytes[i * width], &bytes[i * channels * width], width);
    const size_t kept = size_t(count) * width;
    if (bytes.size() != kept) {
        bytes.resize(kept);
        bytes.shrink_to_fit();
    }
    return true;
}
}  // namespace

bool ExtractFirstChannel(int32_t bits, uint32_t channels, uint32_t count, std::span<const uint8_t> bytes,
                         std::vector<double>& samples) {
    samples.clear();
    if (!FramesFit(bits, channels, count, bytes.size())) return false;
    const uint64_t width = bits / 8;
    samples.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + i * channels * width;
        // An 8-bit byte 0 gives -127.5 and 255 gives 127.5; the 16-bit bytes 0xFF 0xFF give -1.
        samples[i] = bits == 8 ? static_cast<double>(p[0]) - 127.5 : static_cast<double>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    }
    return true;
}

TDigitalAudio::TDigitalAudio(const char* fileName) {
    if (!fileName || !*fileName) throw kBadFileName;
    AudioFileInfo info;
    if (!getAudioFileInfo(fileName, info)) throw kInfoFailed;
    if (!info.pcm) throw kNotPcm;
    if (info.type == kAudioWave) {
        // The samples stay in the file.
        auto body = std::make_shared<TRCDigitalAudio>();
        if (info.bits != 8 && info.bits != 16) throw kBodyFailed;
        if (info.rate < kMinRate || info.rate > kMaxRate) throw kBodyFailed;
        if (info.channels == 0) throw kBodyFailed;
        body->file = std::make_unique<AudioSource>(fileName);
        // The test compares dataOffset with Size() before subtracting, so Size() - dataOffset
        // cannot wrap.
        const uint64_t frameBytes = uint64_t(info.channels) * uint64_t(info.bits / 8);
        if (!body->file->IsOpen() || info.dataOffset > body->file->Size() ||
            uint64_t(info.sampleCount) * frameBytes > body->file->Size() - info.dataOffset)
            throw kLoadFailed;
        body->dataOffset = info.dataOffset;
        // pcmCount stays the source length; count becomes the resampled length if ResampleForCore
        // runs.
        body->pcmCount = body->count = info.sampleCount;
        body->bits = info.bits;
        body->rate = info.rate;
        body->sourceChannels = info.channels;
        body_ = std::move(body);
        return;
    }
    LoadedAudio loaded;
    if (!loadAudioFile(fileName, loaded)) throw kLoadFailed;

    auto body = std::make_shared<TRCDigitalAudio>();
    if (loaded.bits != 8 && loaded.bits != 16) throw kBodyFailed;
    if (loaded.rate < kMinRate || loaded.rate > kMaxRate) throw kBodyFailed;
    if (loaded.bytes.empty() && loaded.sampleCount != 0) throw kBodyFailed;
    if (!KeepFirstChannel(loaded.bits, loaded.channels, loaded.sampleCount, loaded.bytes)) throw kBodyFailed;
    body->pcm = std::move(loaded.bytes);
    body->pcmCount = body->count = loaded.sampleCount;
    body->bits = loaded.bits;
    body->rate = loaded.rate;
    body->sourceChannels = loaded.channels;
    body_ = std::move(body);
}

double TDigitalAudio::TRCDigitalAudio::Read(uint32_t index) {
    if (isWide) return wide[index];
    // Without a filter, nothing is cached in block; Pcm reads straight from the bytes or from the
    // current window.
    if (!filter) return Pcm(index);
    // Blocks start at multiples of kBlock. Index 5000 falls in the block from 4096, which holds
    // min(2048, count - 4096) outputs, in a buffer that ResampleForCore reserved.
    blockFirst = index - index % PolyphaseFilter::kBlock;
    block.resize(std::min<size_t>(PolyphaseFilter::kBlock, count - blockFirst));
    // pcmCount, not count, bounds the input, so the filter repeats the last source sample past the
    // end.
    filter->Outputs(blockFirst, block.size(), [this](int64_t i) { return Pcm(i); }, pcmCount, block.data(), blockSamples);
    return block[index - blockFirst];
}

void TDigitalAudio::TRCDigitalAudio::ReadWindow(uint32_t index) {
    if (index >= pcmCount) throw kLoadFailed;
    // The window starts up to kWindowBack samples before index: index 10000 reads from sample
    // 5904, at most kWindowSamples samples.
    const uint32_t first = index > kWindowBack ? index - kWindowBack : 0;
    const uint32_t n = std::min(kWindowSamples, pcmCount - first);
    const size_t width = size_t(bits / 8), frame = size_t(sourceChannels) * width;
    pcm.clear();  // a read that fails leaves no window
    frames.resize(size_t(n) * frame);
    file->Seek(dataOffset + uint64_t(first) * frame);
    if (!file->Read(frames.data(), frames.size())) throw kLoadFailed;
    pcm.resize(size_t(n) * width);
    for (size_t i = 0; i < n; ++i) std::memcpy(&pcm[i * width], &frames[i * frame], width);
    pcmFirst = first;
}

void TDigitalAudio::TRCDigitalAudio::Widen() {
    if (isWide) return;
    std::vector<double> samples(count);
    // Reading in index order through At computes each resampled block once and reads a file
    // forward. isWide is set only after the loop, because otherwise At would read the still-empty
    // wide.
    for (uint32_t i = 0; i < count; ++i) samples[i] = At(i);
    wide = std::move(samples);
    isWide = true;
    pcm = {};
    frames = {};
    file.reset();
    filter.reset();
    block = {};
    blockSamples = {};
}

double& TDigitalAudio::SampleRef(uint32_t index) {
    // The returned reference stays valid until ResampleForCore replaces wide on a widened body.
    body_->Widen();
    return body_->wide[index];
}

// The body is shared and widening keeps every value, so handles see no change but the
// storage.
const double* TDigitalAudio::Samples() const {
    body_->Widen();
    return body_->wide.data();
}

int64_t TDigitalAudio::GetDurationMs() const {
    // 16001 samples at 16000 Hz give ceil(1000.0625) = 1001 ms.
    return static_cast<int64_t>(std::ceil(static_cast<double>(GetSampleCount()) * 1000.0 / static_cast<double>(body_->rate)));
}

bool TDigitalAudio::ResampleForCore() {
    TRCDigitalAudio& body = *body_;
    const uint32_t rate = body.rate;
    if (rate == kCoreRateHigh || rate == kCoreRateLow) return true;
    if (rate < kCoreRateLow || body.count == 0) return false;
    // 44100 Hz goes to 16000 Hz, and 11025 Hz goes to 8000 Hz.
    const uint32_t target = rate > kCoreRateHigh ? kCoreRateHigh : kCoreRateLow;
    if (body.isWide) {
        // Samples written by a caller: resample the doubles themselves.
        std::vector<double> out;
        // wide, count and rate change only when ResampleAudio succeeds.
        if (ResampleAudio(body.wide.data(), body.count, rate, out, target, kCoreTransition, kCoreAttenuationDb) != 0)
            return false;
        body.wide = std::move(out);
        body.count = static_cast<uint32_t>(body.wide.size());
        body.rate = target;
        return true;
    }
    try {
        auto filter = std::make_shared<PolyphaseFilter>();
        if (filter->Design(rate, target, kCoreTransition, kCoreAttenuationDb) != 0) return false;
        // This is taken from the source length: at 44100 to 16000 Hz (L=160, M=441), 441 samples
        // give 160 * 441 / 441 + 1 = 161 outputs.
        const uint64_t count = filter->OutputCount(body.pcmCount);
        if (count > 0xFFFFFFFFull) return false;
        // Reading a sample allocates nothing: the buffers of a block are made here.
        std::vector<double> block, samples;
        block.reserve(PolyphaseFilter::kBlock);
        samples.reserve(filter->BlockSamples(PolyphaseFilter::kBlock));
        // The body is changed only from here, after every step that can fail, so a false return
        // leaves it as it was.
        body.filter = std::move(filter);
        body.block = std::move(block);
        body.blockSamples = std::move(samples);
        body.count = static_cast<uint32_t>(count);
        body.rate = target;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace lipsync
