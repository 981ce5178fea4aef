#pragma once
// Fits the keys of a "ps3" speech script to the length of its voice.
#include <cstdint>
#include <vector>

#include "scriptfile/ScriptRecords.h"

namespace scriptfile {

// Key times are taken as unsigned milliseconds. When the keys run past the voice, gaps
// far above their neighbours (more than five times the mean of the six around them)
// are closed first; then all times are scaled so that the last key lands on the voice
// end (or halfway there when the keys end early), and a copy of the last key is
// appended at the voice end when the keys still stop short of it.
void RetimeKeys(std::vector<TPSKEY>& keys, uint64_t voiceMs);

}  // namespace scriptfile
