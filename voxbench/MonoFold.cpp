/*
 * Folds 8- or 16-bit PCM with any channel count into mono 16-bit samples by averaging each frame's
 * channels. IsUsablePcm checks that a format is plain PCM whose block size and byte rate agree
 * with its channels and width. MonoFoldFormat and MonoFoldBytes give the output's format and size,
 * so the caller can size the output before FoldToMono16 writes it. One and two channels get loops
 * fixed at compile time.
 */
#include "voxbench/MonoFold.h"

#include <cstring>

namespace voxbench {

namespace {
// One loop per sample width; with the channel count known (C > 0) the compiler unrolls
// the channels and vectorises the frames.
template <unsigned C>
void Fold16(const uint8_t* in, size_t frames, unsigned channels, int16_t* out) {
    const unsigned n = C ? C : channels;
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = in + f * 2 * n;
        int32_t sum = 0;
        for (unsigned c = 0; c < n; ++c) {
            int16_t s;
            // Copied byte-wise, so the input needs no 2-byte alignment.
            std::memcpy(&s, p + 2 * c, 2);
            sum += s;
        }
        // Integer division truncates toward zero, so samples -3 and 0 average to -1.
        out[f] = int16_t(sum / int32_t(n));
    }
}

template <unsigned C>
void Fold8(const uint8_t* in, size_t frames, unsigned channels, int16_t* out) {
    const unsigned n = C ? C : channels;
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* p = in + f * n;
        int32_t sum = 0;
        // Unsigned 8-bit samples are centred on 128 and scaled by 256, so 0 gives -32768 and 255
        // gives 32512.
        for (unsigned c = 0; c < n; ++c) sum += (int32_t(p[c]) - 128) * 256;
        out[f] = int16_t(sum / int32_t(n));
    }
}
}  // namespace

bool IsUsablePcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nChannels == 0) return false;
    const uint32_t align = uint32_t(f.nChannels) * (f.wBitsPerSample / 8u);
    // For example, 2 channels at 16 bits and 44100 Hz need block align 4 and 176400 bytes per
    // second. The product is taken in 64 bits so it cannot wrap.
    return f.nBlockAlign == align && uint64_t(f.nAvgBytesPerSec) == uint64_t(f.nSamplesPerSec) * align;
}

WAVEFORMATEX MonoFoldFormat(const WAVEFORMATEX& format) {
    WAVEFORMATEX f = format;
    f.wBitsPerSample = 16;
    f.nChannels = 1;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = f.nSamplesPerSec * 2;
    return f;
}

size_t MonoFoldBytes(const WAVEFORMATEX& format, size_t bytes) {
    const size_t frame = size_t(format.wBitsPerSample / 8) * format.nChannels;
    // Counts whole frames only. For example, 10 bytes of 16-bit stereo are 2 frames, which give 4
    // output bytes.
    return frame ? bytes / frame * 2 : 0;
}

void FoldToMono16(const WAVEFORMATEX& format, const uint8_t* in, size_t bytes, int16_t* out) {
    const unsigned channels = format.nChannels;
    const size_t frame = size_t(format.wBitsPerSample / 8) * channels;
    // A zero frame size, from no channels or a width under 8 bits, writes nothing.
    if (!frame) return;
    const size_t frames = bytes / frame;
    if (format.wBitsPerSample == 8) {
        if (channels == 1) return Fold8<1>(in, frames, 1, out);
        if (channels == 2) return Fold8<2>(in, frames, 2, out);
        return Fold8<0>(in, frames, channels, out);
    }
    // 16-bit mono is copied unchanged.
    if (channels == 1) return void(std::memcpy(out, in, frames * 2));
    if (channels == 2) return Fold16<2>(in, frames, 2, out);
    Fold16<0>(in, frames, channels, out);
}

}  // namespace voxbench
