#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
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

// Steady pink noise (equal power per octave, as a fan or a room's hum): `count` 16-bit
// samples whose RMS level is `db` below full scale, from white noise through Paul Kellet's
// three-pole filter.
inline std::vector<int32_t> PinkNoise(size_t count, double db, uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<double> pink(count);
    double b0 = 0, b1 = 0, b2 = 0, squares = 0;
    for (size_t i = 0; i < count + 2000; ++i) {  // the first 2000 settle the filter
        const double w = normal(random);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        if (i < 2000) continue;
        pink[i - 2000] = b0 + b1 + b2 + w * 0.1848;
        squares += pink[i - 2000] * pink[i - 2000];
    }
    const double scale = count ? 32768.0 * std::pow(10.0, db / 20) / std::sqrt(squares / double(count)) : 0;
    std::vector<int32_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = int32_t(std::lround(std::clamp(pink[i] * scale, -32767.0, 32767.0)));
    return out;
}
