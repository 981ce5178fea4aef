#pragma once
// The conversion of a raw Dialogic ADPCM voice file (".vox": 6000 Hz, 4 bits, mono, no
// header) into an 8000 Hz 8-bit mono PCM wave file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::vox {

inline constexpr uint32_t kVoxRate = 6000;
inline constexpr uint32_t kVoxWaveRate = 8000;

// Linear interpolation from one rate to another; the output has
// round(n x toRate / fromRate) samples (at least one for a non-empty input).
std::vector<int16_t> ResampleLinear(std::span<const int16_t> in, uint32_t fromRate, uint32_t toRate);
// 16-bit samples to unsigned 8-bit PCM, rounded to the nearest level.
std::vector<uint8_t> ToPcm8(std::span<const int16_t> samples);

// Decodes `vox`, resamples it to 8000 Hz and returns the 8-bit samples; empty for an
// empty input.
std::vector<uint8_t> VoxToPcm8(std::span<const uint8_t> vox);

// Reads `voxPath` and writes the wave to `wavePath` (through a temporary file and a
// rename). False with a one-line reason when the file cannot be read, is empty or too
// large, or the wave cannot be written.
bool ConvertVoxToWave(const std::string& voxPath, const std::string& wavePath, std::string* error = nullptr);

}  // namespace platform::vox
