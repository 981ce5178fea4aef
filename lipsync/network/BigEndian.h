#pragma once
#include <cstdint>

#include "lipsync/util/SFile.h"

namespace lipsync {

// Reads count items of 1, 2 or 4 bytes from a big-endian stream into machine order; any
// other size and a short read are fatal.
size_t SfreadHL(void* buffer, int32_t size, int32_t count, SFile& file);
// Swaps the bytes of every 2-byte item / reverses every 4-byte item (in place allowed);
// a byte count that is not a multiple of the item size is fatal.
void Sswab(const void* source, void* destination, int32_t bytes);
void Sswab4(const void* source, void* destination, int32_t bytes);

}  // namespace lipsync
