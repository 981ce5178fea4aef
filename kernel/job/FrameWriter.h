#pragma once
// Writing one captured frame: 24-bit BGR pixels, rows top-down without padding, as a
// bottom-up 24-bit BMP file (rows padded to four bytes). A frame is not flushed to the disk
// on its own: the renderer flushes all its frames together after the last one. In a folder
// that others see a frame replaces its file only once whole; in a staging folder of the
// caller's own it is written straight under its name.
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
// False with the reason, naming the file, in `error`. `staged`: the folder is the caller's
// own staging folder.
bool WriteBmp24(const std::string& path, std::span<const uint8_t> bgrTopDown, int width, int height,
                std::string* error = nullptr, bool staged = false);

}  // namespace kernel
