#pragma once
// Full-range ("JPEG") Y'CbCr 4:2:0 from bottom-up 24-bit DIB frames, straight from the
// JFIF equations: every sample is the exact value rounded half up (greys keep their level,
// chroma 128), and each chroma sample is that of the mean of its 2x2 block (of the one or
// two pixels there are at an odd right or bottom edge).
#include <cstddef>
#include <cstdint>

namespace platform::media {

struct Yuv420Planes {
    uint8_t* y = nullptr;
    uint8_t* cb = nullptr;
    uint8_t* cr = nullptr;
    ptrdiff_t yStride = 0, cbStride = 0, crStride = 0;
};

// `dib` holds `height` rows of `width` B,G,R pixels, `stride` bytes apart, the bottom row
// first; the planes get the picture top-down: width x height luma, (width+1)/2 x
// (height+1)/2 of each chroma.
void DibToYuv420Full(const uint8_t* dib, size_t stride, int width, int height, const Yuv420Planes& out);

}  // namespace platform::media
