#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"

// Writes a mono PCM WAV file: 8-bit samples are stored as value + 128, 16- and 24-bit ones
// little-endian.
inline void WriteTestWav(const std::string& path, const std::vector<int32_t>& samples, uint32_t rate,
                         uint16_t bits = 16) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    std::vector<uint8_t> data;
    data.reserve(samples.size() * f.nBlockAlign);
    for (int32_t s : samples) {
        if (bits == 8) {
            data.push_back(static_cast<uint8_t>(s + 128));
            continue;
        }
        for (int b = 0; b < bits / 8; ++b) data.push_back(static_cast<uint8_t>((static_cast<uint32_t>(s) >> (8 * b)) & 0xff));
    }
    ASSERT_TRUE(platform::wave::WriteWavFile(path, f, data));
}
