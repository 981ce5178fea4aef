#pragma once
// Keys between the key table and script files, field by field by name. The mouth-present,
// boundary and close-mouth fields are bytes in scripts and words in the table: loading
// widens them, saving keeps the low byte.
#include "common/VisualKey.h"
#include "scriptfile/ScriptRecords.h"

namespace voxbench {

VisualKey ScriptKeyToVisual(const TPSKEY& k);
TPSKEY VisualKeyToScript(const VisualKey& k);

}  // namespace voxbench
