#include "lipsync/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "lipsync/ErrorType.h"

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
    if (plan.M < 2 || plan.L < 1 || plan.L >= plan.M) return eetArgumentFailure;
    const double n = std::ceil((attenuationDb - 7.95) / (14.36 * transition / plan.M));
    if (!(n <= static_cast<double>(kMaxResampleHalfLength))) return eetRangeFailure;
    plan.N = std::max<int64_t>(1, static_cast<int64_t>(n));
    plan.beta = 0.1102 * (attenuationDb - 8.71);
    return eetSuccess;
}

int32_t ResampleAudio(const double* input, uint32_t count, uint32_t inputRate, std::vector<double>& output,
                      uint32_t outputRate, double transition, double attenuationDb) {
    output.clear();
    if (!input || count == 0) return eetArgumentFailure;
    ResamplePlan plan;
    if (int32_t rc = PlanResample(inputRate, outputRate, transition, attenuationDb, plan)) return rc;
    const int64_t L = plan.L, M = plan.M, N = plan.N;
    const uint64_t outCount = uint64_t(L) * count / uint64_t(M) + 1;
    if (outCount > 0xFFFFFFFFull) return eetRangeFailure;
    try {
        // Symmetric coefficients h[-N..N], designed once.
        const double pi = 4.0 * std::atan(1.0);
        const double i0beta = BesselI0(plan.beta);
        std::vector<double> half(static_cast<size_t>(N) + 1);
        half[0] = static_cast<double>(L) / static_cast<double>(M);
        for (int64_t k = 1; k <= N; ++k) {
            const double r = static_cast<double>(k) / static_cast<double>(N);
            half[k] = static_cast<double>(L) * std::sin(pi * k / M) / (pi * k) * BesselI0(plan.beta * std::sqrt(1.0 - r * r)) /
                      i0beta;
        }
        auto h = [&](int64_t index) { return half[static_cast<size_t>(index < 0 ? -index : index)]; };

        // Per phase p the taps in the order they are summed: h[-p], h[-L-p], ... for m = 0, -1, ...
        // (samples i, i-1, ...) then h[L-p], h[2L-p], ... for m = 1, 2, ... (samples i+1, ...).
        struct Phase {
            std::vector<double> back, ahead;
        };
        std::vector<Phase> phases(static_cast<size_t>(L));
        for (int64_t p = 0; p < L; ++p) {
            for (int64_t m = 0; m * L - p >= -N; --m)
                if (m * L - p <= N) phases[p].back.push_back(h(m * L - p));
            for (int64_t m = 1; m * L - p <= N; ++m)
                if (m * L - p >= -N) phases[p].ahead.push_back(h(m * L - p));
        }

        output.resize(outCount);
        const int64_t last = static_cast<int64_t>(count) - 1;
        for (uint64_t j = 0; j < outCount; ++j) {
            const uint64_t t = j * uint64_t(M);
            const int64_t i = static_cast<int64_t>(t / uint64_t(L));
            const Phase& ph = phases[static_cast<size_t>(t % uint64_t(L))];
            const int64_t nb = static_cast<int64_t>(ph.back.size()), na = static_cast<int64_t>(ph.ahead.size());
            const double* hb = ph.back.data();
            const double* ha = ph.ahead.data();
            double y = 0.0;
            if (i - (nb - 1) >= 0 && i + na <= last) {
                const double* x = input + i;
                for (int64_t k = 0; k < nb; ++k) y += hb[k] * x[-k];
                for (int64_t k = 0; k < na; ++k) y += ha[k] * x[k + 1];
            } else {
                auto at = [&](int64_t idx) { return input[idx < 0 ? 0 : idx > last ? last : idx]; };
                for (int64_t k = 0; k < nb; ++k) y += hb[k] * at(i - k);
                for (int64_t k = 0; k < na; ++k) y += ha[k] * at(i + k + 1);
            }
            output[j] = y;
        }
    } catch (const std::bad_alloc&) {
        output.clear();
        output.shrink_to_fit();
        return eetCreateFailure;
    }
    return eetSuccess;
}

}  // namespace lipsync
