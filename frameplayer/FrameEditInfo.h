#pragma once
// Where the head sits in its frame: moved by (translateX, translateY) pixels from the
// frame's centre, turned by `rotate` degrees (clockwise on screen) and scaled by `scale`.
namespace frameplayer {

struct FRAMEEDITINFO {
    float translateX = 0;
    float translateY = 0;
    float rotate = 0;
    float scale = 1;
};

}  // namespace frameplayer
