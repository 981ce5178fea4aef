// Feeds arbitrary bytes to the script header reader; an accepted header has a known kind,
// and its length is unknown or not negative.
#include <cstddef>
#include <cstdint>

#include "album/data/ScriptHeaderReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const album::MemorySource source({data, size});
    album::ScriptInfo info;
    std::string error;
    if (!album::ReadScriptInfo(source, info, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (info.kind < 0 || info.kind > 3 || info.lengthMs < -1 || info.textLength < 0) __builtin_trap();
    if (info.codec != -1 && info.codec != 1 && info.codec != 2) __builtin_trap();
    if (info.kind == 0 && (info.codec != -1 || info.lengthMs != -1)) __builtin_trap();
    return 0;
}
