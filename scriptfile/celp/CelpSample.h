#pragma once
// Conversion of a decoded value to a 16-bit sample: saturating, truncating toward zero.
#include <cmath>
#include <cstdint>

namespace celp {

inline int16_t ToSample(float v) {
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    if (std::isnan(v)) return 0;  // a runaway hostile stream
    return static_cast<int16_t>(v);
}

}  // namespace celp
