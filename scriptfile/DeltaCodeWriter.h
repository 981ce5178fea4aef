#pragma once
// Packs delta codes into bytes and shortens runs of equal codes with escape or count
// codes, in the layout the delta decoder reads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scriptfile {

class DeltaCodeWriter {
public:
    // n bits per code (1 to 5); run length on or off; bytes to reserve up front.
    void Start(int bitsPerCode, bool runLength, size_t reserveBytes = 0);

    // One code of the stream; equal codes in a row are collected into a pending run.
    void Add(int code);
    // Writes out the pending run (after the last code).
    void Finish();

    // Appends one code to the packed data as it stands (no run handling).
    void Put(int code);

    size_t CodeCount() const { return codes_; }
    // (n x codes + 7) / 8 bytes; with 5-bit codes, one byte a code.
    size_t DataSize() const;
    const std::vector<uint8_t>& Data() const { return data_; }
    std::vector<uint8_t>& Data() { return data_; }
    void Clear();

private:
    void flush();

    int n_ = 4;
    int half_ = 8;
    bool runLength_ = true;
    bool escape_ = true;
    std::vector<uint8_t> data_;
    size_t codes_ = 0;
    uint64_t pending_ = 0;
    int last_ = -1;  // last code written; -1 = none
};

}  // namespace scriptfile
