#pragma once
// The size a JPEG states in its frame header, found by walking the marker segments from the
// start of the bytes: no pixel is decoded and no picture library is loaded, so the readers of
// small headers (models, whose textures are JPEGs) can check a size before anything decodes.
#include <cstdint>
#include <span>

namespace platform::image {

// Markers are found as the decoder finds them: stray bytes and fill bytes before a marker are
// skipped. False when no frame header comes before the scan: not a JPEG, or cut short.
bool ReadJpegSize(std::span<const uint8_t> bytes, int& width, int& height);

}  // namespace platform::image
