/*
 * Gives the CELP tests three helpers. CelpTablesScope sets up the process-wide tables for the
 * length of one test. LoadSpeechFixture reads the 8 kHz mono 16-bit speech fixture. RoundTrip runs
 * samples through encode, pack, unpack and decode. Failures are recorded as non-fatal gtest
 * failures, so each helper still returns something and the test goes on.
 */
#pragma once
// Helpers shared by the CELP tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"
#include "scriptfile/celp/Celp.h"

// Holds one CelpInitTables for the scope of a test.
struct CelpTablesScope {
    // If initialisation fails, the failure is recorded but the scope still exists, and the
    // destructor frees the tables anyway.
    CelpTablesScope() { EXPECT_EQ(CelpInitTables(), kCelpOk); }
    ~CelpTablesScope() { CelpFreeTables(); }
    // Copying is deleted so that each init is matched by exactly one free.
    CelpTablesScope(const CelpTablesScope&) = delete;
    CelpTablesScope& operator=(const CelpTablesScope&) = delete;
};

inline std::vector<int16_t> LoadSpeechFixture() {
    // QV_SOURCE_DIR names the source root; without it the path is taken three levels up from the
    // working directory.
    const char* root = std::getenv("QV_SOURCE_DIR");
    const std::string path =
        std::string(root ? root : "../../..") + "/scriptfile/celp/tests/data/speech8k.wav";
    platform::wave::WavData wav;
    std::string error;
    if (!platform::wave::ReadWavFile(path, wav, &error)) {
        ADD_FAILURE() << path << ": " << error;
        // An empty vector tells callers that no samples were loaded.
        return {};
    }
    EXPECT_EQ(wav.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(wav.format.nChannels, 1);
    EXPECT_EQ(wav.format.wBitsPerSample, 16);
    std::vector<int16_t> samples(wav.data.size() / 2);
    // Each sample is two little-endian bytes, so 0x34 then 0x12 gives 0x1234; an odd trailing byte
    // is dropped.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(wav.data[2 * i] | (wav.data[2 * i + 1] << 8));
    return samples;
}

// Encodes and decodes whole frames (the tail is zero-filled); the result has one frame
// more than the input needs, so that the 120-sample lag still shows the end.
inline std::vector<int16_t> RoundTrip(const std::vector<int16_t>& in) {
    const CELPCONFIG config{16};
    CelpEncoder* enc = nullptr;
    CelpDecoder* dec = nullptr;
    EXPECT_EQ(CelpCreateEncoder(&config, &enc), kCelpOk);
    EXPECT_EQ(CelpCreateDecoder(&config, &dec), kCelpOk);
    // With 240-sample frames, 500 input samples give 500/240 + 2 = 4 frames (960 samples). The
    // last 460 of those are zeros.
    const size_t frames = in.size() / kCelpFrameSamples + 2;
    std::vector<int16_t> padded(frames * kCelpFrameSamples, 0);
    std::copy(in.begin(), in.end(), padded.begin());
    std::vector<int16_t> out(padded.size());
    // Frames run in order through one encoder and one decoder, which carry state from frame to
    // frame. Going through the packed bytes also tests CelpPack and CelpUnpack.
    for (size_t f = 0; f < frames; ++f) {
        CELPFRAME frame{};
        uint8_t bytes[kCelpFrameBytes];
        EXPECT_EQ(CelpEncode(enc, &padded[f * kCelpFrameSamples], &frame), kCelpOk);
        EXPECT_EQ(CelpPack(&frame, bytes), kCelpOk);
        CELPFRAME back{};
        EXPECT_EQ(CelpUnpack(bytes, &back), kCelpOk);
        EXPECT_EQ(CelpDecode(dec, &back, &out[f * kCelpFrameSamples]), kCelpOk);
    }
    CelpFreeEncoder(enc);
    CelpFreeDecoder(dec);
    return out;
}
