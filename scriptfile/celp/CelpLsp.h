#pragma once
// Conversions between predictor coefficients (a[0] = 1, A(z) = sum a[i] z^-i) and line
// spectral pairs in cycles per sample.
#include "scriptfile/celp/CelpConstants.h"

namespace celp {

void LspToPredictor(const float* lsp, float* a);

enum class LspResult {
    Found,     // a new set (possibly repaired by one ordering pass)
    Default,   // a zero denominator while refining a symmetric root: the default set
    Previous,  // no usable set: the previous frame's set
};

// The symmetric polynomial's roots are searched on a grid and refined by false position,
// the antisymmetric ones by bisection between them. `previous` is the last set found.
LspResult PredictorToLsp(const float* a, const float* previous, float* lsp);

}  // namespace celp
