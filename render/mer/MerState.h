#pragma once
#include <cstdint>
#include <vector>

#include "render/mer/MerVertex.h"

// State words of the rasteriser (index into MerState::words).
enum MerWord : int {
    MER_PERSPECTIVE = 0, MER_DEPTH_TEST = 1, MER_DEPTH_FUNC = 2, MER_SHADE = 3, MER_TEXTURE = 4,
    MER_FILTER = 5, MER_FILTER2 = 6, MER_TEX_BLEND = 7, MER_STIPPLE = 8, MER_CULL = 9, MER_FILL = 10,
    MER_SMOOTH_NEAREST = 11, MER_BLEND = 12, MER_SRC_BLEND = 13, MER_DST_BLEND = 14, MER_SPECULAR = 15,
    MER_ALPHA_TEST = 16, MER_ALPHA_FUNC = 17, MER_ALPHA_REF = 18, MER_DEPTH_WRITE = 19, MER_COLOR_WRITE = 20,
    MER_ADDRESS_U = 21, MER_ADDRESS_V = 22, MER_WRAP_U = 23, MER_WRAP_V = 24, MER_WORD_COUNT = 25
};

// Values of the state words.
enum : int32_t {
    MER_FLAT = 10, MER_GOURAUD = 11,
    MER_CMP_ALWAYS = 0, MER_CMP_NEVER = 1, MER_CMP_LESS = 2, MER_CMP_LEQUAL = 3, MER_CMP_GREATER = 4,
    MER_CMP_GEQUAL = 5, MER_CMP_EQUAL = 6, MER_CMP_NOTEQUAL = 7,
    MER_FORMAT_ARGB32 = 200, MER_FORMAT_BGR24 = 201, MER_FORMAT_16 = 202,
    MER_CULL_NONE = 504, MER_CULL_CCW = 505, MER_CULL_CW = 506,
    MER_FILL_SOLID = 507, MER_FILL_WIRE = 508, MER_FILL_POINT = 509,
    MER_FILTER_NEAREST = 510, MER_FILTER_BILINEAR = 511, MER_FILTER_BLUR5 = 512, MER_FILTER_BLUR4 = 513,
    MER_TEX_REPLACE = 514, MER_TEX_MODULATE = 515,
    MER_BLEND_ZERO = 600, MER_BLEND_ONE = 601, MER_BLEND_SRC = 602, MER_BLEND_INV_SRC = 603,
    MER_BLEND_SRC_ALPHA = 604, MER_BLEND_INV_SRC_ALPHA = 605, MER_BLEND_DST_ALPHA = 606,
    MER_BLEND_INV_DST_ALPHA = 607, MER_BLEND_DST = 608, MER_BLEND_INV_DST = 609,
    MER_ADDRESS_WRAP = 701
};

// Primitive kinds.
enum MerKind : int32_t {
    MER_TRIANGLE_LIST = 100, MER_LINE_LIST = 101, MER_POINT_LIST = 102, MER_LINE_STRIP = 103, MER_LINE_LOOP = 104
};

// The state block of one rasteriser; it lives inside its render context. Per-span values
// are locals of the drawing routines, so separate state blocks may draw at the same time.
struct MerState {
    int32_t words[MER_WORD_COUNT];

    // Colour buffer (drawing needs format 200); the clip rectangle is the whole buffer.
    uint32_t* color;
    int32_t width, height, pitch, format;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
    int32_t bytesPerPixel, bitsPerPixel;

    // Depth buffer, 4 bytes per pixel.
    uint32_t* depth;
    int32_t depthWidth, depthHeight, depthPitch;

    // Current texture (none: untextured); sides are powers of two.
    const uint8_t* texels;
    int32_t texWidth, texHeight, texPitch, texBytes, texFormat;
    int32_t texLog2Width, texLog2Height;

    // Screen-door patterns: stippleCount patterns of 32 row words.
    int32_t stippleCount;
    std::vector<uint32_t> stipples;
};

// Vertex layout, 16 screen-door patterns, default state words, no texture, no buffers.
void merInit(MerState& s);
void merRelease(MerState& s);
// Stores the buffer description; pitch = width x bytes per pixel, clip := whole buffer.
void merSetColorBuffer(MerState& s, uint32_t* pixels, int width, int height, int format);
// Only 4 bytes per pixel are accepted; other values are ignored.
void merSetDepthBuffer(MerState& s, uint32_t* pixels, int width, int height, int bytesPerPixel);
// Words 0..24; any other word is ignored.
void merSetState(MerState& s, int word, int32_t value);
// None turns texturing off; sides that are not powers of two leave the texture off.
void merSetTexture(MerState& s, const uint8_t* pixels, int width, int height, int format);
void merDrawPrimitive(MerState& s, int kind, const MerVertex* vertices, int count);
// Primitives that name a vertex at or beyond vertexCount are skipped.
void merDrawIndexedPrimitive(MerState& s, int kind, const MerVertex* vertices, int vertexCount,
                             const uint16_t* indices, int count);
// n patterns of rising emptiness: pattern 0 full, pattern n-1 empty.
void merBuildStipples(MerState& s, int n);
// Makes room for n patterns when the count differs, then stores the rows in pattern index.
void merSetStipple(MerState& s, int n, int index, const uint32_t* rows);
