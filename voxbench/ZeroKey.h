#pragma once
#include "common/VisualKey.h"

namespace voxbench {

// A key with every field 0 (a default key has the neutral mouth width).
inline VisualKey ZeroKey() {
    VisualKey k;
    k.mouthWidth = 0;
    return k;
}

}  // namespace voxbench
