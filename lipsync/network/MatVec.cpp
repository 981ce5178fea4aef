/*
 * Provides the portable matrix-vector kernel. At static initialisation it chooses once between
 * that kernel and the AVX2 kernel, based on the processor. Callers use the SmatVec pointer.
 */
#include "lipsync/network/MatVec.h"

namespace lipsync {

void SmatVecScalar(int32_t rows, int32_t columns, const float* weights, const float* x, float* y) {
    int32_t j = 0;
    // Each pass handles two rows, so each x[i] is loaded once for both. The sums are kept in long
    // double and each row is rounded to float only once.
    for (; j + 1 < rows; j += 2) {
        const float* w0 = weights + static_cast<int64_t>(j) * columns;
        const float* w1 = w0 + columns;
        long double s0 = 0, s1 = 0;
        for (int32_t i = 0; i < columns; ++i) {
            s0 += static_cast<long double>(w0[i]) * x[i];
            s1 += static_cast<long double>(w1[i]) * x[i];
        }
        y[j] = static_cast<float>(s0);
        y[j + 1] = static_cast<float>(s1);
    }
    // An odd row count leaves one last row, which gets its own pass.
    if (j < rows) {
        const float* w0 = weights + static_cast<int64_t>(j) * columns;
        long double s0 = 0;
        for (int32_t i = 0; i < columns; ++i) s0 += static_cast<long double>(w0[i]) * x[i];
        y[j] = static_cast<float>(s0);
    }
}

bool ProcessorHasAvx2() {
    // __builtin_cpu_init must run before __builtin_cpu_supports when the check happens during
    // static initialisation, as it does here.
    __builtin_cpu_init();
    // FMA is required as well, because the AVX2 kernel uses fused multiply-add.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

namespace {
MatVecKernel chooseKernel() { return ProcessorHasAvx2() ? SmatVecAvx2 : SmatVecScalar; }
}  // namespace

const MatVecKernel SmatVec = chooseKernel();

const char* SmatVecName() { return SmatVec == SmatVecAvx2 ? "avx2" : "scalar"; }

}  // namespace lipsync
