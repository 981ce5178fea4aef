#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "lipsync/audio/Resampler.h"

namespace lipsync {

// The Kaiser-windowed sinc low-pass of a rational-ratio resampler, split into its L phases,
// and the output samples it gives at any position. Output j is computed from the input alone,
// so a caller may produce the output in any order, in blocks of any size, and gets the same
// values every time.
class PolyphaseFilter {
public:
    // Outputs a caller computes together: enough that gathering the samples costs little
    // beside the sums, few enough that the samples stay in the cache.
    static constexpr size_t kBlock = 2048;

    PolyphaseFilter();
    PolyphaseFilter(const PolyphaseFilter&) = delete;
    PolyphaseFilter& operator=(const PolyphaseFilter&) = delete;

    // The sums run in vectors of 2 lanes, or of 4 or 8 on processors that have them; every
    // width gives the same bits. A filter starts with the widest this processor has.
    static int WidestLanes();
    // Runs the sums with 2, 4 or 8 lanes (for comparing them); false when the processor
    // lacks that width.
    bool UseLanes(int lanes);

    // 0, or the error of PlanResample; throws std::bad_alloc when the taps do not fit.
    int32_t Design(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb);

    const ResamplePlan& Plan() const { return plan_; }
    // L * count / M + 1: the output length for count input samples.
    uint64_t OutputCount(uint32_t count) const { return uint64_t(plan_.L) * count / plan_.M + 1; }

    // The size Outputs gives samples for a block of n outputs, at most.
    size_t BlockSamples(size_t n) const {
        return static_cast<size_t>((n - 1) * plan_.M / plan_.L + 1 + maxBack_ + maxAhead_);
    }

    // Outputs first .. first + n - 1 of count input samples read through in(index) (a double
    // for 0 <= index < count) into out; the edge samples repeat beyond both ends. Each input
    // sample the block weighs is read once, into samples (a caller's buffer, kept between
    // blocks so that it is allocated once).
    template <class Input>
    void Outputs(uint64_t first, size_t n, const Input& in, uint32_t count, double* out,
                 std::vector<double>& samples) const {
        if (n == 0) return;
        const int64_t from = InputIndex(first) - maxBack_ + 1, to = InputIndex(first + n - 1) + maxAhead_;
        const int64_t last = static_cast<int64_t>(count) - 1;
        samples.resize(static_cast<size_t>(to - from + 1));
        for (int64_t k = from; k <= to; ++k) samples[static_cast<size_t>(k - from)] = in(k < 0 ? 0 : k > last ? last : k);
        Run(first, n, samples.data(), from, out);
    }

    // Phase p weighs samples i-back+1 .. i-back+count with the taps at offset in the taps,
    // in the order of the samples: (..., h[-L-p], h[-p]) for samples up to i, then h[L-p],
    // h[2L-p], ...
    struct Phase {
        size_t offset = 0;
        int64_t count = 0;
        int64_t back = 0;
    };
    // What the sums read: the taps, the phases and the ratio.
    struct Bank {
        const double* taps = nullptr;
        const Phase* phases = nullptr;
        uint64_t L = 0, M = 0;
    };

private:
    int64_t InputIndex(uint64_t j) const { return static_cast<int64_t>(j * plan_.M / plan_.L); }
    // Outputs first .. first + n - 1 from the samples x, whose first is input sample xFirst.
    void Run(uint64_t first, size_t n, const double* x, int64_t xFirst, double* out) const {
        run_(bank_, first, n, x, xFirst, out);
    }

    // Taps in a cache line; the taps are held from the start of one.
    static constexpr size_t kLineTaps = 64 / sizeof(double);
    template <class T>
    struct LineAllocator {
        using value_type = T;
        LineAllocator() = default;
        template <class U>
        LineAllocator(const LineAllocator<U>&) {}
        T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
        void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
        bool operator==(const LineAllocator&) const { return true; }
    };

    ResamplePlan plan_;
    std::vector<double, LineAllocator<double>> taps_;
    std::vector<Phase> phases_;
    Bank bank_;
    void (*run_)(const Bank&, uint64_t, size_t, const double*, int64_t, double*) = nullptr;
    // The most samples any phase weighs up to i, and after i.
    int64_t maxBack_ = 0, maxAhead_ = 0;
};

}  // namespace lipsync
