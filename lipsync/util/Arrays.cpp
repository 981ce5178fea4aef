/*
 * Fatal reports for the array and stack helpers. Each one ends in Sfatal or SfatalSys, which
 * throw, so none of these functions returns to its caller.
 */
#include "lipsync/util/Arrays.h"

#include <cerrno>

#include "lipsync/util/Fatal.h"
#include "lipsync/util/Stack.h"

namespace lipsync {

void Sarray1dFailed(int64_t count, int64_t size) {
    // ENOMEM makes SfatalSys append the out-of-memory text. The sizes are narrowed to int to match
    // the %d format.
    errno = ENOMEM;
    SfatalSys("Sarray1d(%d, %d)", static_cast<int>(count), static_cast<int>(size));
}

void Sarray2dFailed(uint64_t rows, uint64_t columns, uint64_t size) {
    errno = ENOMEM;
    SfatalSys("Sarray2d(%d, %d, %d)", static_cast<int>(rows), static_cast<int>(columns), static_cast<int>(size));
}

void SstackEmpty(bool pointerStack) {
    // Sfatal throws, so the second report is reached only for the integer stack.
    if (pointerStack) Sfatal("Sppop: Stack empty\n");
    Sfatal("Sipop: Stack empty\n");
}

}  // namespace lipsync
