#pragma once
// Expression levels in keys (0 to 255) and in percent, the percent mapping of effect
// values, and the edit request's record.
#include "common/VisualKey.h"
#include "voxbench/EditInfo.h"

namespace voxbench {

// (level x 100 + 128) / 255, truncated toward zero.
int LevelToPercent(int level);
// (percent x 255 + 50) / 100, truncated.
int PercentToLevel(int percent);
// p <= 50: low + (middle - low) x p x 0.02; above: middle + (high - middle) x (p - 50) x 0.02.
float FloatRange(float p, float low, float middle, float high);

// The record offered to the host for the selection: key `first` (the first key at or
// after the selection's start, -1 for none) gives index, level and close-mouth; the three
// flags say whether they are uniform over the selection.
YKEDITINFO MakeEditRequest(const VisualKey* keys, int count, int first, int uniformIndex, int uniformLevel,
                           int uniformCloseMouth);
// What the host answered, made safe: the index within 0 to 20, the level within 0 to 100.
void ClampEditRequest(YKEDITINFO& info);

}  // namespace voxbench
