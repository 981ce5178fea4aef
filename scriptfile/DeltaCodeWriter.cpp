#include "scriptfile/DeltaCodeWriter.h"

#include <algorithm>

namespace scriptfile {

void DeltaCodeWriter::Start(int n, bool runLength, size_t reserveBytes) {
    n_ = n;
    half_ = 1 << (n - 1);
    runLength_ = runLength;
    escape_ = runLength && n >= 3;
    data_.assign(reserveBytes, 0);
    codes_ = 0;
    pending_ = 0;
    last_ = -1;
}

void DeltaCodeWriter::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    codes_ = 0;
    pending_ = 0;
    last_ = -1;
}

size_t DeltaCodeWriter::DataSize() const {
    if (n_ == 5) return codes_;
    return (static_cast<uint64_t>(n_) * codes_ + 7) / 8;
}

void DeltaCodeWriter::Put(int code) {
    size_t byte, shift;
    if (n_ == 3) {
        const uint64_t bit = uint64_t(3) * codes_;
        byte = bit >> 3;
        shift = bit & 7;
    } else {
        const size_t per = 8 / n_;
        byte = codes_ / per;
        shift = (codes_ % per) * n_;
    }
    if (byte + 1 >= data_.size()) data_.resize(std::max(data_.size() * 2, byte + 64), 0);
    const unsigned v = static_cast<unsigned>(code) & ((1u << n_) - 1);
    data_[byte] |= static_cast<uint8_t>(v << shift);
    if (shift + n_ > 8) data_[byte + 1] |= static_cast<uint8_t>(v >> (8 - shift));
    ++codes_;
}

void DeltaCodeWriter::Add(int code) {
    if (runLength_ && code == last_) {
        ++pending_;
        return;
    }
    flush();
    Put(code);
    last_ = code;
}

void DeltaCodeWriter::Finish() { flush(); }

void DeltaCodeWriter::flush() {
    uint64_t k = pending_;
    pending_ = 0;
    const int L = last_;
    if (escape_) {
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
