/*
 * Converts big-endian data to machine order by swapping the bytes within each 2- or 4-byte item.
 * SfreadHL reads with Sfread and then swaps the buffer in place, choosing the swap by item size.
 * One-byte items are left as they are. A byte count that does not fit the item size ends the
 * program through Sfatal.
 */
#include "lipsync/network/BigEndian.h"

#include <cstring>

#include "lipsync/util/Fatal.h"

namespace lipsync {

void Sswab(const void* source, void* destination, int32_t bytes) {
    if (bytes % 2 != 0) Sfatal("Sswab: odd number of bytes: %d\n", bytes);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < bytes; i += 2) {
        // Both bytes are read before either is written, so the source and destination may be the
        // same buffer. For example, 0x12 0x34 becomes 0x34 0x12.
        uint8_t a = s[i], b = s[i + 1];
        d[i] = b;
        d[i + 1] = a;
    }
}

void Sswab4(const void* source, void* destination, int32_t bytes) {
    if (bytes % 4 != 0) Sfatal("Sswab4: called with nbytes: %d\n", bytes);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < bytes; i += 4) {
        // All four bytes are loaded before any is written, for the same in-place reason. Bytes 1 2
        // 3 4 come out as 4 3 2 1.
        uint8_t a = s[i], b = s[i + 1], c = s[i + 2], e = s[i + 3];
        d[i] = e;
        d[i + 1] = c;
        d[i + 2] = b;
        d[i + 3] = a;
    }
}

size_t SfreadHL(void* buffer, int32_t size, int32_t count, SFile& file) {
    if (size != 1 && size != 2 && size != 4)
        Sfatal("SfreadHL(0x%lx, %d, %d, 0x%lx): size argument must be 1, 2 or 4: %d\n",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)), size, count,
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&file)), size);
    size_t n = Sfread(buffer, size, count, file);
    // Every item of size 2 or 4 is converted where it lies in buffer.
    if (size == 2) Sswab(buffer, buffer, size * count);
    if (size == 4) Sswab4(buffer, buffer, size * count);
    return n;
}

}  // namespace lipsync
