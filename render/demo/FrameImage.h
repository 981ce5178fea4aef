#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes a 0xAARRGGBB picture (rows top-down) as a 24-bit BMP, or, for a name ending in
// ".png", as a PNG through the image library. The file is replaced atomically.
bool WriteFrameImage(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);

// 24-bit bottom-up BMP bytes of a picture.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int width, int height);
