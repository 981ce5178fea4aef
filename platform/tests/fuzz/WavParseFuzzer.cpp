// Fuzzes the WAV reader. Whatever it accepts must keep its promises: a format that passes
// the rules, a byte rate that agrees with it, whole sample frames, and an image that reads
// back the same after writing.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/wave/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::wave;
    WavData wav;
    std::string why;
    if (!ParseWav(std::span<const uint8_t>(data, size), wav, &why)) {
        if (why.empty()) std::abort();  // every refusal says why
        return 0;
    }
    const WAVEFORMATEX& f = wav.format;
    if (!CheckWaveFormat(f) || f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign) std::abort();
    if (wav.data.empty() || wav.data.size() % f.nBlockAlign != 0 || wav.data.size() > size) std::abort();
    WavData again;
    if (!ParseWav(BuildWav(f, wav.data), again) || again.data != wav.data) std::abort();
    if (again.format.nChannels != f.nChannels || again.format.nSamplesPerSec != f.nSamplesPerSec ||
        again.format.wBitsPerSample != f.wBitsPerSample)
        std::abort();
    return 0;
}
