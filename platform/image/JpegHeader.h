#pragma once
// The size a JPEG states in its frame header, and the scans that follow it, found by walking
// the marker segments from the start of the bytes: no pixel is decoded and no picture library
// is loaded, so the readers of small headers (models, whose textures are JPEGs) can check a
// size before anything decodes, and every decoder can bound its work before it starts.
#include <cstdint>
#include <span>
#include <string>

namespace platform::image {

// Markers are found as the decoder finds them: stray bytes and fill bytes before a marker are
// skipped. False when no frame header comes before the scan: not a JPEG, or cut short.
bool ReadJpegSize(std::span<const uint8_t> bytes, int& width, int& height);

// The scans of a JPEG: how many start before its end (or before the bytes end), and how many
// 8 x 8 blocks they read together (each scan the blocks of the components it carries, with
// the padding of whole units). A decoder reads every block of a scan, so a picture of many
// scans costs that many passes over its blocks, whatever its file size.
struct JpegScans {
    int width = 0, height = 0;
    int scans = 0;
    uint64_t blocks = 0;
    // The bytes of coefficients the decoder holds for the whole picture at once: every block of
    // every component when the first scan does not finish them (a progressive picture, or
    // one whose first scan carries fewer than all components), else 0.
    uint64_t coefficientBytes = 0;
};
// False when no frame header comes before the first scan, or a scan names no component of it.
bool ReadJpegScans(std::span<const uint8_t> bytes, JpegScans& out);

// Most scans a JPEG may have: encoders write one (baseline) to a dozen or so (progressive
// pictures), one per component at most for pictures in separate scans; hundreds of scans
// only make the decoder read every block that often.
inline constexpr int kMaxJpegScans = 100;
// Most blocks all scans may read together: 32 passes over the blocks of an 8192 x 8192 grey
// picture (an 8-bit colour picture of 2^26 pixels read by a common progressive script takes
// about 14 million).
inline constexpr uint64_t kMaxJpegScanBlocks = uint64_t(32) << 20;

// The decoder keeps 64 coefficients of 2 bytes for each block it holds.
inline constexpr uint64_t kJpegBlockCoefficientBytes = 128;
// Most bytes of coefficients held at once: those of an 8192 x 8192 grey picture. However
// small the picture is decoded, the decoder holds all of them for a progressive picture.
inline constexpr uint64_t kMaxJpegCoefficientBytes = uint64_t(128) << 20;

// Whether decoding the JPEG stays within those bounds; false with the reason. Bytes whose
// frame header cannot be found pass: the decoder says what is wrong with them.
bool CheckJpegWork(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace platform::image
