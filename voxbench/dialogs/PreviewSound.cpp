/*
 * Produces the sound a save quality would give by encoding the PCM and decoding it again.
 * Qualities above 3 go through CELP at 8 kHz mono. Lower ones go through the delta coder, whose
 * rate and code width follow the quality. Each path fills the sound's bytes and a matching mono
 * PCM format.
 */
#include "voxbench/dialogs/PreviewSound.h"

#include <algorithm>
#include <cstring>

#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/DeltaEncoder.h"
#include "scriptfile/Resample.h"
#include "scriptfile/celp/Celp.h"

namespace voxbench {

namespace {

bool CelpRoundTrip(const WAVEFORMATEX& format, const uint8_t* pcm, uint32_t bytes, PreviewSound* out) {
    // Called first with a null buffer to learn the byte count, then again to fill it; fewer than
    // one whole sample fails.
    const int need = ResampleTo8kMono(&format, reinterpret_cast<const char*>(pcm), bytes, nullptr);
    if (need < 2) return false;
    std::vector<int16_t> sound(size_t(need) / 2);
    const int got = ResampleTo8kMono(&format, reinterpret_cast<const char*>(pcm), bytes, sound.data());
    if (got < 1) return false;
    sound.resize(size_t(got) / 2);
    // Rounded up to whole frames: 10 samples in frames of 4 would make 3 frames, with the last
    // padded by 2 zeros.
    const size_t frames = (sound.size() + kCelpFrameSamples - 1) / kCelpFrameSamples;
    sound.resize(frames * kCelpFrameSamples, 0);  // the last frame filled with zeros

    if (CelpInitTables() != kCelpOk) return false;
    std::vector<uint8_t> packed(frames * kCelpFrameBytes);
    bool ok = true;
    CELPCONFIG config{16};
    CelpEncoder* encoder = nullptr;
    if (CelpCreateEncoder(&config, &encoder) != kCelpOk) ok = false;
    // Each frame is encoded and packed into its fixed slot; the first failure stops both loops,
    // and the decoder is then never created.
    for (size_t f = 0; ok && f < frames; ++f) {
        CELPFRAME frame{};
        ok = CelpEncode(encoder, &sound[f * kCelpFrameSamples], &frame) == kCelpOk &&
             CelpPack(&frame, &packed[f * kCelpFrameBytes]) == kCelpOk;
    }
    if (encoder) CelpFreeEncoder(encoder);
    CelpDecoder* decoder = nullptr;
    if (ok && CelpCreateDecoder(&config, &decoder) != kCelpOk) ok = false;
    // Sized and zeroed even after a failure, so undecoded frames stay silent, though the caller
    // then gets false.
    out->data.assign(frames * kCelpFrameSamples * 2, 0);
    auto* samples = reinterpret_cast<int16_t*>(out->data.data());
    for (size_t f = 0; ok && f < frames; ++f) {
        CELPFRAME frame{};
        ok = CelpUnpack(&packed[f * kCelpFrameBytes], &frame) == kCelpOk &&
             CelpDecode(decoder, &frame, samples + f * kCelpFrameSamples) == kCelpOk;
    }
    if (decoder) CelpFreeDecoder(decoder);
    CelpFreeTables();
    out->format = platform::wave::MakePcmFormat(8000, 16, 1);
    return ok;
}

bool DeltaRoundTrip(const WAVEFORMATEX& format, const uint8_t* pcm, uint32_t bytes, int quality,
                    const std::atomic<bool>& stop, PreviewSound* out) {
    static constexpr struct {
        int32_t rate, bits;
    } kStreams[] = {{22050, 4}, {11025, 3}, {8000, 3}};
    // Quality is clamped to 1..3: 1 picks 22050 Hz with 4-bit codes, and 3 picks 8000 Hz with
    // 3-bit codes. The rate never exceeds the source's, so 11025 Hz input at quality 1 stays at
    // 11025.
    const auto& stream = kStreams[std::clamp(quality, 1, 3) - 1];
    CDeltaEncoder encoder;
    encoder.m_param.sampleRate = std::min<int32_t>(stream.rate, int32_t(format.nSamplesPerSec));
    encoder.m_param.bitsPerCode = stream.bits;
    encoder.m_param.codeMode = 2;
    encoder.m_param.runLength = 1;
    if (encoder.Encode(&format, reinterpret_cast<const char*>(pcm), bytes) != 0) return false;
    // A null buffer asks for the size; the buffer then gets 1024 spare bytes beyond it.
    const int codeBytes = encoder.GetData(nullptr);
    if (codeBytes <= 0) return false;
    std::vector<uint8_t> code(size_t(codeBytes) + 1024);
    encoder.GetData(code.data());
    // stop is checked only here, between encoding and decoding, and the encoder is closed on that
    // path too.
    if (stop) {
        encoder.Close();
        return false;
    }
    CDeltaDecoder decoder;
    const bool set = decoder.SetStream(code.data(), &encoder.m_param) != 0;
    encoder.Close();
    if (!set) return false;
    decoder.Prepare();
    const int soundBytes = decoder.Decode(nullptr, 0);
    if (soundBytes <= 0) return false;
    out->data.assign(size_t(soundBytes) + 1024, 0);
    const int got = decoder.Decode(reinterpret_cast<char*>(out->data.data()), soundBytes);
    out->data.resize(size_t(std::max(got, 0)));
    out->format = platform::wave::MakePcmFormat(uint32_t(decoder.Param().sampleRate), decoder.Param().bitsPerSample, 1);
    return !out->data.empty();
}

}  // namespace

bool MakePreviewSound(const WAVEFORMATEX& format, const uint8_t* pcm, uint32_t bytes, int quality,
                      const std::atomic<bool>& stop, PreviewSound* out) {
    if (quality > 3) return CelpRoundTrip(format, pcm, bytes, out);
    return DeltaRoundTrip(format, pcm, bytes, quality, stop, out);
}

}  // namespace voxbench
