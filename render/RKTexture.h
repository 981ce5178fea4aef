#pragma once
#include <cstdint>

// A texture: format 16 is the only one, 24 bits per texel stored B, G, R, rows top-down,
// pixels owned by the texture. The caller's pixel pointer (R, G, B bytes) is not owned;
// the background picture is read from there.
struct RKTexture {
    int32_t width, height;
    int32_t bitsPerPixel;
    int32_t format;
    int32_t reserved;
    const uint8_t* callerPixels;
    int32_t levelCount;
    int32_t flags;
    uint8_t* pixels;
};

inline constexpr int32_t RK_TEXTURE_FORMAT_BGR24 = 16;
inline constexpr int32_t RK_TEXTURE_FLAG_LEVELS = 4;
