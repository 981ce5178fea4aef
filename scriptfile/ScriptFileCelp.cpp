// The CELP (codec 2) voice paths of CScriptFile: 8000 Hz 16-bit mono speech in frames of
// 240 samples, 18 bytes each.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scriptfile/Resample.h"
#include "scriptfile/ScriptFile.h"
#include "scriptfile/celp/Celp.h"

namespace {

// Bytes of one decoded frame of 16-bit samples; each decoded frame is written whole, so output
// sizes are multiples of this.
constexpr int kPcmFrameBytes = 2 * kCelpFrameSamples;  // 480

// Holds one use of the coder's process-wide tables for the length of a call, so that a
// script file works whether or not its owner built them.
class CelpTablesUse {
public:
    // Remembers whether setting up the tables succeeded, so the destructor releases them only for
    // a use that was actually taken, and a failed set-up is not balanced by a free.
    CelpTablesUse() : ok_(CelpInitTables() == kCelpOk) {}
    ~CelpTablesUse() {
        if (ok_) CelpFreeTables();
    }
    CelpTablesUse(const CelpTablesUse&) = delete;
    CelpTablesUse& operator=(const CelpTablesUse&) = delete;

private:
    bool ok_;
};

// Frees the decoder on every return path, including the early ones below.
struct DecoderHandle {
    CelpDecoder* d = nullptr;
    ~DecoderHandle() {
        if (d) CelpFreeDecoder(d);
    }
};

struct EncoderHandle {
    CelpEncoder* e = nullptr;
    ~EncoderHandle() {
        if (e) CelpFreeEncoder(e);
    }
};

}  // namespace

// The decoder is created before the size query too, so a null out also answers 0 when the coder
// cannot start. Each 18-byte frame becomes 480 bytes of little-endian samples. The loop stops at
// the end of the data or when out has no room for a whole frame, so a short buffer gets only whole
// frames.
int CScriptFile::DecodeCelpVoice(char* out, int outBytes) const {
    CelpTablesUse tables;
    const CELPCONFIG config{16};
    DecoderHandle decoder;
    if (CelpCreateDecoder(&config, &decoder.d) != kCelpOk) return 0;

    if (!out) {
        // The bytes of whole 240-sample frames.
        const int64_t samples = std::max<int64_t>(m_param.sampleCount, 0);
        // Rounded up to whole frames: a sampleCount of 300 is 600 bytes, and (600 + 479) / 480
        // gives 2 frames, so the answer is 960.
        const int64_t bytes = (2 * samples + kPcmFrameBytes - 1) / kPcmFrameBytes * kPcmFrameBytes;
        return bytes > INT_MAX ? 0 : static_cast<int>(bytes);
    }

    const size_t size = m_voiceData.size();
    int written = 0;
    int16_t pcm[kCelpFrameSamples];
    for (size_t at = 0; at < size && outBytes - written >= kPcmFrameBytes; at += kCelpFrameBytes) {
        uint8_t bytes[kCelpFrameBytes] = {};  // the last frame is filled up with zeros
        std::memcpy(bytes, m_voiceData.data() + at, std::min<size_t>(kCelpFrameBytes, size - at));
        CELPFRAME frame;
        CelpUnpack(bytes, &frame);
        CelpDecode(decoder.d, &frame, pcm);
        for (int n = 0; n < kCelpFrameSamples; ++n) {
            const auto v = static_cast<uint16_t>(pcm[n]);
            out[written + 2 * n] = static_cast<char>(v & 0xFF);
            out[written + 2 * n + 1] = static_cast<char>(v >> 8);
        }
        written += kPcmFrameBytes;
    }
    return written;
}

int CScriptFile::EncodeCelpVoice(const WAVEFORMATEX* format, const char* pcm, unsigned bytes,
                                 const scriptfile::VoiceProgress& progress, TPSVOICEPARAM& param,
                                 std::vector<uint8_t>& data) const {
    param = TPSVOICEPARAM{};
    data.clear();
    // A first pass with no buffer gives the resampled size in bytes. When there is no speech, the
    // result is 1 with an empty voice and a zeroed param.
    const int size = ResampleTo8kMono(format, pcm, bytes, nullptr);
    if (size <= 0) return 1;

    // Room for one zero-filled frame after the resampled speech.
    std::vector<short> work((static_cast<size_t>(size) + kPcmFrameBytes) / 2, 0);
    const int resampled = ResampleTo8kMono(format, pcm, bytes, work.data());
    if (resampled <= 0) return 1;
    // Frames round up: 1000 resampled bytes are 500 samples in 3 frames, the last holding 20
    // samples and 220 zeros, and progress then reports 33, 66 and 100.
    const size_t frames = (static_cast<size_t>(resampled) + kPcmFrameBytes - 1) / kPcmFrameBytes;
    data.reserve(frames * kCelpFrameBytes);

    CelpTablesUse tables;
    const CELPCONFIG config{16};
    EncoderHandle encoder;
    if (CelpCreateEncoder(&config, &encoder.e) != kCelpOk) {
        data.clear();
        return 0;
    }
    const size_t samples = static_cast<size_t>(resampled) / 2;
    CELPFRAME frame{};
    for (size_t f = 0; f < frames; ++f) {
        int16_t in[kCelpFrameSamples] = {};
        const size_t first = f * kCelpFrameSamples;
        const size_t count = std::min<size_t>(kCelpFrameSamples, samples - first);
        for (size_t n = 0; n < count; ++n) in[n] = work[first + n];
        uint8_t packed[kCelpFrameBytes];
        CelpEncode(encoder.e, in, &frame);
        CelpPack(&frame, packed);
        data.insert(data.end(), packed, packed + kCelpFrameBytes);
        if (progress) progress(static_cast<int>((f + 1) * 100 / frames));
    }

    param.sampleRate = 8000;
    param.bitsPerCode = kCelpFrameBytes;
    param.bitsPerSample = 16;
    param.dataSize = static_cast<int32_t>(data.size());
    param.sampleCount = static_cast<int32_t>(samples);
    return 1;
}
