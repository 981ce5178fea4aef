#pragma once
// The voice editor's expression pictures: 21 faces of 24 x 24 pixels side by side, one per
// expression index (0 the neutral face, 1 to 19 the default face scene's expressions in
// its order, 20 a spare face), white where the key track shows what lies beneath.
#include "tools/voxbench-bitmaps/IndexedPicture.h"

namespace voxbench_bitmaps {

inline constexpr int kExpressionSide = 24;
inline constexpr int kExpressionCount = 21;

// The name each square tells, by expression index.
const char* ExpressionName(int index);
IndexedPicture DrawExpressionStrip();

}  // namespace voxbench_bitmaps
