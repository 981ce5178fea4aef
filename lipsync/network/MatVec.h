#pragma once
#include <cstdint>

namespace lipsync {

// y[j] = sum_i weights[j * columns + i] * x[i] for j < rows.
using MatVecKernel = void (*)(int32_t rows, int32_t columns, const float* weights, const float* x, float* y);

void SmatVecScalar(int32_t rows, int32_t columns, const float* weights, const float* x, float* y);
// Eight rows per pass in 256-bit lanes; only on processors with AVX2 and FMA.
void SmatVecAvx2(int32_t rows, int32_t columns, const float* weights, const float* x, float* y);
bool ProcessorHasAvx2();

// The kernel chosen once per process when the library is loaded.
extern const MatVecKernel SmatVec;
// Name of the chosen kernel ("avx2" or "scalar").
const char* SmatVecName();

}  // namespace lipsync
