/*
 * Builds, writes and reads the "fmt " record of a WAVE file field by field, in order, through
 * ByteWriter and ByteReader. It also tests whether a format is the plain PCM the codecs take.
 */
#include "platform/wave/WaveFormat.h"

namespace platform::wave {

WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Bytes per frame are whole bytes per sample times channels; e.g. 16-bit stereo gives 2 * 2 =
    // 4, and 12 bits round up to 2 bytes.
    f.nBlockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

void WriteFmt(platform::io::ByteWriter& w, const WAVEFORMATEX& f) {
    w.u16(f.wFormatTag);
    w.u16(f.nChannels);
    w.u32(f.nSamplesPerSec);
    w.u32(f.nAvgBytesPerSec);
    w.u16(f.nBlockAlign);
    w.u16(f.wBitsPerSample);
    // PCM ends with the 16-byte record; any other tag is followed by a cbSize of 0.
    if (f.wFormatTag != WAVE_FORMAT_PCM) {
        w.u16(0);  // no extra bytes follow
    }
}

bool ReadFmt(platform::io::ByteReader& r, uint32_t size, WAVEFORMATEX& f) {
    if (size < 16 || size > r.remaining()) return false;
    // The end is taken before the fields, so seek(end) skips whatever part of the record was not
    // parsed.
    size_t end = r.offset() + size;
    f = WAVEFORMATEX{};
    r.u16(f.wFormatTag);
    r.u16(f.nChannels);
    r.u32(f.nSamplesPerSec);
    r.u32(f.nAvgBytesPerSec);
    r.u16(f.nBlockAlign);
    r.u16(f.wBitsPerSample);
    if (size >= 18) r.u16(f.cbSize);
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && size >= 40) {
        // valid bits (2), channel mask (4), then the sub-format GUID whose first two bytes
        // hold the real format tag.
        uint16_t validBits = 0;
        uint32_t mask = 0;
        uint16_t sub = f.wFormatTag;
        r.u16(validBits);
        r.u32(mask);
        r.u16(sub);
        f.wFormatTag = sub;
    }
    r.seek(end);
    return true;
}

bool IsSimplePcm(const WAVEFORMATEX& f) {
    // nBlockAlign must equal channels times bits / 8; e.g. 8-bit stereo needs 2.
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nSamplesPerSec > 0;
}

}  // namespace platform::wave
