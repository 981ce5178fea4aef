#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/util/Arrays.h"

namespace lipsync {

// w[i] = 0.5 - 0.5 cos(2 pi i / (n - 1)), i = 0..n-1.
std::vector<float> Shanning(int32_t n);
// output[0] = X0^2, output[k] = re_k^2 + im_k^2 for k = 1..m-1 of a packed real spectrum.
void Spowspec(const float* spectrum, float* output, int32_t m);
// rows x n matrix: row l applied to a compressed spectrum gives the autocorrelation at lag l
// on the frequency axis warped by alpha. A non-zero bark width is fatal.
SArray2d<float> SbilinearMkMap(int32_t n, int32_t rows, float alpha, float barkWidth);
// Levinson-Durbin for the predictor x[n] ~ sum a_j x[n-j]: r[0..p] in, reflection[0..p-1]
// and lpc[0..p-1] (a_1..a_p) out; returns the final prediction error. Order above 64 is fatal.
float Sacf2lpc(const float* r, float* reflection, float* lpc, int32_t p);
// LPC a_1..a_p (lpc[0..p-1]) to cepstra c_1..c_q (cepstrum[0..q-1]).
void Slpc2cep(const float* lpc, int32_t p, float* cepstrum, int32_t q);
float Ssum(const float* x, int32_t n);
float Ssumsq(const float* x, int32_t n);
float Sdot(const float* x, const float* y, int32_t n);
// output = input / sum(input) (in place allowed); returns 1 / sum.
float Snormalise(const float* input, float* output, int32_t n);
// Index of the first largest element (0 when n < 2).
int32_t Sargmax(const float* x, int32_t n);
// k when n = 2^k; -1 when n < 1 or not a power of two.
int32_t Slog2(int64_t n);

inline constexpr int32_t kMaxLpcOrder = 64;

}  // namespace lipsync
