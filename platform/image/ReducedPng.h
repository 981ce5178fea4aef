#pragma once
// PNG pictures read at a reduced size: libpng hands out the rows one by one (an interlaced
// picture pass by pass) and each pixel is added into the boxes of the reduced picture it
// falls in, so that a photo of 4000 x 4000 pixels is never held whole; only the reduced picture
// (and, for an interlaced one, its box sums) is. Every kind of PNG is read (1 to 16 bits,
// grey, grey with alpha, palette, RGB, RGBA, interlaced, a transparent colour or palette
// entries), with the colours the image library gives the same file. Sizes are checked from
// the header against the same limits as the image library's, and a damaged or truncated file
// is an error, never a half picture.
#include <cstdint>
#include <span>
#include <string>

#include "platform/image/ReducedJpeg.h"

namespace platform::image {

// The size in a PNG's header (its first chunk); false when the bytes do not start a PNG.
bool ReadPngSize(std::span<const uint8_t> bytes, int& width, int& height);

// How much larger than the size wanted a reduced picture stays: the image library scales it
// the rest of the way with its own filter, so that the picture comes out as close as can be
// to the library's scaling of the whole one.
inline constexpr double kReducedPngMargin = 1.5;

// The size of the reduced picture of a width x height PNG for a wanted size of minWidth x
// minHeight: the picture's own proportions, kReducedPngMargin times the size wanted on the
// side that limits it (each side rounded), or the picture's own size when that is not larger.
WantedSize ReducedPngSize(int width, int height, int minWidth, int minHeight);

// Decodes `bytes` at the size ReducedPngSize picks for the size `wanted` gives for the
// picture's own: each pixel of out.picture is the mean of the picture over its box, pixels
// cut by the box's edges counted by the share inside it (colours weighted by their alpha
// where the picture has alpha, as the image library scales them). `map` is "BGRA" for
// a picture with alpha (an alpha channel, a transparent colour or palette entries), else
// "BGR". `name` only appears in the error.
bool DecodeReducedPng(std::span<const uint8_t> bytes, const WantedSizeOf& wanted, ReducedJpeg& out, std::string& map,
                      std::string* error = nullptr, const std::string& name = "picture");

}  // namespace platform::image
