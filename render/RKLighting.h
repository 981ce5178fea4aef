#pragma once
// Vertex lighting shared by the per-draw pipeline and rkLightShape.
#include <cstdint>

#include "common/RKVertex.h"
#include "render/RKMaterial.h"

struct RKContext;

// Colour 0xAARRGGBB split into r, g, b, a in 0..1, and rebuilt (products truncated).
void rkSplitColor(uint32_t color, float rgba[4]);
uint32_t rkBuildColor(const float rgba[4]);

// Lights n vertices into colors: ambient first, then each enabled point light adds its
// diffuse term and, when cameraDirection is given, its specular term.
void rkLightVertices(const RKVertex* vertices, int n, uint32_t* colors, size_t colorStride, const RKMaterial& material,
                     const RKContext& context, const float* cameraDirection);
