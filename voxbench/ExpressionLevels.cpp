/*
 * Converts expression levels between the key scale of 0 to 255 and percent, maps a percent onto a
 * three-point float range, and builds and bounds the edit record exchanged with the host.
 */
#include "voxbench/ExpressionLevels.h"

#include <algorithm>
#include <cstdint>

namespace voxbench {

// Levels from script files may hold any value: the products are taken in 64 bits.
int LevelToPercent(int level) { return int((int64_t(level) * 100 + 128) / 255); }
// Round trip: level 128 gives (12800 + 128) / 255 = 50 percent, and 50 percent gives (12750 + 50)
// / 100 = 128 again.
int PercentToLevel(int percent) { return int((int64_t(percent) * 255 + 50) / 100); }

float FloatRange(float p, float low, float middle, float high) {
    // Two linear pieces meet at 50. With low 0, middle 1 and high 3, p 25 gives 0.5 and p 75 gives
    // 1 + 2 x 25 x 0.02 = 2.
    if (p <= 50) return low + (middle - low) * p * 0.02f;
    return middle + (high - middle) * (p - 50) * 0.02f;
}

YKEDITINFO MakeEditRequest(const VisualKey* keys, int count, int first, int uniformIndex, int uniformLevel,
                           int uniformCloseMouth) {
    YKEDITINFO info{};
    info.size = sizeof(YKEDITINFO);
    info.expressionFlag = uniformIndex;
    info.levelFlag = uniformLevel;
    info.closeMouthFlag = uniformCloseMouth;
    if (first < 0 || first >= count || !keys) {
        // With no usable key the record shows index 0, level 50 percent (key level 128) and an
        // open mouth.
        info.expression = 0, info.level = 50, info.closeMouth = 0;
    } else {
        info.expression = keys[first].expressionIndex;
        info.level = LevelToPercent(keys[first].expressionLevel);
        info.closeMouth = keys[first].closeMouth;
    }
    return info;
}

void ClampEditRequest(YKEDITINFO& info) {
    info.expression = std::clamp(info.expression, 0, 20);
    info.level = std::clamp(info.level, 0, 100);
}

}  // namespace voxbench
