#pragma once
// The key track's 8 x 8 glyphs (palette indices, top row first, 0 transparent): the round
// key mark and the two level arrows.
#include <cstdint>

namespace voxbench::views {

struct KeyTrackGlyphs {
    static constexpr uint8_t kKeyMark[64] = {
        0, 0, 2, 2, 2, 2, 0, 0,  //
        0, 2, 3, 3, 3, 3, 2, 0,  //
        2, 3, 3, 3, 3, 3, 3, 2,  //
        2, 3, 3, 3, 3, 3, 3, 2,  //
        2, 3, 3, 3, 3, 3, 3, 2,  //
        2, 3, 3, 3, 3, 3, 3, 2,  //
        0, 2, 3, 3, 3, 3, 2, 0,  //
        0, 0, 2, 2, 2, 2, 0, 0,  //
    };
    // Points right: drawn left of a bar.
    static constexpr uint8_t kArrowRight[64] = {
        23, 23, 0,  0,  0,  0,  0,  0,   //
        23, 22, 23, 23, 0,  0,  0,  0,   //
        23, 22, 22, 22, 23, 23, 0,  0,   //
        23, 22, 22, 22, 22, 22, 23, 23,  //
        23, 22, 22, 22, 22, 22, 23, 23,  //
        23, 22, 22, 22, 23, 23, 0,  0,   //
        23, 22, 23, 23, 0,  0,  0,  0,   //
        23, 23, 0,  0,  0,  0,  0,  0,   //
    };
    // Points left: drawn right of a bar.
    static constexpr uint8_t kArrowLeft[64] = {
        0,  0,  0,  0,  0,  0,  23, 23,  //
        0,  0,  0,  0,  23, 23, 22, 23,  //
        0,  0,  23, 23, 22, 22, 22, 23,  //
        23, 23, 22, 22, 22, 22, 22, 23,  //
        23, 23, 22, 22, 22, 22, 22, 23,  //
        0,  0,  23, 23, 22, 22, 22, 23,  //
        0,  0,  0,  0,  23, 23, 22, 23,  //
        0,  0,  0,  0,  0,  0,  23, 23,  //
    };
};

}  // namespace voxbench::views
