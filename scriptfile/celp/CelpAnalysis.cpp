/*
 * Holds the encoder's frame analysis. A Hamming window is built once per encoder. LinearPredictor
 * turns each 240-sample frame into an order-10 predictor. QuantiseLsp maps pairs to table levels
 * through NearestLevel, working from row 0 upward, so a level changed for row i is the one later
 * rows are checked against.
 */
#include "scriptfile/celp/CelpAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace celp {

void MakeHammingWindow(float* window) {
    for (int n = 0; n < kFrameSamples; ++n)
        window[n] = 0.54f - 0.46f * std::cos(2.0f * std::numbers::pi_v<float> * static_cast<float>(n) /
                                             static_cast<float>(kFrameSamples - 1));
}

void LinearPredictor(const float* frame, const float* window, const float* expansion, float* a) {
    float w[kFrameSamples];
    for (int n = 0; n < kFrameSamples; ++n) w[n] = frame[n] * window[n];
    float r[kOrder + 1];
    for (int k = 0; k <= kOrder; ++k) {
        float sum = 0.0f;
        // Lag k sums 240 - k products, so larger lags get fewer terms.
        for (int n = 0; n + k < kFrameSamples; ++n) sum += w[n] * w[n + k];
        r[k] = sum;
    }
    std::fill(a, a + kOrder + 1, 0.0f);
    a[0] = 1.0f;
    // The test fails for zero and NaN alike. Such a frame keeps the flat predictor and skips the
    // expansion.
    if (!(r[0] > 0.0f)) return;

    float err = r[0];
    for (int i = 1; i <= kOrder; ++i) {
        if (!(err > 0.0f)) break;  // rounding left no energy: keep the order reached
        float acc = r[i];
        for (int j = 1; j < i; ++j) acc += a[j] * r[i - j];
        const float k = -acc / err;
        float next[kOrder + 1];
        // Needs a separate buffer because each new a[j] reads both a[j] and a[i - j] as they were
        // before this order.
        for (int j = 1; j < i; ++j) next[j] = a[j] + k * a[i - j];
        for (int j = 1; j < i; ++j) a[j] = next[j];
        a[i] = k;
        // A reflection coefficient with |k| >= 1 leaves err at zero or below, which stops the next
        // order.
        err *= 1.0f - k * k;
    }
    // Scales coefficient i by expansion[i], a power of the expansion factor, which widens the
    // predictor's peaks.
    for (int i = 1; i <= kOrder; ++i) a[i] *= expansion[i];
}

int NearestLevel(const float* levels, int n, float value) {
    int best = 0;
    float bestErr = std::fabs(value - levels[0]);
    for (int i = 1; i < n; ++i) {
        const float e = std::fabs(value - levels[i]);
        // The comparison is strict, so on a tie the earlier, lower level stays.
        if (e < bestErr) {
            bestErr = e;
            best = i;
        }
    }
    return best;
}

void QuantiseLsp(const float* lsp, int* levels) {
    float f[kOrder];
    auto T = [](int row, int level) { return static_cast<float>(kLspLevels[row][level]); };
    for (int i = 0; i < kOrder; ++i) {
        // Converts to Hz at 8000 Hz sampling. For example, 0.05 becomes 400 Hz.
        f[i] = lsp[i] * 8000.0f;
        float row[16];
        for (int l = 0; l < kLspLevelCount[i]; ++l) row[l] = T(i, l);
        levels[i] = NearestLevel(row, kLspLevelCount[i], f[i]);
        if (i == 0) continue;

        int& a = levels[i];
        int& b = levels[i - 1];
        const int top = kLspLevelCount[i] - 1;
        // With levels 500 and 450 Hz, 461 > 450, so the spacing already holds.
        if (T(i, a) - 39.0f > T(i - 1, b)) continue;
        // Each cost is the total distance of the two rows from their unquantised values after
        // moving one row by one level, either raising row i or lowering row i - 1.
        const float raise = std::fabs(f[i] - T(i, std::min(a + 1, top))) + std::fabs(f[i - 1] - T(i - 1, b));
        const float lower = std::fabs(f[i - 1] - T(i - 1, std::max(b - 1, 0))) + std::fabs(f[i] - T(i, a));
        bool doRaise;
        if (raise < lower)
            doRaise = true;
        else if (i == 1)
            doRaise = false;
        else
            doRaise = !(T(i - 1, std::max(b - 1, 0)) - 39.0f > T(i - 2, levels[i - 2]));
        if (doRaise) {
            a = std::min(a + 1, top);
            while (a < top && T(i, a) - 39.0f < T(i - 1, b)) ++a;
        } else {
            b = std::max(b - 1, 0);
        }
    }
}

}  // namespace celp
