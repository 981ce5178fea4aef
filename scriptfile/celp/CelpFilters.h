#pragma once
// Small filters of the coder. Predictor arrays hold a[0] = 1 and A(z) = sum a[i] z^-i.
#include <algorithm>

#include "scriptfile/celp/CelpConstants.h"

namespace celp {

// The second-order high-pass filter (direct form I) with its state.
struct HighPassFilter {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Run(float* s, int n) {
        for (int i = 0; i < n; ++i) {
            const float x = s[i];
            const float y = kHighPassB[0] * x + kHighPassB[1] * x1 + kHighPassB[2] * x2 -
                            kHighPassA[1] * y1 - kHighPassA[2] * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            s[i] = y;
        }
    }
};

// All-pole filter 1/A(z) in place; mem[1..10] are the last outputs, newest first. Each
// output subtracts the terms a[10] .. a[1] in that order.
inline void PoleFilter(const float* a, float* mem, float* s, int n) {
    // The last kOrder outputs, oldest first, followed by this call's outputs.
    float run[kOrder + kFrameSamples];
    for (int done = 0; done < n;) {
        for (int j = 1; j <= kOrder; ++j) run[kOrder - j] = mem[j];
        const int count = std::min(n - done, kFrameSamples);
        float* y = run + kOrder;
        for (int t = 0; t < count; ++t) {
            float v = s[done + t];
            for (int j = kOrder; j > 0; --j) v -= a[j] * y[t - j];
            y[t] = v;
            s[done + t] = v;
        }
        for (int j = 1; j <= kOrder; ++j) mem[j] = y[count - j];
        done += count;
    }
}

// All-zero filter A(z) in place; mem[1..10] are the last inputs, newest first. Each output
// adds the terms a[10] .. a[1] in that order.
inline void ZeroFilter(const float* a, float* mem, float* s, int n) {
    // The last kOrder inputs, oldest first, followed by this call's inputs.
    float run[kOrder + kFrameSamples];
    for (int done = 0; done < n;) {
        for (int j = 1; j <= kOrder; ++j) run[kOrder - j] = mem[j];
        const int count = std::min(n - done, kFrameSamples);
        float* x = run + kOrder;
        std::copy(s + done, s + done + count, x);
        for (int t = 0; t < count; ++t) {
            float v = x[t];
            for (int j = kOrder; j > 0; --j) v += a[j] * x[t - j];
            s[done + t] = v;
        }
        for (int j = 1; j <= kOrder; ++j) mem[j] = x[count - j];
        done += count;
    }
}

}  // namespace celp
