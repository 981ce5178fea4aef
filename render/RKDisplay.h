#pragma once

// What the renderer's callers know of the screen: colour depth and size. Tests set it to
// try, for example, a 15-bit display.
struct RKDisplayInfo {
    int bitsPerPixel;
    int screenWidth;
    int screenHeight;
};

RKDisplayInfo rkGetDisplayInfo();
void rkSetDisplayInfo(const RKDisplayInfo& info);
