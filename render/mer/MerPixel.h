#pragma once
// Per-pixel helpers shared by the point, line and triangle routines.
#include <cmath>
#include <cstdint>

#include "render/mer/MerState.h"

namespace mer {

// Comparison of the incoming value a with b (stored depth or alpha reference).
inline bool Compare(int32_t func, uint32_t a, uint32_t b) {
    switch (func) {
        case MER_CMP_ALWAYS: return true;
        case MER_CMP_LESS: return a < b;
        case MER_CMP_LEQUAL: return a <= b;
        case MER_CMP_GREATER: return a > b;
        case MER_CMP_GEQUAL: return a >= b;
        case MER_CMP_EQUAL: return a == b;
        case MER_CMP_NOTEQUAL: return a != b;
        default: return false;
    }
}

// Float to integer truncation that saturates instead of overflowing (NaN gives 0).
inline int64_t TruncInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return int64_t(v);
}
inline int32_t TruncInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// Depth of triangles and lines: trunc(z 2^32) - trunc(z) modulo 2^32 (1.0 -> 0xFFFFFFFF).
inline uint32_t DepthValue(float z) {
    return uint32_t(uint64_t(TruncInt64(double(z) * 4294967296.0)) - uint64_t(TruncInt64(z)));
}
// Depth of points: trunc(z 2^32) modulo 2^32.
inline uint32_t PointDepthValue(float z) { return uint32_t(uint64_t(TruncInt64(double(z) * 4294967296.0))); }

inline uint32_t BlendFactor(int32_t f, uint32_t s, uint32_t d, int shift) {
    switch (f) {
        case MER_BLEND_ZERO: return 0;
        case MER_BLEND_ONE: return 255;
        case MER_BLEND_SRC: return (s >> shift) & 255;
        case MER_BLEND_INV_SRC: return 255 - ((s >> shift) & 255);
        case MER_BLEND_SRC_ALPHA: return s >> 24;
        case MER_BLEND_INV_SRC_ALPHA: return 255 - (s >> 24);
        case MER_BLEND_DST_ALPHA: return d >> 24;
        case MER_BLEND_INV_DST_ALPHA: return 255 - (d >> 24);
        case MER_BLEND_DST: return (d >> shift) & 255;
        case MER_BLEND_INV_DST: return 255 - ((d >> shift) & 255);
        default: return 0;
    }
}

// Writes a fragment that passed its tests: blended B, G, R (limited to 255) or the source,
// and always the source alpha.
inline void Output(const MerState& s, uint32_t* dst, uint32_t src) {
    if (!s.words[MER_COLOR_WRITE]) return;
    if (!s.words[MER_BLEND]) {
        *dst = src;
        return;
    }
    const uint32_t d = *dst;
    uint32_t out = src & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t fs = BlendFactor(s.words[MER_SRC_BLEND], src, d, shift);
        const uint32_t fd = BlendFactor(s.words[MER_DST_BLEND], src, d, shift);
        uint32_t v = (fs * ((src >> shift) & 255) + fd * ((d >> shift) & 255)) >> 8;
        if (v > 255) v = 255;
        out |= v << shift;
    }
    *dst = out;
}

// Depth testing needs a depth buffer that covers the colour buffer.
inline bool DepthActive(const MerState& s) {
    return s.words[MER_DEPTH_TEST] && s.depth && s.depthWidth == s.width && s.depthHeight >= s.height;
}

// Coordinates outside this band, or not finite, drop the primitive.
inline constexpr float kGuardBand = 16384.0f;
inline bool Drawable(const MerVertex& v) {
    return std::fabs(v.x) < kGuardBand && std::fabs(v.y) < kGuardBand && std::isfinite(v.z);
}

void DrawPoint(const MerState& s, const MerVertex& v);
// One line segment; flatColor is used with flat shading, alpha feeds the alpha test.
void DrawSegment(const MerState& s, const MerVertex& a, const MerVertex& b, uint32_t flatColor, uint32_t alpha);
void DrawTriangle(const MerState& s, const MerVertex& p0, const MerVertex& p1, const MerVertex& p2);

}  // namespace mer
