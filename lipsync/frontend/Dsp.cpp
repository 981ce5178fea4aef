/*
 * Signal-processing helpers for the front end: a window, a power spectrum, a matrix that gives
 * warped-frequency autocorrelation, Levinson-Durbin LPC, LPC-to-cepstrum conversion and vector
 * reductions. The functions are free and share no state. The lpc array Sacf2lpc fills uses the
 * same a_1..a_p layout that Slpc2cep reads. Sums are kept in double and returned as float.
 */
#include "lipsync/frontend/Dsp.h"

#include <cmath>

#include "lipsync/util/Fatal.h"

namespace lipsync {

// Zero at both ends and symmetric; n = 5 gives 0, 0.5, 1, 0.5, 0.
std::vector<float> Shanning(int32_t n) {
    std::vector<float> w = Sarray1d<float>(n);
    for (int32_t i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    return w;
}

// Pair k sits at spectrum[2k] and [2k + 1]; index 0 is used as the real term alone, and
// spectrum[1] is never read.
void Spowspec(const float* spectrum, float* output, int32_t m) {
    if (m < 1) return;
    output[0] = spectrum[0] * spectrum[0];
    for (int32_t k = 1; k < m; ++k) {
        float re = spectrum[2 * k], im = spectrum[2 * k + 1];
        output[k] = re * re + im * im;
    }
}

SArray2d<float> SbilinearMkMap(int32_t n, int32_t rows, float alpha, float barkWidth) {
    if (barkWidth != 0.0f) Sfatal("SbilinearMkMap:  Sorry - bark filtering not yet implemented\n");
    SArray2d<float> map(static_cast<uint32_t>(rows), static_cast<uint32_t>(n));
    const double a = alpha;
    for (int32_t k = 0; k < n; ++k) {
        float omega = static_cast<float>(k * M_PI / n);
        double s = std::sin(static_cast<double>(omega)), c = std::cos(static_cast<double>(omega));
        // phi is the frequency warped by alpha, and slope is dphi/domega; with alpha = 0, phi
        // equals omega and slope is 1, so row l is cos(l k pi / n).
        float phi = static_cast<float>(omega + 2.0 * std::atan(a * s / (1.0 - a * c)));
        double slope = (1.0 - a * a) / (1.0 + a * a - 2.0 * a * c);
        for (int32_t l = 0; l < rows; ++l)
            map[static_cast<uint32_t>(l)][k] = static_cast<float>(std::cos(static_cast<double>(l) * phi) * slope);
    }
    return map;
}

float Sacf2lpc(const float* r, float* reflection, float* lpc, int32_t p) {
    if (p > kMaxLpcOrder)
        Sfatal("Sacf2lpc:  requested LP order(%d) is greater than hard coded maximum(%d)\n", p, kMaxLpcOrder);
    if (p < 1) return r[0];
    double a[kMaxLpcOrder + 1] = {}, prev[kMaxLpcOrder + 1] = {};
    double e = r[0];
    for (int32_t i = 1; i <= p; ++i) {
        // A non-positive or NaN error stops the recursion, zeroes the orders not yet reached and
        // returns the error so far.
        if (!(e > 0.0)) {
            for (int32_t j = i; j <= p; ++j) reflection[j - 1] = lpc[j - 1] = 0.0f;
            return static_cast<float>(e);
        }
        double acc = r[i];
        for (int32_t j = 1; j < i; ++j) acc -= a[j] * r[i - j];
        // With p = 1 and r = {1, 0.5}: k = 0.5, a_1 = 0.5, and the error falls to 1 * (1 - 0.25) =
        // 0.75.
        double k = acc / e;
        // The update of a[j] reads a[i - j] from the previous order, which an in-place update
        // could already have overwritten.
        for (int32_t j = 1; j < i; ++j) prev[j] = a[j];
        for (int32_t j = 1; j < i; ++j) a[j] = prev[j] - k * prev[i - j];
        a[i] = k;
        reflection[i - 1] = static_cast<float>(k);
        for (int32_t j = 1; j <= i; ++j) lpc[j - 1] = static_cast<float>(a[j]);
        e *= 1.0 - k * k;
    }
    return static_cast<float>(e);
}

void Slpc2cep(const float* lpc, int32_t p, float* cepstrum, int32_t q) {
    auto a = [&](int32_t i) { return static_cast<double>(lpc[i - 1]); };
    auto c = [&](int32_t i) { return static_cast<double>(cepstrum[i - 1]); };
    for (int32_t n = 1; n <= q; ++n) {
        // c_n = a_n (for n <= p) plus the sum of (k / n) c_k a_(n-k); with p = 1 and a_1 = 0.5,
        // c_1 = 0.5 and c_2 = 0.5 * 0.5 * 0.5 = 0.125.
        double sum = n <= p ? a(n) : 0.0;
        for (int32_t k = std::max(1, n - p); k < n; ++k) sum += (static_cast<double>(k) / n) * c(k) * a(n - k);
        cepstrum[n - 1] = static_cast<float>(sum);
    }
}

float Ssum(const float* x, int32_t n) {
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i) s += x[i];
    return static_cast<float>(s);
}

float Ssumsq(const float* x, int32_t n) {
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(s);
}

float Sdot(const float* x, const float* y, int32_t n) {
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * y[i];
    return static_cast<float>(s);
}

float Snormalise(const float* input, float* output, int32_t n) {
    // The scale is computed before any output is written, so output may be the same array as
    // input.
    float scale = 1.0f / Ssum(input, n);
    for (int32_t i = 0; i < n; ++i) output[i] = input[i] * scale;
    return scale;
}

int32_t Sargmax(const float* x, int32_t n) {
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i)
        if (x[i] > x[best]) best = i;
    return best;
}

int32_t Slog2(int64_t n) {
    // n & (n - 1) is zero only for powers of two; 1024 passes and returns 10.
    if (n < 1 || (n & (n - 1)) != 0) return -1;
    int32_t k = 0;
    while ((int64_t(1) << k) < n) ++k;
    return k;
}

}  // namespace lipsync
