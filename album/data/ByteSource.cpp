/*
 * Serves reads from a span of bytes in memory.
 */
#include "album/data/ByteSource.h"

#include <cstring>

namespace album {

bool MemorySource::ReadAt(uint64_t offset, void* out, size_t n) const {
    // The offset is tested first so that size - offset cannot wrap; a read of zero bytes at the
    // very end succeeds without copying.
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n) std::memcpy(out, bytes_.data() + offset, n);
    return true;
}

}  // namespace album
