#pragma once
#include <cstdint>

// One light slot. Type 2 is a point light with diffuse and specular terms; types 1 and 3
// are accepted and add nothing. The reserved and trailing fields are carried, never read.
struct RKLight {
    int32_t reserved0;
    int32_t type;
    int32_t reserved1;
    float color[4];     // r, g, b, a
    float position[3];  // x, y, z in the object space of the shape being lit
    int32_t extra[9];
};

inline constexpr int32_t RK_LIGHT_POINT = 2;
