#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/image/ImageLibrary.h"

// Pixel buffer of a loaded image, owned by the caller. 24-bit images are width x height x 3
// bytes R, G, B; 32-bit TGA images width x height x 4 bytes R, G, B, A; 8-bit BMP images a
// 1024-byte palette (256 entries R, G, B, reserved) followed by width x height index bytes.
// Rows are top-down and unpadded.
using RKImage = std::unique_ptr<uint8_t[]>;

// Largest image the loaders accept, in pixels: the limit of every picture the system reads.
inline constexpr uint64_t RK_MAX_IMAGE_PIXELS = platform::image::kMaxPicturePixels;
// Longest side the loaders accept.
inline constexpr uint32_t RK_MAX_IMAGE_SIDE = platform::image::kMaxPictureSide;

// Dispatches on the last three characters of the name ("bmp" or "tga", any case).
RKImage rkLoadImage(const std::string& name, int* width, int* height, int* bitsPerPixel);
// Uncompressed 8- or 24-bit BMP files.
RKImage rkLoadBmp(const std::string& name, int* width, int* height, int* bitsPerPixel);
// Uncompressed true-colour TGA files of 24 or 32 bits.
RKImage rkLoadTga(const std::string& name, int* width, int* height, int* bitsPerPixel);

// The same readers over a file already in memory; `name` only appears in messages.
RKImage rkDecodeBmp(std::span<const uint8_t> file, const std::string& name, int* width, int* height,
                    int* bitsPerPixel);
RKImage rkDecodeTga(std::span<const uint8_t> file, const std::string& name, int* width, int* height,
                    int* bitsPerPixel);
