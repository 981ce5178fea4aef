#pragma once
// The step adaptation of the adaptive-delta codec, shared by the encoder and the decoder
// so that both follow the same step from the same codes.
#include <algorithm>
#include <cstdint>

#include "scriptfile/ScriptRecords.h"

namespace scriptfile {

// Largest step the coder lets itself reach. Valid 8- and 16-bit voices stay far below
// it; the cap keeps hostile streams from driving the step to infinity.
constexpr double kMaxDeltaStep = 4194304.0;

// The step exponent table E (half entries) for n bits per code and a code mode.
void BuildDeltaExponents(int bitsPerCode, int codeMode, int* out);

// What each code of N bits stands for in escape mode, looked up by the whole code (sign
// and magnitude) so that a decoder spends no steps on taking it apart.
template <int N>
struct EscapeCodeTable {
    static constexpr int kCodes = 1 << N;
    double factor[kCodes];  // the step's factor after the code, before the step's clamps
    // The code's signed delta at rounded step q (0 to the capped step, rounded) is
    // (q * scale + bias) >> kShift: EscapeDeltaAt with one multiplication and no sign step.
    int64_t scale[kCodes];
    int64_t bias[kCodes];
    static constexpr int kShift = 40;
};

class DeltaStep {
public:
    // Starts a stream: step, exponent table, 1-bit rule. bitsPerCode must be 1 to 5.
    void Prepare(const TPSVOICEPARAM& param);

    int Bits() const { return n_; }
    int Half() const { return half_; }
    bool Escape() const { return escape_; }
    double Step() const { return s_; }
    double Floor() const { return floor_; }
    int Rounded() const { return static_cast<int>(s_ + 0.5); }
    const int* Exponents() const { return e_; }
    int LastCode1() const { return last1_; }

    // The signed delta that `code` stands for at the current step.
    int DeltaOf(int code) const { return DeltaAt(static_cast<int>(s_ + 0.5), code); }
    // The same at the rounded step q, for a caller that follows the step itself.
    int DeltaAt(int q, int code) const {
        const int sign = (code & half_) ? -1 : 1;
        const int m = code & (half_ - 1);
        // Products are non-negative, so unsigned division truncates as signed would. The
        // division by half - 1 is a multiplication by its rounded-up reciprocal: exact, and
        // free of overflow, for the products of a capped step (below 2^26).
        return escape_ ? sign * escapeDelta(q, m) : sign * static_cast<int>((unsigned(m + 1) * unsigned(q)) >> (n_ - 1));
    }
    // DeltaAt for codes of N bits in escape mode (Escape() true, Bits() N), with the
    // layout of the code known to the compiler.
    template <int N>
    int EscapeDeltaAt(int q, int code) const {
        constexpr int half = 1 << (N - 1);
        const int d = escapeDelta(q, code & (half - 1));
        // The sign without a branch: the signs of a voice's codes follow no pattern a
        // predictor could learn. (minus = 0 or -1; (d ^ minus) - minus is d or -d)
        const int minus = -((code >> (N - 1)) & 1);
        return (d ^ minus) - minus;
    }

    // The step after a code of magnitude index m (codes of two bits and more).
    double StepAfter(int m) const { return StepFrom(s_, m); }
    // The step that follows step s after a code of magnitude index m.
    double StepFrom(double s, int m) const {
        s *= factor_[m];
        // Steps out of range are rare: a branch keeps the clamps off the chain from one
        // step to the next.
        if (!(s >= floor_ && s <= kMaxDeltaStep)) [[unlikely]]
            s = s < floor_ ? floor_ : kMaxDeltaStep;
        return s;
    }
    // The steps after every magnitude index, worked out ahead so that the encoder can
    // pick one once it knows its code, without waiting for the multiplication.
    template <int H>
    void StepsAfter(double (&out)[H]) const {
        for (int m = 0; m < H; ++m) out[m] = StepAfter(m);
    }
    void SetStep(double s) { s_ = s; }
    // The table of the codes of N bits (Escape() true, Bits() N).
    template <int N>
    EscapeCodeTable<N> EscapeCodes() const {
        EscapeCodeTable<N> t;
        constexpr int half = 1 << (N - 1);
        for (int code = 0; code < t.kCodes; ++code) {
            const int m = code & (half - 1);
            t.factor[code] = factor_[m];
            // A negative delta truncates toward zero: -(P >> 40) of the product P = q x m x
            // magic is (-P + 2^40 - 1) >> 40 (the shift rounds toward minus infinity).
            const auto scale = static_cast<int64_t>(uint64_t(m) * escapeMagic_);
            const bool negative = (code & half) != 0;
            t.scale[code] = negative ? -scale : scale;
            t.bias[code] = negative ? (int64_t(1) << t.kShift) - 1 : 0;
        }
        return t;
    }

    // The signed delta that `code` stands for; adapts the step afterwards.
    int Apply(int code) {
        const int q = static_cast<int>(s_ + 0.5);
        const int sign = (code & half_) ? -1 : 1;
        int delta = DeltaOf(code);
        if (n_ == 1) {
            if (code == last1_) {
                s_ = std::min(s_ * 1.6, kMaxDeltaStep);
                contSign_ = sign;
            } else if (q >= 1) {
                s_ *= 0.390625;
                delta = static_cast<int>(s_ + 0.5) * contSign_;
            }
            last1_ = code;
        } else {
            s_ = StepAfter(code & (half_ - 1));
        }
        return delta;
    }

private:
    // |delta| in escape mode: q x m / (half - 1), truncated.
    int escapeDelta(int q, int m) const {
        return static_cast<int>((uint64_t(q) * uint64_t(m) * escapeMagic_) >> 40);
    }

    int n_ = 4;
    int half_ = 8;
    bool escape_ = false;
    double s_ = 0;
    int e_[16] = {};
    double factor_[16] = {};  // 1.1 to the power of e_
    uint64_t escapeMagic_ = 0;  // 2^40 / (half - 1), rounded up
    double floor_ = 0;        // smallest step: half in escape mode, else half - 1
    int last1_ = -1;          // last code seen by the 1-bit rule; -1 = none
    int contSign_ = 1;
};

}  // namespace scriptfile
