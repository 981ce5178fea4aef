/*
 * Plans and runs the rate-lowering resampler. PlanResample reduces the two rates to L/M and
 * derives the half-length N and the Kaiser beta. ResampleAudio has a PolyphaseFilter design its
 * taps from the same arguments, then fills the output kBlock outputs at a time, and each block
 * regathers its input samples into one reused buffer.
 */
#include "lipsync/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "lipsync/ErrorType.h"
#include "lipsync/audio/PolyphaseFilter.h"

namespace lipsync {

double BesselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        double t = x / 3.75;
        t *= t;
        return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
    }
    const double t = 3.75 / ax;
    return (std::exp(ax) / std::sqrt(ax)) *
           (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 +
            t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

int32_t PlanResample(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb,
                     ResamplePlan& plan) {
    plan = ResamplePlan{};
    if (inputRate == 0 || outputRate == 0 || inputRate == outputRate) return eetArgumentFailure;
    if (!(transition > 0.0 && transition <= 2.0) || !(attenuationDb > 8.71)) return eetArgumentFailure;
    const uint32_t g = std::gcd(inputRate, outputRate);
    plan.L = outputRate / g;
    plan.M = inputRate / g;
    // Only lowering the rate is planned: when L >= M, as for 8000 to 16000 Hz, the plan is
    // refused.
    if (plan.M < 2 || plan.L < 1 || plan.L >= plan.M) return eetArgumentFailure;
    // For 48000 to 16000 Hz (L=1, M=3), with transition 0.125 and 60 dB, n = ceil(52.05 / 0.59833)
    // = 87, and beta below is 0.1102 * 51.29, about 5.65.
    const double n = std::ceil((attenuationDb - 7.95) / (14.36 * transition / plan.M));
    // The negated test also refuses a value that is not a number.
    if (!(n <= static_cast<double>(kMaxResampleHalfLength))) return eetRangeFailure;
    plan.N = std::max<int64_t>(1, static_cast<int64_t>(n));
    plan.beta = 0.1102 * (attenuationDb - 8.71);
    return eetSuccess;
}

int32_t ResampleAudio(const double* input, uint32_t count, uint32_t inputRate, std::vector<double>& output,
                      uint32_t outputRate, double transition, double attenuationDb) {
    output.clear();
    if (!input || count == 0) return eetArgumentFailure;
    try {
        PolyphaseFilter filter;
        if (int32_t rc = filter.Design(inputRate, outputRate, transition, attenuationDb)) return rc;
        const uint64_t outCount = filter.OutputCount(count);
        // The output length must fit the uint32_t counts used elsewhere; for example, 3 inputs at
        // 48000 to 16000 Hz give 1 * 3 / 3 + 1 = 2 outputs.
        if (outCount > 0xFFFFFFFFull) return eetRangeFailure;
        output.resize(outCount);
        auto in = [input](int64_t index) { return input[index]; };
        std::vector<double> samples;
        for (uint64_t j = 0; j < outCount; j += PolyphaseFilter::kBlock) {
            // The last block is shorter: 5000 outputs run as 2048, 2048 and 904.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(PolyphaseFilter::kBlock, outCount - j));
            filter.Outputs(j, n, in, count, output.data() + j, samples);
        }
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves output empty and releases its memory.
        output.clear();
        output.shrink_to_fit();
        return eetCreateFailure;
    }
    return eetSuccess;
}

}  // namespace lipsync
