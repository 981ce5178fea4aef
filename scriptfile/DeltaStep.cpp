/*
 * Builds the step exponent table and resets a DeltaStep's per-stream state from the voice
 * parameters, so that the encoder and the decoder start from the same step.
 */
#include "scriptfile/DeltaStep.h"

#include <algorithm>
#include <cmath>

namespace scriptfile {

void BuildDeltaExponents(int n, int codeMode, int* out) {
    const int half = 1 << (n - 1);
    for (int i = 0; i < half; ++i) {
        // With 4 bits and code mode 1, entries 0 to 3 get -1 and entries 4 to 7 get 2, 4, 6, 8.
        if (codeMode == 0)
            out[i] = i < half / 2 ? n - 5 : (i - half / 2 + 1) * (1 << (5 - n));
        else
            out[i] = i < half / 2 ? -1 : 2 * (i - half / 2) + 2;
    }
}

void DeltaStep::Prepare(const TPSVOICEPARAM& p) {
    n_ = p.bitsPerCode;
    half_ = 1 << (n_ - 1);
    escape_ = p.runLength != 0 && n_ >= 3;
    s_ = (p.runLength == 0 || n_ < 3) ? half_ - 0.6 : half_;
    BuildDeltaExponents(n_, p.codeMode, e_);
    for (int i = 0; i < half_; ++i) factor_[i] = std::pow(1.1, e_[i]);
    escapeMagic_ = half_ > 1 ? (uint64_t(1) << 40) / uint64_t(half_ - 1) + 1 : 0;
    floor_ = escape_ ? double(half_) : double(half_ - 1);
    last1_ = -1;
    contSign_ = 1;
}

}  // namespace scriptfile
