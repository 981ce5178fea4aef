#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lipsync/audio/Resampler.h"

namespace lipsync {

// The Kaiser-windowed sinc low-pass of a rational-ratio resampler, split into its L phases,
// and the output sample it gives at any position. Output j is computed from the input alone,
// so a caller may produce the output in any order, in blocks or one sample at a time, and
// gets the same values every time.
class PolyphaseFilter {
public:
    // 0, or the error of PlanResample; throws std::bad_alloc when the taps do not fit.
    int32_t Design(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb);

    const ResamplePlan& Plan() const { return plan_; }
    // L * count / M + 1: the output length for count input samples.
    uint64_t OutputCount(uint32_t count) const { return uint64_t(plan_.L) * count / plan_.M + 1; }

    // Output j of count input samples read through in(index) (a double for 0 <= index < count);
    // the edge samples repeat beyond both ends.
    template <class Input>
    double Output(uint64_t j, const Input& in, uint32_t count) const {
        const uint64_t t = j * uint64_t(plan_.M);
        const int64_t i = static_cast<int64_t>(t / uint64_t(plan_.L));
        const Phase& ph = phases_[static_cast<size_t>(t % uint64_t(plan_.L))];
        const int64_t nb = static_cast<int64_t>(ph.back.size()), na = static_cast<int64_t>(ph.ahead.size());
        const double* hb = ph.back.data();
        const double* ha = ph.ahead.data();
        const int64_t last = static_cast<int64_t>(count) - 1;
        double y = 0.0;
        if (i - (nb - 1) >= 0 && i + na <= last) {
            for (int64_t k = 0; k < nb; ++k) y += hb[k] * in(i - k);
            for (int64_t k = 0; k < na; ++k) y += ha[k] * in(i + k + 1);
        } else {
            auto at = [&](int64_t idx) { return in(idx < 0 ? 0 : idx > last ? last : idx); };
            for (int64_t k = 0; k < nb; ++k) y += hb[k] * at(i - k);
            for (int64_t k = 0; k < na; ++k) y += ha[k] * at(i + k + 1);
        }
        return y;
    }

private:
    // Per phase p the taps in the order they are summed: h[-p], h[-L-p], ... for samples
    // i, i-1, ... then h[L-p], h[2L-p], ... for samples i+1, i+2, ...
    struct Phase {
        std::vector<double> back, ahead;
    };
    ResamplePlan plan_;
    std::vector<Phase> phases_;
};

}  // namespace lipsync
