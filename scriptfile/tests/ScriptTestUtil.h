#pragma once
// Small helpers shared by the script-file tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptFile.h"

namespace scripttest {

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> b;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, b)) << path;
    return b;
}

// Plain writes: the tests write many small files and need no flush to disk.
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_TRUE(out.good()) << path;
}

// 16-bit mono PCM: a tone with pauses, so that the coder sees runs as well as speech-like
// swings.
inline std::vector<uint8_t> TonePcm(int rate, int samples, double hz = 440.0, int amplitude = 8000) {
    std::vector<uint8_t> out(2 * static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const bool pause = (i / (rate / 10)) % 4 == 3;
        const int v = pause ? 0 : static_cast<int>(amplitude * std::sin(2 * M_PI * hz * i / rate));
        out[2 * i] = static_cast<uint8_t>(v);
        out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    return out;
}

inline int16_t Sample16(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
}

// A script with nodes, a text, keys and a codec-1 voice (optionally keeping the PCM).
inline void FillScript(CScriptFile& s, int keys = 3, bool keepPcm = false) {
    TPSNODE nodes[2];
    nodes[0].time = 500;
    nodes[0].values[2] = 7;
    nodes[1].time = 100;
    nodes[1].values[5] = -3;
    s.SetNodes(nodes, 2);
    s.SetText("hello there", 11);
    s.SetKeyCount(keys);
    for (int i = 0; i < keys; ++i) {
        TPSKEY& k = s.m_keys[i];
        k.time = 100 * (i + 1);
        k.mouthHeight = static_cast<uint8_t>(10 + i);
        k.mouthWidth = static_cast<uint8_t>(20 + i);
        k.mouthTension = 3;
        k.mouthPresent = 1;
        k.expression = i % 2;
        k.expressionLevel = 50 + i;
        k.aux = 1000 + i;
        k.tensionFlag = 1;
        k.closeMouth = static_cast<uint8_t>(i == 0);
    }
    const auto pcm = TonePcm(8000, 800);
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, 16, 1);
    ASSERT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), static_cast<unsigned>(pcm.size()), 3,
                            keepPcm ? 1 : 0),
              1);
}

class ScriptDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("qv-script-")); }
    std::string file(const std::string& name) const { return dir.file(name); }
    platform::io::PrivateTempDir dir;
};

}  // namespace scripttest
