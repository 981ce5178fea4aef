/*
 * Packs n-bit codes into a growing byte buffer and, with run length on, shortens runs of a
 * repeated code. Add counts repeats of the last code in pending_. A different code, or Finish,
 * calls flush, which writes the run by the rule for the code width, so Finish must follow the last
 * Add.
 */
#include "scriptfile/DeltaCodeWriter.h"

#include <algorithm>

namespace scriptfile {

void DeltaCodeWriter::Start(int n, bool runLength, size_t reserveBytes) {
    n_ = n;
    half_ = 1 << (n - 1);
    mask_ = (1u << n) - 1;
    runLength_ = runLength;
    escape_ = runLength && n >= 3;
    byte_ = 0;
    shift_ = 0;
    data_.resize(reserveBytes);
    codes_ = 0;
    pending_ = 0;
    last_ = -1;
}

void DeltaCodeWriter::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    codes_ = 0;
    byte_ = 0;
    shift_ = 0;
    pending_ = 0;
    last_ = -1;
}

size_t DeltaCodeWriter::DataSize() const {
    // 5-bit codes never share a byte, because Put moves to the next byte whenever another code
    // would not fit.
    if (n_ == 5) return codes_;
    return (static_cast<uint64_t>(n_) * codes_ + 7) / 8;
}

void DeltaCodeWriter::grow() { data_.resize(std::max(data_.size() * 2, byte_ + 64)); }

void DeltaCodeWriter::Finish() { flush(); }

void DeltaCodeWriter::flush() {
    uint64_t k = pending_;
    pending_ = 0;
    const int L = last_;
    if (escape_) {
        // An escape and count c stand for c + 3 codes, so one pair covers at most 2^n + 2; with 4
        // bits, a run of 20 becomes escape, 15 and then two plain codes.
        const uint64_t most = (uint64_t(1) << n_) + 2;
        while (k > 0) {
            const uint64_t chunk = std::min(k, most);
            if (chunk > 2) {
                Put(half_);
                Put(static_cast<int>(chunk - 3));
            } else {
                for (uint64_t i = 0; i < chunk; ++i) Put(L);
            }
            k -= chunk;
        }
    } else if (n_ == 2) {
        uint64_t M = 1;
        while (k > 0) {
            if (k < 2) {
                Put(L);
                k -= 1;
                continue;
            }
            // L, L, g stands for g x M + 2 codes, with M adapting as in the decoder: M = 1 and k =
            // 5 give g = 3, five codes, and M = 2.
            uint64_t chunk = std::min(k, 3 * M + 2);
            const uint64_t g = (chunk - 2) / M;
            Put(L);
            Put(L);
            Put(static_cast<int>(g));
            chunk = g * M + 2;
            if (g == 0) M = 1;
            else if (g <= 2) { if (M > 1) --M; }
            else ++M;
            k -= chunk;
        }
    } else if (n_ == 1) {
        uint64_t M = 1;
        while (k > 0) {
            if (k < 2) {
                Put(L);
                k -= 1;
            } else if (k >= 2 * M + 2) {
                Put(L);
                Put(L);
                Put(1);
                k -= 2 * M + 2;
                ++M;
            } else {
                Put(L);
                Put(L);
                Put(0);
                k -= 2;
                M = 1;
            }
        }
    } else {
        for (uint64_t i = 0; i < k; ++i) Put(L);
    }
}

}  // namespace scriptfile
