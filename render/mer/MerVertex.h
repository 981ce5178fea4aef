#pragma once
#include <cstdint>

// Screen-space vertex of the rasteriser: pixels (y grows downward), depth 0 near .. 1 far,
// colour 0xAARRGGBB, texture coordinates 0..1 across the texture.
struct MerVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(MerVertex) == 24);
