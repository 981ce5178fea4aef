#pragma once
// Writing one captured frame: 24-bit BGR pixels, rows top-down without padding, as a
// bottom-up 24-bit BMP file (rows padded to four bytes). A frame replaces its file only
// once whole, but is not flushed to the disk on its own: frames can be made again, and the
// renderer flushes the volume once after the last one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kernel {

// Bytes of the file of one frame: headers and rows padded to four bytes.
uint64_t BmpFileSize(int width, int height);
// Bytes a rendering of `frames` frames named from `path` adds to its volume: each frame
// file, less what an older file of the same name (which it replaces) holds already.
int64_t FrameBytesNeeded(const std::string& path, int64_t frames, int width, int height);
std::vector<uint8_t> BuildBmp24(std::span<const uint8_t> bgrTopDown, int width, int height);
// False with the reason, naming the file, in `error`.
bool WriteBmp24(const std::string& path, std::span<const uint8_t> bgrTopDown, int width, int height,
                std::string* error = nullptr);

}  // namespace kernel
