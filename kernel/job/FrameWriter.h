#pragma once
// Writing one captured frame: 24-bit BGR pixels, rows top-down without padding, as a
// bottom-up 24-bit BMP file (rows padded to four bytes), written atomically.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kernel {

std::vector<uint8_t> BuildBmp24(std::span<const uint8_t> bgrTopDown, int width, int height);
bool WriteBmp24(const std::string& path, std::span<const uint8_t> bgrTopDown, int width, int height);

}  // namespace kernel
