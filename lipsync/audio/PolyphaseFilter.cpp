#include "lipsync/audio/PolyphaseFilter.h"

#include <cmath>

#include "lipsync/ErrorType.h"

namespace lipsync {

int32_t PolyphaseFilter::Design(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb) {
    phases_.clear();
    if (int32_t rc = PlanResample(inputRate, outputRate, transition, attenuationDb, plan_)) return rc;
    const int64_t L = plan_.L, M = plan_.M, N = plan_.N;
    // Symmetric coefficients h[-N..N], designed once.
    const double pi = 4.0 * std::atan(1.0);
    const double i0beta = BesselI0(plan_.beta);
    std::vector<double> half(static_cast<size_t>(N) + 1);
    half[0] = static_cast<double>(L) / static_cast<double>(M);
    for (int64_t k = 1; k <= N; ++k) {
        const double r = static_cast<double>(k) / static_cast<double>(N);
        half[k] = static_cast<double>(L) * std::sin(pi * k / M) / (pi * k) * BesselI0(plan_.beta * std::sqrt(1.0 - r * r)) /
                  i0beta;
    }
    auto h = [&](int64_t index) { return half[static_cast<size_t>(index < 0 ? -index : index)]; };
    phases_.resize(static_cast<size_t>(L));
    for (int64_t p = 0; p < L; ++p) {
        Phase& ph = phases_[p];
        // (samples i-back+1 .. i: m from the lowest down to 0, taps h[mL-p] with mL-p >= -N)
        int64_t low = 0;
        while ((low - 1) * L - p >= -N) --low;
        for (int64_t m = low; m <= 0; ++m)
            if (m * L - p <= N) ph.taps.push_back(h(m * L - p));
        ph.back = static_cast<int64_t>(ph.taps.size());
        for (int64_t m = 1; m * L - p <= N; ++m)
            if (m * L - p >= -N) ph.taps.push_back(h(m * L - p));
    }
    return eetSuccess;
}

}  // namespace lipsync
