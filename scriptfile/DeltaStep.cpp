#include "scriptfile/DeltaStep.h"

#include <algorithm>
#include <cmath>

namespace scriptfile {

void BuildDeltaExponents(int n, int codeMode, int* out) {
    const int half = 1 << (n - 1);
    for (int i = 0; i < half; ++i) {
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
    last1_ = -1;
    contSign_ = 1;
}

int DeltaStep::Apply(int g) {
    const int q = static_cast<int>(s_ + 0.5);
    const int sign = (g & half_) ? -1 : 1;
    const int m = g & (half_ - 1);
    int delta = escape_ ? sign * q * m / (half_ - 1) : (m + 1) * sign * q / half_;
    if (n_ == 1) {
        if (g == last1_) {
            s_ = std::min(s_ * 1.6, kMaxDeltaStep);
            contSign_ = sign;
        } else if (q >= 1) {
            s_ *= 0.390625;
            delta = static_cast<int>(s_ + 0.5) * contSign_;
        }
        last1_ = g;
    } else {
        s_ *= factor_[m];
        s_ = std::max(s_, escape_ ? double(half_) : double(half_ - 1));
        s_ = std::min(s_, kMaxDeltaStep);
    }
    return delta;
}

}  // namespace scriptfile
