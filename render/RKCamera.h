#pragma once
#include <cstdint>

// Camera of a frame: eye, view direction and up vectors, near and far planes, field of view
// in radians, aspect (scales the vertical angle), and the viewport size that the shape
// projection operations use.
struct RKCamera {
    float eye[3];
    float direction[3];
    float up[3];
    float nearPlane;
    float farPlane;
    float fov;
    float aspect;
    int32_t reserved[2];
    int32_t viewportWidth;
    int32_t viewportHeight;
};
