#pragma once
// Puts the head into its frame: the head picture, moved, turned and scaled by the edit
// values about the frame's centre, is blended over the frame picture as much as the mask
// is light there (0 none, 255 all). Pixels are 0xAARRGGBB words, rows top-down.
#include <cstdint>
#include <span>
#include <vector>

#include "frameplayer/FrameEditInfo.h"

namespace frameplayer {

struct PixelPlane {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height); }
};

// The grey levels of a picture scaled (nearest pixel) to width x height.
std::vector<uint8_t> MaskLevels(const PixelPlane& mask, int width, int height);

// out = frame with the head blended in. `mask` holds frame.width * frame.height levels
// (empty: the head shows everywhere). The head's centre lands on the frame's centre plus
// the translation. False when the sizes do not fit together.
bool ComposeHead(const PixelPlane& frame, std::span<const uint8_t> mask, const PixelPlane& head,
                 const FRAMEEDITINFO& edit, PixelPlane& out);

}  // namespace frameplayer
