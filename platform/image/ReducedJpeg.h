#pragma once
// JPEG pictures decoded at a reduced size straight from their DCT blocks (1/2, 1/4 or 1/8
// of each side), for previews that only need a small picture: a 12-megapixel photo read at
// 1/8 costs a fraction of a full decode. The scale is the smallest that still gives at
// least the size asked for. Sizes are checked from the header against the same limits as
// the image library's, and a damaged or truncated file is an error, never a half picture.
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/ImageLibrary.h"

namespace platform::image {

// Whether a JPEG's data is whole: every scan is read, cheaply (at 1/8 of each side), and the
// first warning of the decoder (data that ends early, damaged data) is the answer, with
// its message. A full decode of such a picture would come back whole with the rest grey.
// A JPEG whose scans are past the bounds of CheckJpegWork (JpegHeader.h) is refused before
// any is read.
bool CheckJpegScans(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Whether a picture of width x height pixels is within kMaxPictureSide and
// kMaxPicturePixels, the limits the reduced decoders check from the header; false with the
// reason ("picture of W x H pixels is out of range ...").
bool ReducedSizeIsValid(uint64_t width, uint64_t height, std::string* why = nullptr);

// The divisor (1, 2, 4 or 8) of each side of a width x height JPEG so that the decoded
// picture (each side rounded up, as the decoder does) is still at least minWidth x
// minHeight. 1 for pictures without area or already smaller than asked for.
int ReducedJpegDivisor(int width, int height, int minWidth, int minHeight);

enum class ReducedJpegResult {
    Decoded,
    Unsupported,  // a JPEG of a colour model read only by the full decoder (CMYK, YCCK)
    Failed,       // not a readable JPEG, damaged, truncated or out of range
};

// A picture decoded at reduced size: its pixels ("BGR", rows top-down) and its full size.
struct ReducedJpeg {
    Picture picture;
    int sourceWidth = 0, sourceHeight = 0;
};

// Decodes `bytes` at the divisor ReducedJpegDivisor picks for minWidth x minHeight, once
// CheckJpegWork has passed them. `name` only appears in the error.
ReducedJpegResult DecodeReducedJpeg(std::span<const uint8_t> bytes, int minWidth, int minHeight, ReducedJpeg& out,
                                    std::string* error = nullptr, const std::string& name = "picture");

// The same, with the smallest size wanted worked out from the picture's full size once the
// header is read (a preview box that the picture is fitted into).
ReducedJpegResult DecodeReducedJpeg(std::span<const uint8_t> bytes, const WantedSizeOf& wanted, ReducedJpeg& out,
                                    std::string* error = nullptr, const std::string& name = "picture");

// The size of a width x height picture scaled down, in its own proportions, so that neither
// side is over maxSide (each side rounded, at least 1); a picture within it keeps its size.
WantedSize SizeWithin(int width, int height, int maxSide);

// A picture file of any format that ReadPictureFile reads (its format by its name), scaled
// to the size `size` gives for its own: a JPEG is decoded at the smallest reduced size that
// still holds that (after CheckJpegScans), and a PNG is read row by row into the boxes of
// a reduced picture that still holds it (DecodeReducedPng), so a camera photo read small
// costs a fraction of its full decode and is never held whole; either is then scaled the
// rest of the way by the image library. Other formats are decoded whole and scaled by the
// image library before their pixels are handed out.
// Pixels in "BGR" (rows top-down); sourceWidth x sourceHeight is the file's own size.
bool ReadPictureFileAtSize(const std::string& path, const WantedSizeOf& size, ReducedJpeg& out,
                           std::string* error = nullptr);

}  // namespace platform::image
