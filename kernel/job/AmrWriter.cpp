/*
 * Writes the AMR file magic, then encodes the samples 160 at a time with the opencore AMR-NB
 * encoder, appending each frame's bytes; any failure, or a stop from `step`, empties the whole
 * result.
 */
#include "kernel/job/AmrWriter.h"

#include <opencore-amrnb/interf_enc.h>

#include <algorithm>

namespace kernel {

std::vector<uint8_t> EncodeAmr(std::span<const int16_t> samples, int mode,
                               const std::function<bool(int64_t, int64_t)>& step) {
    if (mode < 0 || mode > 7) return {};
    void* encoder = Encoder_Interface_init(0);
    if (!encoder) return {};
    std::vector<uint8_t> out = {'#', '!', 'A', 'M', 'R', '\n'};
    // Rounded up: 161 samples make 2 frames, the second holding one sample and 159 zeros.
    const size_t frames = (samples.size() + 159) / 160;
    bool ok = true;
    for (size_t f = 0; f < frames && ok; ++f) {
        short speech[160] = {};
        const size_t at = f * 160, n = std::min<size_t>(160, samples.size() - at);
        std::copy_n(samples.begin() + ptrdiff_t(at), n, speech);
        unsigned char frame[64];
        const int bytes = Encoder_Interface_Encode(encoder, Mode(mode), speech, frame, 0);
        if (bytes <= 0 || bytes > int(sizeof frame)) ok = false;
        else out.insert(out.end(), frame, frame + bytes);
        // Progress goes out after frames 50, 100, 150 and so on, and after the last frame.
        if (ok && step && (f % 50 == 49 || f + 1 == frames)) ok = step(int64_t(f + 1), int64_t(frames));
    }
    Encoder_Interface_exit(encoder);
    if (!ok) out.clear();
    return out;
}

}  // namespace kernel
