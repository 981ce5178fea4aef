#pragma once
#include <cstdint>
#include <string>

namespace platform::io {

// Opens an existing regular file for reading, never waiting: a pipe (FIFO), device, socket
// or folder is refused before it is opened, and the open itself does not block (a pipe put
// in the file's place meanwhile is found and refused too). The descriptor reads blocking.
// -1 with the reason, without the path ("a pipe (FIFO), not a regular file"), in `why`;
// else the descriptor and, when asked for, the file's size. Every reader of input files
// opens them here.
int OpenInputFile(const std::string& path, std::string& why, uint64_t* size = nullptr);

}  // namespace platform::io
