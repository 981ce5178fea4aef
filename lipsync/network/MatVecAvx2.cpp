/*
 * Holds the AVX2/FMA matrix-vector kernel. It is compiled for that instruction set only through
 * function attributes, so the rest of the program needs no extra flags. The kernel may run only
 * where ProcessorHasAvx2 holds.
 */
#include <immintrin.h>

#include "lipsync/network/MatVec.h"

namespace lipsync {
namespace {
// Adds the eight lanes in three steps: the high half onto the low half, then the upper pair onto
// the lower pair, then lane 1 onto lane 0.
__attribute__((target("avx2,fma"))) inline float horizontalSum(__m256 v) {
    __m128 lo = _mm256_castps256_ps128(v), hi = _mm256_extractf128_ps(v, 1);
    __m128 s = _mm_add_ps(lo, hi);
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}
}  // namespace

// Eight rows per pass, eight columns at a time with one partial-sum lane per row and
// column group, then the remaining columns one at a time; leftover rows singly.
__attribute__((target("avx2,fma"))) void SmatVecAvx2(int32_t rows, int32_t columns, const float* weights,
                                                     const float* x, float* y) {
    // The column count is rounded down to a multiple of 8. For example, 21 columns give c8 = 16
    // and 5 tail columns.
    const int32_t c8 = columns & ~7;
    int32_t j = 0;
    for (; j + 8 <= rows; j += 8) {
        const float* w = weights + static_cast<int64_t>(j) * columns;
        __m256 acc[8];
        for (int r = 0; r < 8; ++r) acc[r] = _mm256_setzero_ps();
        for (int32_t i = 0; i < c8; i += 8) {
            // Each block of x is loaded once and used for all eight rows.
            __m256 xv = _mm256_loadu_ps(x + i);
            for (int r = 0; r < 8; ++r) {
                const float* wr = w + static_cast<int64_t>(r) * columns + i;
                // Prefetches 64 floats ahead on the same row. A prefetch is only a hint and does
                // not fault beyond the end of the data.
                _mm_prefetch(reinterpret_cast<const char*>(wr + 64), _MM_HINT_T0);
                // The loads are unaligned, so rows need no particular alignment. Because of FMA
                // and float sums, results can differ from the scalar kernel in the last bits.
                acc[r] = _mm256_fmadd_ps(_mm256_loadu_ps(wr), xv, acc[r]);
            }
        }
        for (int r = 0; r < 8; ++r) {
            float s = horizontalSum(acc[r]);
            const float* wr = w + static_cast<int64_t>(r) * columns;
            // The tail columns are added one at a time in float, after the lane sum.
            for (int32_t i = c8; i < columns; ++i) s += wr[i] * x[i];
            y[j + r] = s;
        }
    }
    // Up to seven leftover rows each get their own accumulator.
    for (; j < rows; ++j) {
        const float* wr = weights + static_cast<int64_t>(j) * columns;
        __m256 acc = _mm256_setzero_ps();
        for (int32_t i = 0; i < c8; i += 8) acc = _mm256_fmadd_ps(_mm256_loadu_ps(wr + i), _mm256_loadu_ps(x + i), acc);
        float s = horizontalSum(acc);
        for (int32_t i = c8; i < columns; ++i) s += wr[i] * x[i];
        y[j] = s;
    }
}

}  // namespace lipsync
