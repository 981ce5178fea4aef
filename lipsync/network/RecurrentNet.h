#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/frontend/FrameArray.h"

namespace lipsync {

// One frame of network output or merged posterior: one probability code per phone.
// Flag 0: ordinary frame; 128: last frame of an utterance; 255: no frame yet.
struct PosteriorRecord {
    uint8_t flag = 255;
    std::vector<uint8_t> codes;
};
using PosteriorArray = FrameArray<PosteriorRecord>;

inline constexpr int32_t kNetInputs = 13;
inline constexpr int32_t kNetOutputs = 41;
inline constexpr int32_t kMaxNetUnits = 1 << 20;

// The layout and values of a weight file. Units: [0, i0) fixed, [i0, r0) inputs,
// [r0, c0) recurrent inputs, [c0, o0) state units, [o0, N) outputs.
struct WeightFileContents {
    int32_t i0 = 0, r0 = 0, c0 = 0, o0 = 0, n = 0;
    std::vector<float> initial;  // n values
    std::vector<float> weights;  // (n - c0) rows of c0 values
};

// Writes a weight file (big-endian) through a temporary file; false with a message when the
// layout is inconsistent or the file cannot be written.
bool WriteWeightFile(const std::string& path, const WeightFileContents& contents, std::string* error = nullptr);

// A loaded recurrent network.
class TRecurrentNet {
public:
    // Loads a weight file; a file that cannot be read or whose header does not describe
    // 13 inputs, 41 outputs and a consistent layout with all its weights is fatal.
    void Load(const std::string& path);
    void SetInput(const float* values);
    void Forward();
    void Update();
    // Codes floor(-24 ln(p + 1e-37)) of the outputs, clamped to 0..255, into the record.
    void EncodeOutputs(uint8_t flag, PosteriorRecord& record);

    int32_t InputCount() const { return inputCount_; }
    int32_t OutputCount() const { return outputCount_; }
    int32_t StateCount() const { return c0_ - r0_; }
    int32_t UnitCount() const { return n_; }
    const float* Units() const { return units_.data(); }
    float* Units() { return units_.data(); }

private:
    int32_t inputCount_ = 0, n_ = 0, i0_ = 0, r0_ = 0, c0_ = 0, o0_ = 0, outputCount_ = 0;
    std::vector<float> units_;
    std::vector<float> weights_;
    std::vector<uint8_t> codes_;
};

// Runs one network over a feature array (direction 1 forward in time, 0 backward) with a
// delay of four frames: output t belongs to frame t (forward) or N-1-t (backward).
class TNetRunner {
public:
    // 0 with outputs 0..N-1 written; 4 (and output count 0) for an empty feature array.
    int32_t Run(const std::string& weightsPath, int32_t direction, const FeatureArray& features,
                PosteriorArray& outputs, int32_t& outputCount);
};

// Merges the backward outputs into the forward records (geometric mean, renormalised,
// codes with epsilon 1e-30). Arrays with different index ranges are fatal. Returns 0.
int32_t CombinePosteriors(int32_t outputCount, PosteriorArray& forward, const PosteriorArray& backward);

}  // namespace lipsync
