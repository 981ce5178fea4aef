#pragma once
// Reads the kind, codec, length and text length of a script file, checking every count and
// size against the bytes left.
#include <cstddef>
#include <string>

#include "album/data/ByteSource.h"
#include "album/data/ScriptInfo.h"

namespace album {

// False (with a reason) for a short or unknown header. A voice whose rate is 0 or whose
// decoded samples have fewer than 8 bits leaves the length unknown.
bool ReadScriptInfo(const ByteSource& source, ScriptInfo& info, std::string* error = nullptr);

}  // namespace album
