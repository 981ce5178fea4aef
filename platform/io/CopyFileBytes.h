#pragma once
// The bytes of one open file into another, for the copies that write a temporary file and
// rename it into place.
#include <sys/types.h>

namespace platform::io {

// Copies `in` from its start to `out` (from its start): `size` bytes through copy_file_range,
// then plain reads and writes for what the kernel cannot copy between these two files and for
// whatever the source grew by meanwhile. Answers 0, or the errno of the failure.
int CopyFileBytes(int in, int out, off_t size);

}  // namespace platform::io
