#pragma once
#include <cstdint>

namespace voxdsp {

// Result code of every stage operation; a code with the top bit set is a failure.
using DspResult = uint32_t;

inline constexpr DspResult kDspOk = 0;
inline constexpr DspResult kDspNoMemory = 0x80000002u;
inline constexpr DspResult kDspUnsupported = 0x80000005u;  // unknown parameter id, or bits other than 8/16
inline constexpr DspResult kDspFail = 0x80004005u;
inline constexpr DspResult kDspNotConverged = 0x80000801u;  // filter design kept its last filter

inline constexpr bool DspFailed(DspResult r) { return (r & 0x80000000u) != 0; }

// The circle constants every stage of this library uses, as written.
inline constexpr double kDspPi = 3.1415926535;
inline constexpr double kDspTwoPi = 6.283185307;

}  // namespace voxdsp
