#pragma once
// Constant tables of the coder. The four tables of FS-1016 are generated at build time
// from data/fs1016/; the rest are fixed values of the coder.
#include <cstdint>

namespace celp {

inline constexpr int kOrder = 10;
inline constexpr int kSubframes = 4;
inline constexpr int kSubframeSamples = 60;
inline constexpr int kFrameSamples = 240;
inline constexpr int kCodebookSize = 1082;
inline constexpr int kCodewords = 512;
inline constexpr int kDelayCount = 256;
inline constexpr int kMaxDelay = 147;
inline constexpr int kLookAhead = 120;

// Quantiser levels in Hz; row r has kLspLevelCount[r] levels, the rest are padding.
extern const int16_t kLspLevels[kOrder][16];
inline constexpr int kLspBits[kOrder] = {3, 4, 4, 4, 4, 3, 3, 3, 3, 3};
inline constexpr int kLspLevelCount[kOrder] = {8, 16, 16, 16, 16, 8, 8, 8, 8, 8};
extern const float kPitchGainLevels[32];
extern const float kCodebookGainLevels[32];
extern const int8_t kStochasticCodebook[kCodebookSize];

// First codebook element of codeword k (1..512); neighbours share 58 elements.
constexpr int CodewordStart(int k) { return 1024 - 2 * k; }

inline constexpr float kInitialLsp[kOrder] = {0.03f, 0.05f, 0.09f, 0.13f, 0.19f,
                                              0.23f, 0.29f, 0.33f, 0.39f, 0.44f};
// Weight of the previous frame's pairs in subframes 1..4.
inline constexpr float kPreviousWeight[kSubframes] = {0.875f, 0.625f, 0.375f, 0.125f};

inline constexpr float kHighPassB[3] = {0.946f, -1.892f, 0.946f};
inline constexpr float kHighPassA[3] = {1.0f, -1.889033f, 0.8948743f};
inline constexpr float kBandwidthExpansion = 0.994127f;
inline constexpr float kPerceptualWeight = 0.8f;

}  // namespace celp
