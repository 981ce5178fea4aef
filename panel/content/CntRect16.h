#pragma once
// A rectangle as the content file stores it: origin and size, signed 16-bit pixels.
#include <cstdint>

namespace panel {

struct CntRect16 {
    int16_t x, y, cx, cy;
};
static_assert(sizeof(CntRect16) == 8);

}  // namespace panel
