#include "lipsync/audio/PolyphaseFilter.h"

#include <algorithm>
#include <cmath>

#include "lipsync/ErrorType.h"

namespace lipsync {
namespace {
// The sum of the products of n taps and samples is taken in eight independent sums (sum m
// takes the products k = m, m + 8, ... up to the last whole eight; the remaining n % 8 go to
// sum 0 in order), added up in pairs at the end, so that the additions of one sum do not
// wait for the others'. The eight sums are held in vectors of W lanes (2, 4 or 8), which add
// lane by lane exactly as the sums one by one would: every width gives the same bits.
template <int W>
struct LaneTypes;
template <>
struct LaneTypes<2> {
    typedef double Lanes __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<4> {
    typedef double Lanes __attribute__((vector_size(32)));
};
template <>
struct LaneTypes<8> {
    typedef double Lanes __attribute__((vector_size(64)));
};

template <int W>
struct Sums {
    using Lanes = typename LaneTypes<W>::Lanes;
    Lanes s[8 / W] = {};
    // Adds the products from k = from up to to (to - from a multiple of 8).
    [[gnu::always_inline]] void Add(const double* h, const double* x, int64_t from, int64_t to) {
        for (int64_t k = from; k < to; k += 8)
            for (int m = 0; m < 8 / W; ++m) {
                Lanes a, b;
                __builtin_memcpy(&a, h + k + W * m, sizeof a);
                __builtin_memcpy(&b, x + k + W * m, sizeof b);
                s[m] += a * b;
            }
    }
    // Adds the products from k (the end of the whole eights) to n to sum 0 and adds up, in
    // the vectors (copied out one by one, the sums would wait for the vectors' stores).
    [[gnu::always_inline]] double Total(const double* h, const double* x, int64_t k, int64_t n) const {
        Lanes v[8 / W];
        for (int m = 0; m < 8 / W; ++m) v[m] = s[m];
        double first = v[0][0];
        for (; k < n; ++k) first += h[k] * x[k];
        v[0][0] = first;
        if constexpr (W == 8) {
            const Lanes a = v[0] + __builtin_shufflevector(v[0], v[0], 1, 0, 3, 2, 5, 4, 7, 6);
            const Lanes b = a + __builtin_shufflevector(a, a, 2, 3, 0, 1, 6, 7, 4, 5);
            return b[0] + b[4];  // ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7))
        } else if constexpr (W == 4) {
            const Lanes a = v[0] + __builtin_shufflevector(v[0], v[0], 1, 0, 3, 2);
            const Lanes b = v[1] + __builtin_shufflevector(v[1], v[1], 1, 0, 3, 2);
            return (a[0] + a[2]) + (b[0] + b[2]);
        } else {
            return ((v[0][0] + v[0][1]) + (v[1][0] + v[1][1])) + ((v[2][0] + v[2][1]) + (v[3][0] + v[3][1]));
        }
    }
};

// Outputs first .. first + n - 1 from the samples x (the first is input sample xFirst), G at
// a time, each in its own sums: the additions of one output fill the time the others' wait.
// With one phase (onePhase: L is 1) the G outputs share their taps, read once for all.
template <int W, int G, bool onePhase>
[[gnu::always_inline]] inline void RunPhases(const PolyphaseFilter::Bank& bank, uint64_t first, size_t n, const double* x,
                                             int64_t xFirst, double* out) {
    // Output j reads from sample i = jM / L with phase p = jM mod L; the next output is M / L
    // samples and M mod L phases on.
    const uint64_t L = bank.L, M = bank.M, step = M / L, turn = M % L;
    const uint64_t t = first * M;
    int64_t i = static_cast<int64_t>(t / L);
    uint64_t p = t % L;
    struct Place {
        const double *h, *x;
        int64_t whole, count;
    };
    auto next = [&] {
        const PolyphaseFilter::Phase& ph = bank.phases[p];
        const Place place{bank.taps + ph.offset, x + (i - ph.back + 1 - xFirst), ph.count & ~int64_t(7), ph.count};
        i += static_cast<int64_t>(step);
        p += turn;
        if (p >= L) p -= L, ++i;
        return place;
    };
    size_t j = 0;
    for (; j + G <= n; j += G) {
        Place at[G];
        for (int g = 0; g < G; ++g) at[g] = next();
        int64_t all = at[0].whole;
        for (int g = 1; g < G; ++g) all = std::min(all, at[g].whole);
        Sums<W> sums[G];
        for (int64_t k = 0; k < all; k += 8)
            for (int g = 0; g < G; ++g) sums[g].Add(onePhase ? at[0].h : at[g].h, at[g].x, k, k + 8);
        for (int g = 0; g < G; ++g) {
            sums[g].Add(at[g].h, at[g].x, all, at[g].whole);
            out[j + g] = sums[g].Total(at[g].h, at[g].x, at[g].whole, at[g].count);
        }
    }
    for (; j < n; ++j) {
        const Place at = next();
        Sums<W> sums;
        sums.Add(at.h, at.x, 0, at.whole);
        out[j] = sums.Total(at.h, at.x, at.whole, at.count);
    }
}

template <int W, int G>
[[gnu::always_inline]] inline void RunWith(const PolyphaseFilter::Bank& bank, uint64_t first, size_t n, const double* x,
                                           int64_t xFirst, double* out) {
    if (bank.L == 1) return RunPhases<W, G, true>(bank, first, n, x, xFirst, out);
    RunPhases<W, G, false>(bank, first, n, x, xFirst, out);
}

void RunTwo(const PolyphaseFilter::Bank& bank, uint64_t first, size_t n, const double* x, int64_t xFirst, double* out) {
    RunWith<2, 2>(bank, first, n, x, xFirst, out);
}
#if defined(__x86_64__)
[[gnu::target("avx")]] void RunFour(const PolyphaseFilter::Bank& bank, uint64_t first, size_t n, const double* x,
                                    int64_t xFirst, double* out) {
    RunWith<4, 4>(bank, first, n, x, xFirst, out);
}
[[gnu::target("avx512f")]] void RunEight(const PolyphaseFilter::Bank& bank, uint64_t first, size_t n, const double* x,
                                         int64_t xFirst, double* out) {
    RunWith<8, 4>(bank, first, n, x, xFirst, out);
}
#endif
}  // namespace

int PolyphaseFilter::WidestLanes() {
#if defined(__x86_64__)
    static const int widest = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
    return widest;
#else
    return 2;
#endif
}

bool PolyphaseFilter::UseLanes(int lanes) {
    if ((lanes != 2 && lanes != 4 && lanes != 8) || lanes > WidestLanes()) return false;
    run_ = RunTwo;
#if defined(__x86_64__)
    if (lanes == 8) run_ = RunEight;
    if (lanes == 4) run_ = RunFour;
#endif
    return true;
}

PolyphaseFilter::PolyphaseFilter() { UseLanes(WidestLanes()); }

int32_t PolyphaseFilter::Design(uint32_t inputRate, uint32_t outputRate, double transition, double attenuationDb) {
    taps_.clear();
    phases_.clear();
    maxBack_ = maxAhead_ = 0;
    bank_ = Bank{};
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
    // Each phase starts on a cache line of its own, so that the vectors of its taps are read
    // whole: a vector that straddles two lines costs two reads.
    taps_.reserve(static_cast<size_t>(2 * N + 1 + L * (kLineTaps - 1)));
    phases_.resize(static_cast<size_t>(L));
    for (int64_t p = 0; p < L; ++p) {
        Phase& ph = phases_[p];
        taps_.resize((taps_.size() + kLineTaps - 1) / kLineTaps * kLineTaps);
        ph.offset = taps_.size();
        // (samples i-back+1 .. i: m from the lowest down to 0, taps h[mL-p] with mL-p >= -N)
        int64_t low = 0;
        while ((low - 1) * L - p >= -N) --low;
        for (int64_t m = low; m <= 0; ++m)
            if (m * L - p <= N) taps_.push_back(h(m * L - p));
        ph.back = static_cast<int64_t>(taps_.size() - ph.offset);
        for (int64_t m = 1; m * L - p <= N; ++m)
            if (m * L - p >= -N) taps_.push_back(h(m * L - p));
        ph.count = static_cast<int64_t>(taps_.size() - ph.offset);
        maxBack_ = std::max(maxBack_, ph.back);
        maxAhead_ = std::max(maxAhead_, ph.count - ph.back);
    }
    bank_ = Bank{taps_.data(), phases_.data(), plan_.L, plan_.M};
    return eetSuccess;
}

}  // namespace lipsync
