#pragma once
#include <cstdint>
#include <vector>

namespace scngen {

// A PNG file (8-bit RGB, no compression) of `rgb` (width x height x 3 bytes, rows top-down).
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace scngen
