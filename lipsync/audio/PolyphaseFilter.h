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
        const int64_t first = i - (ph.back - 1), n = static_cast<int64_t>(ph.taps.size());
        const int64_t last = static_cast<int64_t>(count) - 1;
        if (first >= 0 && first + n - 1 <= last) return Dot(ph.taps.data(), n, [&](int64_t k) { return in(first + k); });
        return Dot(ph.taps.data(), n, [&](int64_t k) {
            const int64_t idx = first + k;
            return in(idx < 0 ? 0 : idx > last ? last : idx);
        });
    }

private:
    // Per phase p the taps in the order of the samples they weigh: back taps for samples
    // i-back+1 .. i (..., h[-L-p], h[-p]), then h[L-p], h[2L-p], ... for samples i+1, i+2, ...
    struct Phase {
        std::vector<double> taps;
        int64_t back = 0;
    };
    // The sum of the products of the taps and samples in eight independent sums, so that the
    // additions of one do not wait for the others' (and the compiler may pair them in vector registers).
    template <class Sample>
    static double Dot(const double* h, int64_t n, const Sample& x) {
        double s[8] = {};
        int64_t k = 0;
        for (; k + 8 <= n; k += 8)
            for (int64_t m = 0; m < 8; ++m) s[m] += h[k + m] * x(k + m);
        for (; k < n; ++k) s[0] += h[k] * x(k);
        return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    }
    ResamplePlan plan_;
    std::vector<Phase> phases_;
};

}  // namespace lipsync
