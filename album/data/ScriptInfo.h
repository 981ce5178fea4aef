#pragma once
// What the album reads from a script file's header.
#include <cstddef>
#include <cstdint>

namespace album {

struct ScriptInfo {
    // 0 "ps2", 1 "ps3", 2 "px0" with its PCM block, 3 "px0" without it.
    int kind = 0;
    int codec = -1;             // 1 adaptive delta, 2 CELP; -1 for "ps2" or no voice
    int64_t lengthMs = -1;      // -1: unknown
    int32_t textLength = 0;
};

}  // namespace album
