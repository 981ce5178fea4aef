#pragma once
// Keys between scripts and the key table, field by field by name. The mouth-present,
// tension and close-mouth flags are bytes in scripts and words in the table: loading
// widens them; saving narrows them as the caller says.
#include "common/VisualKey.h"
#include "scriptfile/ScriptRecords.h"

VisualKey ScriptKeyToVisualKey(const TPSKEY& key);

enum class FlagNarrowing {
    LowByte,    // the flag's low byte, as the editor has always saved it
    KeepTruth,  // a value outside 0 to 255 becomes 1, so a set flag stays set
};
TPSKEY VisualKeyToScriptKey(const VisualKey& key, FlagNarrowing narrowing);
