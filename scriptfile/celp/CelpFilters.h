#pragma once
// Small filters of the coder. Predictor arrays hold a[0] = 1 and A(z) = sum a[i] z^-i.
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

// All-pole filter 1/A(z) in place; mem[1..10] are the last outputs, newest first.
inline void PoleFilter(const float* a, float* mem, float* s, int n) {
    for (int t = 0; t < n; ++t) {
        float y = s[t];
        for (int j = kOrder; j > 0; --j) {
            y -= a[j] * mem[j];
            mem[j] = mem[j - 1];
        }
        mem[1] = y;
        s[t] = y;
    }
}

// All-zero filter A(z) in place; mem[1..10] are the last inputs, newest first.
inline void ZeroFilter(const float* a, float* mem, float* s, int n) {
    for (int t = 0; t < n; ++t) {
        const float x = s[t];
        float y = x;
        for (int j = kOrder; j > 0; --j) {
            y += a[j] * mem[j];
            mem[j] = mem[j - 1];
        }
        mem[1] = x;
        s[t] = y;
    }
}

}  // namespace celp
