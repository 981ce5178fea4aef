// Points, lines and the primitive dispatch of the rasteriser.
#include <cstdlib>
#include <utility>

#include "render/mer/MerPixel.h"
#include "render/mer/MerState.h"

namespace mer {

// The point is drawn only when its float coordinates lie inside the clip rectangle; a NaN fails
// every comparison and is dropped too. Its depth uses the point rule, without the trunc(z) term.
void DrawPoint(const MerState& s, const MerVertex& v) {
    if (!(v.x >= float(s.clipLeft) && v.x < float(s.clipRight) && v.y >= float(s.clipTop) &&
          v.y < float(s.clipBottom)))
        return;
    const int row = int(v.y), col = int(v.x);
    const size_t at = size_t(row) * size_t(s.width) + size_t(col);
    if (DepthActive(s) && !Compare(s.words[MER_DEPTH_FUNC], PointDepthValue(v.z), s.depth[at])) return;
    if (s.words[MER_ALPHA_TEST] && !Compare(s.words[MER_ALPHA_FUNC], v.color >> 24, uint32_t(s.words[MER_ALPHA_REF])))
        return;
    Output(s, s.color + at, v.color);
}

namespace {

// Unsigned per-step increment of a depth value: magnitudes divided, sign applied after.
inline uint32_t DepthStep(uint32_t from, uint32_t to, int64_t length) {
    // A length of 0 (both ends in one pixel) gives no step.
    if (length <= 0) return 0;
    // Example: from 10 to 4 over 3 steps gives 2^32 - 2, and adding that modulo 2^32 lowers z by 2
    // each step.
    return to >= from ? uint32_t((to - from) / uint64_t(length)) : uint32_t(0) - uint32_t((from - to) / uint64_t(length));
}
inline int32_t SignedStep(int32_t from, int32_t to, int64_t length) {
    if (length <= 0) return 0;
    // Colour channels are 8.8 fixed point, so the quotient keeps fractional steps.
    return int32_t((int64_t(to) - int64_t(from)) / length);
}

}  // namespace

void DrawSegment(const MerState& s, const MerVertex& first, const MerVertex& second, uint32_t flatColor,
                 uint32_t alpha) {
    // If either end is outside the guard band or has a non-finite z, the whole segment is dropped.
    if (!Drawable(first) || !Drawable(second)) return;
    const MerVertex* p0 = &first;
    const MerVertex* p1 = &second;
    // Endpoints are ordered top to bottom, then left to right, so a pair draws the same pixels
    // whichever vertex comes first.
    if (p1->y < p0->y || (p1->y == p0->y && p1->x < p0->x)) std::swap(p0, p1);
    const float left = float(s.clipLeft), right = float(s.clipRight);
    // Rejects the segment only when both ends lie on one side of the clip; everything else is
    // clipped pixel by pixel in plot.
    if ((p0->x < left && p1->x < left) || (p0->x >= right && p1->x >= right)) return;
    // The alpha test of a segment uses one alpha for all its pixels.
    if (s.words[MER_ALPHA_TEST] && !Compare(s.words[MER_ALPHA_FUNC], alpha, uint32_t(s.words[MER_ALPHA_REF]))) return;

    const int x0 = int(p0->x), y0 = int(p0->y), x1 = int(p1->x), y1 = int(p1->y);
    const int dx = x1 - x0, dy = y1 - y0;
    const bool yMajor = std::abs(dy) > std::abs(dx);
    // The number of steps along the major axis: (0,0) to (5,2) is x-major with length 5.
    const int64_t length = yMajor ? std::abs(dy) : std::abs(dx);
    // x is held in 16.16 fixed point and starts just under half a pixel past x0.
    int32_t x16 = int32_t(uint32_t(x0) << 16) + 0x7FFF;
    // Change of x per row: for (0,0) to (5,2) it is 5 * 65536 / 2 = 163840, which is 2.5 pixels.
    const int32_t step16 = dy ? int32_t((int64_t(dx) * 65536) / std::abs(dy)) : 0;

    const bool depthOn = DepthActive(s);
    const bool depthWrite = depthOn && s.words[MER_DEPTH_WRITE];
    uint32_t z = DepthValue(p0->z);
    const uint32_t dz = DepthStep(z, DepthValue(p1->z), length);
    const bool gouraud = s.words[MER_SHADE] == MER_GOURAUD;
    int32_t c[4], dc[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = int32_t((p0->color >> (8 * k)) & 255) << 8;
        dc[k] = SignedStep(c[k], int32_t((p1->color >> (8 * k)) & 255) << 8, length);
    }

    auto plot = [&](int x, int y) {
        if (x < s.clipLeft || x >= s.clipRight || y < s.clipTop || y >= s.clipBottom) return;
        const size_t at = size_t(y) * size_t(s.width) + size_t(x);
        if (depthOn && !Compare(s.words[MER_DEPTH_FUNC], z, s.depth[at])) return;
        uint32_t color = flatColor;
        if (gouraud)
            color = (uint32_t(c[0] >> 8) & 255) | (uint32_t(c[1] >> 8) & 255) << 8 | (uint32_t(c[2] >> 8) & 255) << 16 |
                    (uint32_t(c[3] >> 8) & 255) << 24;
        Output(s, s.color + at, color);
        // Depth is written only for fragments that passed the depth test, after the colour.
        if (depthWrite) s.depth[at] = z;
    };
    auto advance = [&] {
        z += dz;
        for (int k = 0; k < 4; ++k) c[k] += dc[k];
    };

    const int ydir = y1 > y0 ? 1 : -1;
    int x = x0, y = y0;
    // y-major: one pixel per row, with x taken from the integer part of the accumulator.
    if (yMajor) {
        for (;;) {
            plot(x, y);
            advance();
            if (y == y1) break;
            y += ydir;
            x16 = int32_t(uint32_t(x16) + uint32_t(step16));
            x = x16 >> 16;
        }
    } else {
        const int xdir = x1 >= x0 ? 1 : -1;
        for (;;) {
            plot(x, y);
            advance();
            // x-major: y moves on when x meets the accumulator's integer part. (0,0) to (5,2)
            // plots (0,0), (1,1), (2,1), (3,2), (4,2), (5,2).
            if (dy != 0 && x == (x16 >> 16)) {
                x16 = int32_t(uint32_t(x16) + uint32_t(step16));
                y += ydir;
                // Stepping past the last row ends the segment, even before x reaches x1.
                if (y == y1 + ydir) break;
            }
            if (x == x1) break;
            x += xdir;
        }
    }
}

}  // namespace mer

namespace {

using mer::DrawPoint;
using mer::DrawSegment;
using mer::DrawTriangle;

// Vertex i of a primitive: through the index list when there is one; false when the
// index names no vertex.
struct Source {
    const MerVertex* vertices;
    int vertexCount;
    const uint16_t* indices;
    bool at(int i, const MerVertex*& out) const {
        const int v = indices ? int(indices[i]) : i;
        // Indices are unsigned 16-bit, and unindexed i stays below the count, so only the upper
        // bound needs checking.
        if (v >= vertexCount) return false;
        out = vertices + v;
        return true;
    }
};

void DrawLineSegment(const MerState& s, const MerVertex& a, const MerVertex& b, uint32_t flatColor) {
    // Point fill draws just the two ends, solid and wire fill draw the segment, and any other fill
    // draws nothing.
    if (s.words[MER_FILL] == MER_FILL_POINT) {
        DrawPoint(s, a);
        DrawPoint(s, b);
    } else if (s.words[MER_FILL] == MER_FILL_SOLID || s.words[MER_FILL] == MER_FILL_WIRE) {
        // The first vertex's alpha decides the alpha test for the whole segment.
        DrawSegment(s, a, b, flatColor, a.color >> 24);
    }
}

void DrawLines(const MerState& s, int kind, const Source& src, int count) {
    const MerVertex *a, *b, *first;
    if (kind == MER_LINE_LIST) {
        for (int i = 0; i + 1 < count; i += 2)
            if (src.at(i, a) && src.at(i + 1, b)) DrawLineSegment(s, *a, *b, a->color);
        return;
    }
    if (count < 1 || !src.at(0, first)) return;
    // A strip of 3 vertices has 2 segments and a loop has 3; the modulo wraps only the loop's last
    // segment back to vertex 0.
    const int segments = kind == MER_LINE_LOOP ? count : count - 1;
    for (int i = 0; i < segments; ++i)
        if (src.at(i, a) && src.at((i + 1) % count, b)) DrawLineSegment(s, *a, *b, first->color);
}

void Draw(MerState& s, int kind, const Source& src, int count) {
    // Nothing is drawn without an ARGB32 colour buffer of positive size, vertices and a positive
    // count.
    if (!s.color || s.format != MER_FORMAT_ARGB32 || s.width <= 0 || s.height <= 0 || count <= 0 || !src.vertices)
        return;
    const MerVertex *a, *b, *c;
    switch (kind) {
        case MER_TRIANGLE_LIST:
            // A trailing incomplete triangle is skipped, as is any triangle with an index that
            // names no vertex.
            for (int i = 0; i + 2 < count; i += 3)
                if (src.at(i, a) && src.at(i + 1, b) && src.at(i + 2, c)) DrawTriangle(s, *a, *b, *c);
            break;
        case MER_POINT_LIST:
            for (int i = 0; i < count; ++i)
                if (src.at(i, a)) DrawPoint(s, *a);
            break;
        case MER_LINE_LIST:
        case MER_LINE_STRIP:
        case MER_LINE_LOOP:
            DrawLines(s, kind, src, count);
            break;
        // Unknown kinds draw nothing.
        default:
            break;
    }
}

}  // namespace

void merDrawPrimitive(MerState& s, int kind, const MerVertex* vertices, int count) {
    // Without indices, count is both the vertex count and the number of primitive vertices.
    Draw(s, kind, Source{vertices, count, nullptr}, count);
}

void merDrawIndexedPrimitive(MerState& s, int kind, const MerVertex* vertices, int vertexCount,
                             const uint16_t* indices, int count) {
    // A null index list draws nothing.
    if (!indices) return;
    Draw(s, kind, Source{vertices, vertexCount, indices}, count);
}
