// The voice of a script: its PCM format, decoding, and encoding with codec 1.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "scriptfile/DeltaDecoder.h"
#include "scriptfile/DeltaEncoder.h"
#include "scriptfile/ScriptFile.h"

namespace {

// Rate and bits per code of the adaptive-delta codec for qualities 1 to 3.
struct DeltaQuality {
    int32_t rate;
    int32_t bits;
};
// Indexed by quality minus 1: quality 1 is 22050 Hz at 4 bits per code, and quality 3 is 8000 Hz
// at 3 bits.
constexpr DeltaQuality kDeltaQualities[3] = {{22050, 4}, {11025, 3}, {8000, 3}};

// The encoder's settings for a quality of 1 to 3 and a source rate.
void SetDeltaQuality(CDeltaEncoder& encoder, int quality, uint32_t sourceRate) {
    // Callers keep quality within 1 to 3. The rate is never raised above the source, so quality 1
    // on 16000 Hz input encodes at 16000 Hz.
    const DeltaQuality q = kDeltaQualities[quality - 1];
    encoder.m_param.codeMode = 2;
    encoder.m_param.runLength = 1;
    encoder.m_param.bitsPerCode = q.bits;
    encoder.m_param.sampleRate = std::min<int64_t>(q.rate, sourceRate);
}

// The kept PCM block is mono: stereo frames are averaged.
std::vector<uint8_t> monoCopy(const WAVEFORMATEX& f, const uint8_t* pcm, unsigned bytes) {
    // A trailing partial frame is dropped. Stereo output averages the first two samples of each
    // frame, truncating toward zero, so 16-bit samples -3 and 0 give -1, and 8-bit 200 and 101
    // give 150.
    const size_t frames = bytes / f.nBlockAlign;
    const size_t width = f.wBitsPerSample / 8;
    std::vector<uint8_t> out(frames * width);
    if (f.nChannels == 1) {
        std::memcpy(out.data(), pcm, out.size());
        return out;
    }
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* p = pcm + i * f.nBlockAlign;
        if (width == 1) {
            out[i] = static_cast<uint8_t>((p[0] + p[1]) / 2);
        } else {
            const int l = int16_t(uint16_t(p[0] | (p[1] << 8)));
            const int r = int16_t(uint16_t(p[2] | (p[3] << 8)));
            const auto v = static_cast<uint16_t>(static_cast<int16_t>((l + r) / 2));
            out[2 * i] = static_cast<uint8_t>(v);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    return out;
}

}  // namespace

// A kept recording describes itself. Otherwise a codec 1 or 2 voice reports its parameters,
// falling back to 22050 Hz 16-bit while dataSize is 0. The output is mono, so 16-bit at 22050 Hz
// gives a block of 2 and 44100 bytes a second.
int CScriptFile::GetWaveFormat(WAVEFORMATEX* out) const {
    if (!out) return 0;
    uint32_t rate;
    uint16_t bits;
    if (holdsPcm()) {
        rate = static_cast<uint32_t>(m_pcmHeader.sampleRate);
        bits = static_cast<uint16_t>(m_pcmHeader.bitsPerSample);
    } else {
        if (m_voice.codec != 1 && m_voice.codec != 2) return 0;
        if (m_param.dataSize != 0) {
            rate = static_cast<uint32_t>(m_param.sampleRate);
            bits = m_param.bitsPerSample;
        } else {
            rate = 22050;
            bits = 16;
        }
    }
    *out = WAVEFORMATEX{};
    out->wFormatTag = WAVE_FORMAT_PCM;
    out->nChannels = 1;
    out->cbSize = 18;
    out->nSamplesPerSec = rate;
    out->wBitsPerSample = bits;
    out->nBlockAlign = static_cast<uint16_t>(bits / 8);
    out->nAvgBytesPerSec = out->nBlockAlign * rate;
    return 1;
}

int CScriptFile::DecodeVoice(char* out, int outBytes) const {
    // The kept recording still needs a codec of 1 or 2 to be handed out. The copy is clipped to
    // outBytes, and a negative size copies nothing.
    if (holdsPcm()) {
        // A kept recording is handed out as it stands.
        if (m_voice.codec != 1 && m_voice.codec != 2) return 0;
        if (!out) return static_cast<int>(std::min<size_t>(m_pcm.size(), INT_MAX));
        const size_t n = std::min(static_cast<size_t>(std::max(outBytes, 0)), m_pcm.size());
        std::memcpy(out, m_pcm.data(), n);
        return static_cast<int>(n);
    }
    if (m_voice.codec == 1) {
        // The decoder reads the encoded bytes in place, so their count must cover dataSize before
        // it starts.
        if (m_param.dataSize <= 0 || m_voiceData.size() < static_cast<size_t>(m_param.dataSize)) return 0;
        CDeltaDecoder decoder;
        if (!decoder.SetStreamInPlace(m_voiceData.data(), &m_param)) return 0;
        decoder.Prepare();
        return decoder.Decode(out, outBytes);
    }
    if (m_voice.codec == 2) return DecodeCelpVoice(out, outBytes);
    return 0;
}

bool CScriptFile::DecodeVoiceInPieces(int pieceBytes, const std::function<bool(const char*, int)>& take) const {
    // Only a codec 1 voice without a kept recording streams. Any other case, or pieces under 2
    // bytes, decodes whole below and calls take once. A stream that yields no bytes answers false.
    if (m_voice.codec == 1 && !holdsPcm() && pieceBytes >= 2) {
        if (m_param.dataSize <= 0 || m_voiceData.size() < static_cast<size_t>(m_param.dataSize)) return false;
        CDeltaDecoder decoder;
        if (!decoder.SetStreamInPlace(m_voiceData.data(), &m_param)) return false;
        decoder.Prepare();
        std::vector<char> piece(static_cast<size_t>(pieceBytes));
        bool any = false;
        while (const int n = decoder.DecodeNext(piece.data(), pieceBytes)) {
            if (!take(piece.data(), n)) return false;
            any = true;
        }
        return any;
    }
    const int size = DecodeVoice(nullptr, 0);
    if (size <= 0) return false;
    // The decoder fills the buffer, so it is not cleared first.
    std::unique_ptr<char[]> pcm(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!pcm) return false;
    const int got = DecodeVoice(pcm.get(), size);
    return got > 0 && take(pcm.get(), got);
}

int CScriptFile::EncodeVoice(const WAVEFORMATEX* format, const char* pcm, unsigned bytes, int quality, int keepPcm,
                             const scriptfile::VoiceProgress& progress) {
    // Preconditions: a simple PCM format, samples for any non-zero length, a length that fits a
    // signed 32-bit count, and a quality of at least 1.
    if (!format || !platform::wave::IsSimplePcm(*format)) return 0;
    if (bytes > 0 && !pcm) return 0;
    if (bytes > static_cast<unsigned>(INT32_MAX)) return 0;
    if (quality < 1) return 0;

    // Encoded into locals first: the object changes only when all went well.
    try {
        std::vector<uint8_t> kept;
        TPSPCMHEADER keptHeader;
        // The mono copy is made from the caller's samples before encoding, and its header takes
        // the source's bits and rate.
        if (keepPcm) {
            kept = monoCopy(*format, reinterpret_cast<const uint8_t*>(pcm), bytes);
            keptHeader.byteCount = static_cast<int32_t>(kept.size());
            keptHeader.bitsPerSample = format->wBitsPerSample;
            keptHeader.sampleRate = static_cast<int32_t>(format->nSamplesPerSec);
        }
        TPSVOICE voice;
        TPSVOICEPARAM param;
        std::vector<uint8_t> data;
        if (quality > 3) {
            if (!EncodeCelpVoice(format, pcm, bytes, progress, param, data)) return 0;
            voice.codec = 2;
            voice.codec1Bytes = 0;
        } else {
            if (progress) progress(30);
            CDeltaEncoder encoder;
            SetDeltaQuality(encoder, quality, format->nSamplesPerSec);
            // With no samples the voice is empty, but the param still carries the encoder's
            // settings.
            if (bytes > 0) {
                if (encoder.Encode(format, pcm, bytes) != 0) return 0;
                const std::span<const uint8_t> packed = encoder.Packed();
                data.assign(packed.begin(), packed.end());
                if (progress) progress(80);
            }
            param = encoder.m_param;
            voice.codec = 1;
            voice.codec1Bytes = static_cast<uint32_t>(param.dataSize);
        }
        voice.pcmFlag = keepPcm ? 1 : 0;

        // Commit: all five voice fields are replaced together, and a kept block is dropped when
        // keepPcm is 0.
        m_voice = voice;
        m_param = param;
        m_voiceData = std::move(data);
        m_pcm = std::move(kept);
        m_pcmHeader = keepPcm ? keptHeader : TPSPCMHEADER{};
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (progress) progress(100);
    return 1;
}

int CScriptFile::EncodeVoiceFrom(const WAVEFORMATEX* format, uint64_t bytes, int quality,
                                 const std::function<long(char* out, size_t max)>& read) {
    if (!format || !platform::wave::IsSimplePcm(*format) || !read) return 0;
    // Only the delta codec streams, and an empty or over-long source is refused before anything is
    // read.
    if (quality < 1 || quality > 3 || bytes == 0 || bytes > static_cast<uint64_t>(INT32_MAX)) return 0;
    try {
        CDeltaEncoder encoder;
        SetDeltaQuality(encoder, quality, format->nSamplesPerSec);
        if (encoder.Begin(format, bytes) != 0) return 0;
        // A piece of whole sample frames, about 256 KiB.
        const size_t piece = std::max<size_t>(1, (size_t(1) << 18) / format->nBlockAlign) * format->nBlockAlign;
        std::unique_ptr<char[]> buffer(new char[piece]);
        for (;;) {
            const long n = read(buffer.get(), piece);
            if (n < 0) return 0;
            if (n == 0) break;
            // A reader that claims more than the buffer holds is treated as a failure.
            if (size_t(n) > piece || !encoder.Feed(buffer.get(), size_t(n))) return 0;
        }
        if (encoder.Finish() != 0) return 0;
        const std::span<const uint8_t> packed = encoder.Packed();
        std::vector<uint8_t> data(packed.begin(), packed.end());
        TPSVOICE voice;
        voice.codec = 1;
        voice.codec1Bytes = static_cast<uint32_t>(encoder.m_param.dataSize);
        voice.pcmFlag = 0;
        // The object changes only after Finish succeeds, and any kept recording is dropped because
        // the voice no longer matches it.
        m_voice = voice;
        m_param = encoder.m_param;
        m_voiceData = std::move(data);
        m_pcm.clear();
        m_pcmHeader = TPSPCMHEADER{};
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}
