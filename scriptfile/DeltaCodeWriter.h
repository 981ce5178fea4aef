#pragma once
// Packs delta codes into bytes and shortens runs of equal codes with escape or count
// codes, in the layout the delta decoder reads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ByteBuffer.h"

namespace scriptfile {

class DeltaCodeWriter {
public:
    // n bits per code (1 to 5); run length on or off; bytes to reserve up front (left
    // uncleared: each byte is written whole by its first code).
    void Start(int bitsPerCode, bool runLength, size_t reserveBytes = 0);

    // One code of the stream; equal codes in a row are collected into a pending run.
    void Add(int code) {
        if (runLength_ && code == last_) {
            ++pending_;
            return;
        }
        if (pending_) flush();
        Put(code);
        last_ = code;
    }
    // Add for each of n codes.
    void AddAll(const uint8_t* codes, size_t n) {
        for (size_t i = 0; i < n; ++i) Add(codes[i]);
    }
    // Writes out the pending run (after the last code).
    void Finish();

    // Appends one code to the packed data as it stands (no run handling).
    void Put(int code) {
        if (byte_ + 1 >= data_.size()) grow();
        const unsigned v = static_cast<unsigned>(code) & mask_;
        // The first code of a byte sets it whole; later ones add their bits.
        if (shift_ == 0) data_[byte_] = static_cast<uint8_t>(v);
        else data_[byte_] |= static_cast<uint8_t>(v << shift_);
        if (shift_ + n_ > 8) data_[byte_ + 1] = static_cast<uint8_t>(v >> (8 - shift_));
        ++codes_;
        // 3-bit codes run on across bytes; the others never straddle one.
        shift_ += n_;
        if (n_ == 3 ? shift_ >= 8 : shift_ + n_ > 8) {
            ++byte_;
            shift_ = n_ == 3 ? shift_ - 8 : 0;
        }
    }

    size_t CodeCount() const { return codes_; }
    // (n x codes + 7) / 8 bytes; with 5-bit codes, one byte a code.
    size_t DataSize() const;
    // The packed codes; bytes from DataSize() on are not part of them.
    const ByteBuffer& Data() const { return data_; }
    ByteBuffer& Data() { return data_; }
    void Clear();

private:
    void flush();
    void grow();

    int n_ = 4;
    int half_ = 8;
    bool runLength_ = true;
    bool escape_ = true;
    unsigned mask_ = 15;
    ByteBuffer data_;
    size_t codes_ = 0;
    size_t byte_ = 0;      // where the next code goes
    unsigned shift_ = 0;
    uint64_t pending_ = 0;
    int last_ = -1;  // last code written; -1 = none
};

}  // namespace scriptfile
