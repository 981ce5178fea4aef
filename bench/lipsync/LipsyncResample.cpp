// The lip-sync's resampling as one process, for timing side by side with sox's `rate`
// (resample_vs_sox.sh):
//   lipsync-resample in.wav out.wav
// It opens the sound as the analysis does (the first channel of an 8- or 16-bit WAV), brings
// it to the rate the analysis works at (16000 Hz from above 16000 Hz, 8000 Hz from below),
// reads every sample in order as the front end does, and writes them in pieces as a 32-bit
// float WAV (full scale 1.0, as sox writes floats), not flushed: sox does not wait for the
// disk either.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lipsync/audio/TDigitalAudio.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "platform/wave/WaveFormat.h"

namespace {
constexpr uint16_t kFloatFormat = 3;  // WAVE_FORMAT_IEEE_FLOAT

int Fail(const std::string& why) {
    std::fprintf(stderr, "lipsync-resample: %s\n", why.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lipsync-resample in.wav out.wav\n");
        return 2;
    }
    try {
        lipsync::TDigitalAudio audio(argv[1]);
        if (!audio.ResampleForCore()) return Fail("the sound could not be resampled");
        const uint32_t count = audio.GetSampleCount();
        const double scale = audio.GetBitsPerSample() == 8 ? 1.0 / 128.0 : 1.0 / 32768.0;
        WAVEFORMATEX format;
        format.wFormatTag = kFloatFormat;
        format.nChannels = 1;
        format.nSamplesPerSec = audio.GetSampleRate();
        format.nBlockAlign = sizeof(float);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        format.wBitsPerSample = 32;
        const uint64_t bytes = uint64_t(count) * sizeof(float);
        if (bytes > 0xFFFFFF00u) return Fail("the output is too long for a WAV");
        const std::vector<uint8_t> header = platform::wave::WavHeader(format, size_t(bytes));
        platform::io::AtomicFileWriter out(false);
        std::string error;
        bool written = out.Open(argv[2], &error) && out.Write(header.data(), header.size());
        // in pieces, as sox writes
        std::vector<float> piece(8192);
        for (uint32_t i = 0; written && i < count;) {
            const uint32_t n = std::min<uint32_t>(uint32_t(piece.size()), count - i);
            for (uint32_t k = 0; k < n; ++k, ++i) piece[k] = static_cast<float>(audio.Sample(i) * scale);
            written = out.Write(piece.data(), n * sizeof(float));
        }
        if (!written || !out.Commit(&error))
            return Fail(error.empty() ? std::string(argv[2]) + ": cannot be written" : error);
    } catch (const char* why) {
        return Fail(std::string(argv[1]) + ": " + why);
    }
    return 0;
}
