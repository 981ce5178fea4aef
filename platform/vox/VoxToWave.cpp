/*
 * Turns raw .vox voice data into an 8-bit wave. The OKI decoder gives 16-bit samples at 6000 Hz,
 * ResampleLinear stretches them to 8000 Hz, and ToPcm8 maps them to unsigned bytes.
 * ConvertVoxToWave reads the file first and writes the result through WriteWavFile.
 */
#include "platform/vox/VoxToWave.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/io/FileIO.h"
#include "platform/vox/OkiAdpcm.h"
#include "platform/wave/WavFile.h"

namespace platform::vox {

namespace {
// A .vox file of this size is over twelve hours of speech; its wave would pass 1 GiB.
constexpr uint64_t kMaxVoxBytes = uint64_t(384) << 20;

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

std::vector<int16_t> ResampleLinear(std::span<const int16_t> in, uint32_t fromRate, uint32_t toRate) {
    if (in.empty() || fromRate == 0 || toRate == 0) return {};
    const uint64_t n = in.size();
    // Rounded to nearest: 3 samples give (24000 + 3000) / 6000 = 4.
    const uint64_t count = std::max<uint64_t>(1, (n * toRate + fromRate / 2) / fromRate);
    std::vector<int16_t> out(count);
    for (uint64_t i = 0; i < count; ++i) {
        // Position i x from / to in the input, as a whole part and a fraction in 1/toRate.
        const uint64_t at = i * fromRate;
        // Output 1 sits at 6000 / 8000 of the way past input 0, so with inputs 0 and 400 it is 0 +
        // 400 × 0.75 = 300.
        const uint64_t k = at / toRate, frac = at % toRate;
        // Indices past the end are held at the last sample, so output 3 of a 3-sample input is
        // exactly in[2].
        const int64_t a = in[std::min(k, n - 1)], b = in[std::min(k + 1, n - 1)];
        const double v = double(a) + double(b - a) * double(frac) / double(toRate);
        out[i] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}

std::vector<uint8_t> ToPcm8(std::span<const int16_t> samples) {
    std::vector<uint8_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // For example, -129 / 256 rounds to -1, giving 127; 32767 gives 256, which is clamped to
        // 255.
        const long level = std::lround(double(samples[i]) / 256.0) + 128;
        out[i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
    }
    return out;
}

std::vector<uint8_t> VoxToPcm8(std::span<const uint8_t> vox) {
    const std::vector<int16_t> decoded = DecodeOkiAdpcm(vox);
    return ToPcm8(ResampleLinear(decoded, kVoxRate, kVoxWaveRate));
}

bool ConvertVoxToWave(const std::string& voxPath, const std::string& wavePath, std::string* error) {
    try {
        std::vector<uint8_t> vox;
        std::string why;
        if (!io::ReadFileBytes(voxPath, vox, &why, kMaxVoxBytes)) return Fail(error, why);
        if (vox.empty()) return Fail(error, voxPath + ": no voice data");
        const std::vector<uint8_t> pcm = VoxToPcm8(vox);
        if (!wave::WriteWavFile(wavePath, wave::MakePcmFormat(kVoxWaveRate, 8, 1), pcm, &why))
            return Fail(error, why);
        return true;
    } catch (const std::bad_alloc&) {
        return Fail(error, voxPath + ": out of memory");
    }
}

}  // namespace platform::vox
