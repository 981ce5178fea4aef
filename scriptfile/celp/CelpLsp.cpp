/*
 * Converts between predictor coefficients and line spectral frequencies in cycles per sample.
 * LspToPredictor rebuilds A(z) by passing a unit impulse through the factored sum and difference
 * polynomials. PredictorToLsp first finds the symmetric polynomial's roots on a grid over (0,
 * 0.5], then uses them as brackets for the antisymmetric roots, so the two stages must run in that
 * order. Each failure path returns the default or the previous set whole, never a partial one.
 */
#include "scriptfile/celp/CelpLsp.h"

#include <cmath>
#include <numbers>

namespace celp {

void LspToPredictor(const float* lsp, float* a) {
    constexpr int kHalf = kOrder / 2;
    // P(z) = (1 + z^-1) prod (1 - 2 cos(w_odd) z^-1 + z^-2), Q(z) likewise with (1 - z^-1)
    // and the even pairs; A(z) = (P(z) + Q(z)) / 2. Run as the impulse response of both.
    float p[kHalf], q[kHalf];
    // The even-indexed entries of lsp feed P's second-order sections, and the odd-indexed entries
    // feed Q's.
    for (int i = 0; i < kHalf; ++i) {
        p[i] = -2.0f * std::cos(2.0f * std::numbers::pi_v<float> * lsp[2 * i]);
        q[i] = -2.0f * std::cos(2.0f * std::numbers::pi_v<float> * lsp[2 * i + 1]);
    }
    float pa[kHalf + 1] = {}, pa1[kHalf + 1] = {}, pa2[kHalf + 1] = {};
    float qb[kHalf + 1] = {}, qb1[kHalf + 1] = {}, qb2[kHalf + 1] = {};
    // previousInput supplies the z^-1 of the leading (1 + z^-1) and (1 - z^-1) factors, and
    // pa1/pa2 (qb1/qb2) hold each section's input delayed by one and two samples.
    float previousInput = 0.0f;
    // Only kOrder + 1 outputs are taken, because the z^-(kOrder+1) terms of P (+1) and Q (-1)
    // cancel in the sum.
    for (int k = 0; k <= kOrder; ++k) {
        const float x = (k == 0) ? 1.0f : 0.0f;
        pa[0] = x + previousInput;
        qb[0] = x - previousInput;
        previousInput = x;
        for (int i = 0; i < kHalf; ++i) {
            pa[i + 1] = pa[i] + p[i] * pa1[i] + pa2[i];
            qb[i + 1] = qb[i] + q[i] * qb1[i] + qb2[i];
            pa2[i] = pa1[i];
            pa1[i] = pa[i];
            qb2[i] = qb1[i];
            qb1[i] = qb[i];
        }
        a[k] = 0.5f * (pa[kHalf] + qb[kHalf]);
    }
    a[0] = 1.0f;
}

namespace {

constexpr int kGrid = 128;
constexpr int kFalsePositionSteps = 4;
constexpr int kBisectionSteps = 15;
constexpr float kEpsilon = 1e-6f;

// The leading coefficient 1 is implicit in the first cosine or sine term, so c holds only the
// kOrder / 2 remaining ones.
struct Series {
    float c[kOrder / 2];

    // Symmetric polynomial as a cosine series at frequency f.
    float Cos(float f) const {
        constexpr float pi = std::numbers::pi_v<float>;
        float v = std::cos(static_cast<float>(kOrder + 1) * pi * f);
        for (int j = 0; j < kOrder / 2; ++j)
            v += std::cos(static_cast<float>(kOrder + 1 - 2 * (j + 1)) * pi * f) * c[j];
        return v;
    }
    // Antisymmetric polynomial as a sine series at frequency f.
    float Sin(float f) const {
        constexpr float pi = std::numbers::pi_v<float>;
        float v = std::sin(static_cast<float>(kOrder + 1) * pi * f);
        for (int j = 0; j < kOrder / 2; ++j)
            v += std::sin(static_cast<float>(kOrder + 1 - 2 * (j + 1)) * pi * f) * c[j];
        return v;
    }
};

void Copy(const float* from, float* to) {
    for (int i = 0; i < kOrder; ++i) to[i] = from[i];
}

}  // namespace

LspResult PredictorToLsp(const float* a, const float* previous, float* lsp) {
    Series sym, anti;
    for (int i = 0; i < kOrder / 2; ++i) {
        // c[0] pairs a[1] with a[kOrder], c[1] pairs a[2] with a[kOrder - 1], and so on; the sum
        // gives the symmetric polynomial and the difference the antisymmetric one.
        sym.c[i] = a[i + 1] + a[kOrder - i];
        anti.c[i] = a[i + 1] - a[kOrder - i];
    }
    float freq[kOrder + 1];

    // Roots of the symmetric polynomial: the odd pairs.
    int found = 0;
    float fl = 0.0f;
    float pxl = 1.0f;
    // Every cosine is 1 at f = 0, so Cos(0) is 1 plus the sum of the coefficients.
    for (float v : sym.c) pxl += v;
    for (int i = 1; i <= kGrid && found < kOrder; ++i) {
        float fr = static_cast<float>(i) / (2.0f * kGrid);
        float pxr = sym.Cos(fr);
        const float gridF = fr, gridP = pxr;
        // There is no sign change in this cell of width 1/256, so the left end slides to this grid
        // point; an exact zero at the right end counts as a change.
        if (pxl * pxr > 0.0f) {
            fl = gridF;
            pxl = gridP;
            continue;
        }
        float pxm = 0.0f;
        int steps = 0;
        // At most four false-position steps run, ending early once |value| is at most 1e-6, and
        // each step keeps the end whose sign differs from the new point.
        do {
            if (pxl - pxr == 0.0f) break;
            ++steps;
            const float fm = fl + (fr - fl) / (pxl - pxr) * pxl;
            pxm = sym.Cos(fm);
            if (pxm * pxl > 0.0f) {
                pxl = pxm;
                fl = fm;
            } else {
                pxr = pxm;
                fr = fm;
            }
        } while (std::fabs(pxm) > kEpsilon && steps < kFalsePositionSteps);
        // Equal end values leave the secant undefined, and the whole search then returns the
        // evenly spaced default set 0.04545, 0.0909, ..., 0.4545.
        if (pxl - pxr == 0.0f) {
            for (int k = 0; k < kOrder; ++k) lsp[k] = 0.04545f * static_cast<float>(k + 1);
            return LspResult::Default;
        }
        // The roots land at even positions 0, 2, ..., 8, leaving gaps for the antisymmetric roots,
        // and the next cell starts from the grid point rather than from the refined bracket.
        freq[found] = fl + (fr - fl) / (pxl - pxr) * pxl;
        found += 2;
        fl = gridF;
        pxl = gridP;
    }
    // Fewer than kOrder / 2 sign changes in (0, 0.5] give the previous set.
    if (found < kOrder) {
        Copy(previous, lsp);
        return LspResult::Previous;
    }

    // Roots of the antisymmetric polynomial: the even pairs, one between each two odd
    // pairs and the last one below 0.5.
    freq[kOrder] = 0.5f;
    // With freq[kOrder] = 0.5 as the upper bound, each bracket for freq[i - 1] runs from freq[i -
    // 2] to freq[i].
    fl = freq[0];
    float qxl = anti.Sin(fl);
    for (int i = 2; i <= kOrder; i += 2) {
        float fr = freq[i];
        float qxr = anti.Sin(fr);
        const float rightF = fr, rightQ = qxr;
        // Fifteen halvings shrink a 0.05-wide bracket to about 1.5e-6 before one secant step
        // across it.
        for (int step = 0; step < kBisectionSteps; ++step) {
            const float fm = 0.5f * (fl + fr);
            const float qxm = anti.Sin(fm);
            if (qxm * qxl > 0.0f) {
                qxl = qxm;
                fl = fm;
            } else {
                qxr = qxm;
                fr = fm;
            }
            if (qxm == 0.0f) break;
        }
        if (qxl - qxr == 0.0f) {
            Copy(previous, lsp);
            return LspResult::Previous;
        }
        freq[i - 1] = fl + (fr - fl) / (qxl - qxr) * qxl;
        // The next bracket starts at this bracket's unshrunk right end and its value.
        qxl = rightQ;
        fl = rightF;
    }

    // One ordering pass; a set still out of order gives way to the previous one.
    for (int i = 1; i < kOrder; ++i) {
        // A single swap pass turns 0.1, 0.3, 0.2 into 0.1, 0.2, 0.3, but it turns 0.3, 0.2, 0.1
        // into 0.2, 0.1, 0.3, which the check below rejects.
        if (freq[i] < freq[i - 1]) {
            const float t = freq[i];
            freq[i] = freq[i - 1];
            freq[i - 1] = t;
        }
    }
    for (int i = 1; i < kOrder; ++i) {
        if (freq[i] < freq[i - 1]) {
            Copy(previous, lsp);
            return LspResult::Previous;
        }
    }
    // Only the first kOrder entries are copied, so the 0.5 bound is left behind.
    Copy(freq, lsp);
    return LspResult::Found;
}

}  // namespace celp
