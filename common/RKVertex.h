#pragma once
#include <cstddef>
#include <cstdint>

// The mesh vertex shared by the renderer, the shape library, the scene and the model file.
struct RKVertex {
    float x, y, z;     // position (after projection: screen x, screen y, depth)
    float nx, ny, nz;  // normal (after projection nx holds 1/w)
    uint32_t color;    // 0xAARRGGBB
    float u, v;        // texture coordinates used by the renderer
    float u2, v2;      // second pair, carried but not used for drawing
};
static_assert(sizeof(RKVertex) == 44, "RKVertex is stored in model files as 44 bytes");
static_assert(offsetof(RKVertex, color) == 24 && offsetof(RKVertex, u2) == 36);
