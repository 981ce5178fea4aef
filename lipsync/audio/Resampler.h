#pragma once
#include <cstdint>
#include <vector>

namespace lipsync {

// The filter design of ResampleAudio: reduced ratio L/M (output/input), half-length N and
// Kaiser beta.
struct ResamplePlan {
    uint32_t L = 0;
    uint32_t M = 0;
    int64_t N = 0;
    double beta = 0.0;
};

// Longest half filter the resampler designs (taps on one side).
inline constexpr int64_t kMaxResampleHalfLength = int64_t(1) << 22;

// 0, or eetArgumentFailure for rates, transition or attenuation it cannot serve
// (it only lowers the rate), eetRangeFailure for a filter or output beyond the limits.
int32_t PlanResample(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb,
                     ResamplePlan& plan);

// The zero-order modified Bessel function of the first kind (Abramowitz and Stegun
// 9.8.1 and 9.8.2).
double BesselI0(double x);

// Rational-ratio polyphase resampling with a Kaiser-windowed sinc low-pass filter.
// Returns 0, or eetArgumentFailure (2), eetRangeFailure (4), eetCreateFailure (6);
// output is cleared on failure. The edge samples repeat beyond both ends of the input.
int32_t ResampleAudio(const double* input, uint32_t count, uint32_t inputRate, std::vector<double>& output,
                      uint32_t outputRate, double transition, double attenuationDb);

}  // namespace lipsync
