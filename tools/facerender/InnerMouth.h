#pragma once
// The inside of the mouth for a model whose photo comes without a picture of it: a dark
// interior in the lips' own hue, shaded toward the corners and the throat, the upper teeth
// under the upper lip (left out when the photo shows its own, which the upper lip carries),
// the tip of the tongue toward the lower lip, whose edge meets it with nothing light between
// them. Laid out for the texture coordinates the inner-mouth shapes give the lip contours.
#include <cstdint>
#include <vector>

#include "tools/facerender/PhotoSampler.h"

namespace facerig {

struct InnerMouth {
    int side = 0;              // side x side texels
    std::vector<uint8_t> rgb;  // R, G, B bytes, rows top-down as the inner-mouth shapes map them
};

// `lip`: the colour of the photo's lips; `photoTeeth`: the photo shows teeth between them.
InnerMouth PaintInnerMouth(const Colour& lip, bool photoTeeth, int side = 256);

}  // namespace facerig
