#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::media {

// A picture as a packed 24-bit DIB: rows bottom-up, blue-green-red, each row padded to a
// multiple of four bytes.
struct Dib24 {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> bits;  // stride * height bytes

    uint32_t imageSize() const { return stride * static_cast<uint32_t>(height); }
};

// What went wrong with a BMP file.
enum class BmpStatus {
    Ok,
    TooShort,     // shorter than the 14-byte file header
    NotBmp,       // no "BM" signature
    Truncated,    // the information header or the pixels are not all there
    Unsupported,  // a valid BMP of a kind we do not read (only 24 and 32 bits, uncompressed)
};

// Largest side we accept; keeps every size computation far from overflow.
constexpr int32_t kMaxBmpSide = 16384;

// Where and how a BMP file keeps its pixels.
struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;      // rows, whichever way they are stored
    uint16_t bitCount = 24;  // 24, or 32 with the fourth byte unused
    bool bottomUp = true;
    uint64_t pixelOffset = 0;  // of the first stored row from the start of the file
    uint64_t stride = 0;       // bytes of one stored row

    // The stored pixels are a packed 24-bit DIB as they stand (stride * height bytes from
    // pixelOffset), ready to be copied byte for byte.
    bool IsDib24() const { return bitCount == 24 && bottomUp; }
};

// Checks the headers of a BMP file of `fileSize` bytes from its first bytes `head` (the
// whole file, or at least its headers) and tells where its pixels lie; the same checks
// and reasons as DecodeBmp, which reads the pixels found here.
BmpStatus ReadBmpLayout(std::span<const uint8_t> head, uint64_t fileSize, BmpLayout& out, std::string* why = nullptr);

// Opens a BMP file whose pixels are stored as a packed bottom-up 24-bit DIB and reads its
// headers into `layout`: the open descriptor, for the caller to read the pixels from and
// close; -1 for any other file (unreadable, not a BMP, another layout), which the
// whole-file reading then reads or refuses with its reason.
int OpenPackedBmp(const std::string& path, BmpLayout& layout);

// Reads a BMP file image (24 bits, or 32 bits with the fourth byte dropped; top-down
// files are turned bottom-up). Every size and offset is checked before use. On failure
// `why` (when given) tells what is wrong in a few words: "8 bits per pixel", "pixels cut
// short (300 of 480 bytes)", and `out` is left as it was; on success `out`'s memory is
// reused, so decoding frame after frame of one size allocates nothing.
BmpStatus DecodeBmp(std::span<const uint8_t> file, Dib24& out, std::string* why = nullptr);

// A 24-bit BMP file image of a DIB (54-byte headers, no colour table).
std::vector<uint8_t> EncodeBmp24(const Dib24& dib);

// An all-zero DIB of the given size (0 < sides <= kMaxBmpSide).
Dib24 MakeDib24(int32_t width, int32_t height);

}  // namespace platform::media
