// Triangles: cull test, fill modes, edge walking and spans. All per-pixel arithmetic is
// integer: 16.16 edge positions, 8.8 colours, 24.8 texel coordinates, 32-bit depth.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/mer/MerPixel.h"
#include "render/mer/MerState.h"
#include "render/mer/MerTexel.h"

namespace mer {
namespace {

// Interpolated attributes: depth, colour B, G, R, A (8.8), texture u, v, reciprocal depth.
enum Attr { kZ, kB, kG, kR, kA, kU, kV, kQ, kAttrCount };
using Values = int32_t[kAttrCount];

// Keeps the low 32 bits of a 64-bit value, so results wrap modulo 2^32 in the same way as the
// unsigned additions used for stepping.
inline int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Per-step change from `from` to `to` over `length` steps, and zero when there are no steps. Depth
// is unsigned and is differenced as unsigned: from 0 to 0xFFFFFFFF over 2 steps gives 0x7FFFFFFF,
// whereas reading 0xFFFFFFFF as the signed value -1 would step downward.
inline int32_t Increment(int k, int32_t from, int32_t to, int64_t length) {
    if (length <= 0) return 0;
    if (k == kZ) {
        const uint32_t a = uint32_t(from), b = uint32_t(to);
        return b >= a ? int32_t((b - a) / uint64_t(length)) : Wrap(-int64_t((a - b) / uint64_t(length)));
    }
    return Wrap((int64_t(to) - int64_t(from)) / length);
}

// One triangle edge, walked one scanline at a time: its x in 16.16 fixed point with a per-row
// step, and every attribute with its per-row increment.
struct Edge {
    int32_t x16, dx16;
    Values val, inc;

    Edge(const Values& from, const Values& to, int xs, int ys, int xe, int ye) {
        // Steps are counted in rows, so a horizontal edge (length 0) gets zero increments.
        const int64_t length = std::abs(ye - ys);
        // The 0x7FFF offset, just under half a pixel, makes the later >> 16 round the walked
        // position to the nearest pixel instead of truncating it.
        x16 = Wrap(int64_t(xs) * 65536 + 0x7FFF);
        dx16 = length ? Wrap((int64_t(xe - xs) * 65536) / length) : 0;
        for (int k = 0; k < kAttrCount; ++k) {
            val[k] = from[k];
            inc[k] = Increment(k, from[k], to[k], length);
        }
    }
    void Step() {
        x16 = Wrap(int64_t(x16) + dx16);
        // Unsigned additions wrap instead of overflowing as signed values.
        for (int k = 0; k < kAttrCount; ++k) val[k] = int32_t(uint32_t(val[k]) + uint32_t(inc[k]));
    }
    // The same as n steps.
    void Jump(int64_t n) {
        if (n <= 0) return;
        // n rows at once, with one multiply per value and wrapping modulo 2^32 like Step; it skips
        // the rows above the clip top.
        x16 = int32_t(uint32_t(x16) + uint32_t(dx16) * uint32_t(n));
        for (int k = 0; k < kAttrCount; ++k) val[k] = int32_t(uint32_t(val[k]) + uint32_t(inc[k]) * uint32_t(n));
    }
};

// Per-triangle decisions, made once in DrawTriangle and read by every row.
struct Setup {
    const MerState& s;
    bool depthOn, depthWrite, textured, colors, modulate, perspective, alphaTest;
    const uint32_t* stipple;  // pattern 12 when the screen door is on
    uint32_t flat;            // colour of the first vertex (flat shading)
};

// Attributes are 8.8 values: >> 8 drops the fraction and & 255 keeps the byte, and R goes into
// bits 16–23, which gives 0xAARRGGBB.
inline uint32_t PackColor(const int32_t* c) {
    return (uint32_t(c[kB] >> 8) & 255) | (uint32_t(c[kG] >> 8) & 255) << 8 | (uint32_t(c[kR] >> 8) & 255) << 16 |
           (uint32_t(c[kA] >> 8) & 255) << 24;
}

// One bilinear texel from 24-bit texels: texel column a and a1 (its right neighbour, or itself
// at the edge) of rows r0 and r1, weights 256 - c, c across and 256 - d, d down; alpha 255.
inline uint32_t BilinearScalar(const uint8_t* r0, const uint8_t* r1, uint32_t a, uint32_t a1, uint32_t c,
                               uint32_t d) {
    // Selects lanes 0 and 2 of four 16-bit lanes, so the even channels (B, R) and the odd channels
    // (G, A) can each be widened into 32-bit halves.
    constexpr uint64_t kLow = 0x0000FFFF0000FFFFull;
    // Channels in 16-bit lanes: B, G, R, A(255).
    auto lanes = [](const uint8_t* p) {
        return uint64_t(p[0]) | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 32 | uint64_t(255) << 48;
    };
    // Weighting across in 16-bit lanes cannot overflow: the weights sum to 256, so a lane holds at
    // most 255 × 256 = 65280.
    const uint64_t top = lanes(r0 + 3 * a) * (256 - c) + lanes(r0 + 3 * a1) * c;
    const uint64_t bottom = lanes(r1 + 3 * a) * (256 - c) + lanes(r1 + 3 * a1) * c;
    // Weighting down in 32-bit halves: at most 65280 × 256 < 2^32, and the total over 65536 sits
    // at bits 16 and 48 of each product.
    const uint64_t even = (top & kLow) * (256 - d) + (bottom & kLow) * d;
    const uint64_t odd = ((top >> 16) & kLow) * (256 - d) + ((bottom >> 16) & kLow) * d;
    // B and R come from `even`, G and alpha from `odd`, each as the byte at bits 16 or 48.
    return uint32_t((even >> 16) & 255) | uint32_t((odd >> 16) & 255) << 8 | uint32_t((even >> 48) & 255) << 16 |
           uint32_t((odd >> 48) & 255) << 24;
}

#if defined(__SSE2__)
// Four bytes from p: the texel's B, G, R and one byte past it.
inline __m128i Load4(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    // The fourth byte belongs to the next texel or row; it is dropped by the final mask.
    return _mm_cvtsi32_si128(int(w));
}

// The same texel with SSE2, exactly: the two texels of a row side by side in 16-bit lanes
// (B0 B1 G0 G1 R0 R1 x x) weighted across by one multiply-add into 32-bit row sums of at
// most 255 * 256; down, the row sums times 256 - d and d are below 2^24, so single-precision
// products and their sum are exact integers.
inline uint32_t BilinearSse2(const uint8_t* r0, const uint8_t* r1, uint32_t a, uint32_t a1, __m128i across,
                             __m128 up, __m128 down) {
    const __m128i zero = _mm_setzero_si128();
    // Interleaves the texels at a and a1 so that each pair of 16-bit lanes holds one channel of
    // both.
    const __m128i top = _mm_unpacklo_epi16(_mm_unpacklo_epi8(Load4(r0 + 3 * a), zero),
                                           _mm_unpacklo_epi8(Load4(r0 + 3 * a1), zero));
    const __m128i bottom = _mm_unpacklo_epi16(_mm_unpacklo_epi8(Load4(r1 + 3 * a), zero),
                                              _mm_unpacklo_epi8(Load4(r1 + 3 * a1), zero));
    // madd with the lane weights (256 - c, c) gives each channel's sum across; the down weighting
    // and addition then run in float.
    const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_madd_epi16(top, across)), up),
                                  _mm_mul_ps(_mm_cvtepi32_ps(_mm_madd_epi16(bottom, across)), down));
    // Truncation followed by >> 16 divides by 65536, as in the scalar path.
    const __m128i channels = _mm_srli_epi32(_mm_cvttps_epi32(sum), 16);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(channels, zero), zero);
    // The packs saturate, and alpha is forced to 255, matching the scalar result.
    return (uint32_t(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu) | 0xFF000000u;
}
#endif

// Textured, affine, replace, bilinear, 24-bit texels, no tests, no blending: the face.
void BilinearSpan(const MerState& s, uint32_t* dst, int count, int dir, uint32_t u, uint32_t v, int32_t du,
                  int32_t dv) {
    // Writes count pixels of one row, moving by dir, and steps the 24.8 texture coordinates by du
    // and dv per pixel.
    const uint8_t* tex = s.texels;
    const uint32_t pitch = uint32_t(s.texPitch);
    const uint32_t maskX = uint32_t(s.texWidth - 1), maskY = uint32_t(s.texHeight - 1);
#if defined(__SSE2__)
    // four-byte loads stay inside the texels up to the last texel of the last row
    const uint8_t* const lastTexel = tex + size_t(maskY) * pitch + 3 * size_t(maskX);
#endif
    for (int i = 0; i < count; ++i, dst += dir, u += uint32_t(du), v += uint32_t(dv)) {
        // Adding 128 (half a texel in 24.8) centres the sample, so index and fraction come from
        // one shift: U = 0x380 gives a = 3 and c = 128.
        const uint32_t U = u + 128, V = v + 128;
        // The masks wrap the coordinates into the power-of-two texture.
        const uint32_t a = (U >> 8) & maskX, b = (V >> 8) & maskY, c = U & 255, d = V & 255;
        // The right and lower neighbours clamp at the edge instead of wrapping.
        const uint32_t a1 = a < maskX ? a + 1 : maskX, b1 = b < maskY ? b + 1 : maskY;
        const uint8_t* r0 = tex + b * pitch;
        const uint8_t* r1 = tex + b1 * pitch;
#if defined(__SSE2__)
        // Load4 reads one byte past a texel, so the SSE2 path runs only when the highest of its
        // four loads starts before the final texel; otherwise the scalar path, which reads three
        // bytes, is used.
        if (r1 + 3 * a1 < lastTexel) {
            // Each 32-bit lane holds the 16-bit weight 256 - c low and c high, matching the (texel
            // a, texel a1) lane order that madd pairs them with.
            const __m128i across = _mm_set1_epi32(int32_t(c << 16 | (256 - c)));
            *dst = BilinearSse2(r0, r1, a, a1, across, _mm_set1_ps(float(256 - d)), _mm_set1_ps(float(d)));
            continue;
        }
#endif
        *dst = BilinearScalar(r0, r1, a, a1, c, d);
    }
}

// Fills scanline y between the long edge L and the short edge S, interpolating each attribute from
// L's values to S's. Either edge may be on the left, so pixels run in direction dir, and both ends
// are clipped to the clip columns.
void DrawRow(const Setup& t, const Edge& L, const Edge& S, int y) {
    const MerState& s = t.s;
    const int xl = L.x16 >> 16, xs = S.x16 >> 16;
    const int64_t span = std::abs(int64_t(xs) - xl);
    Values cur, inc;
    for (int k = 0; k < kAttrCount; ++k) {
        cur[k] = L.val[k];
        // Increments are per pixel over |xs - xl| pixels; a one-pixel span gets zero.
        inc[k] = Increment(k, L.val[k], S.val[k], span);
    }
    int x = xl;
    int64_t skip = 0;
    // A start outside the clip moves to the nearest clip column, and the attributes are advanced
    // by the pixels skipped (xl = -5 with clipLeft = 0 skips 5); a span lying wholly on the far
    // side is dropped.
    if (x < s.clipLeft) {
        if (xs < s.clipLeft) return;
        skip = s.clipLeft - x;
        x = s.clipLeft;
    } else if (x >= s.clipRight) {
        if (xs >= s.clipRight) return;
        skip = x - (s.clipRight - 1);
        x = s.clipRight - 1;
    }
    if (skip)
        for (int k = 0; k < kAttrCount; ++k) cur[k] = int32_t(uint32_t(cur[k]) + uint32_t(inc[k]) * uint32_t(skip));
    // The far end is clamped into the clip columns, so count is at least 1.
    const int xe = std::clamp(xs, s.clipLeft, s.clipRight - 1);
    const int dir = xe >= x ? 1 : -1;
    const int count = std::abs(xe - x) + 1;
    const int rightMost = std::max(x, xe);
    const uint32_t zEnd = uint32_t(S.val[kZ]);
    // Rows are indexed by width, because the buffer is packed.
    uint32_t* row = s.color + size_t(y) * size_t(s.width);
    uint32_t* depthRow = s.depth ? s.depth + size_t(y) * size_t(s.width) : nullptr;

    // Fast path for the case named above BilinearSpan: every per-pixel test, blend and colour
    // option is off, with a bilinear filter on a 24-bit texture; colours are written directly,
    // without Output.
    if (t.textured && !t.perspective && !t.modulate && !t.depthOn && !t.stipple && !t.alphaTest &&
        !s.words[MER_BLEND] && s.words[MER_COLOR_WRITE] && s.words[MER_FILTER] == MER_FILTER_BILINEAR &&
        s.texBytes == 3) {
        BilinearSpan(s, row + x, count, dir, uint32_t(cur[kU]), uint32_t(cur[kV]), inc[kU], inc[kV]);
        return;
    }

    // The pattern row repeats every 32 scanlines, and bit 31 is column 0 of each 32-column block.
    const uint32_t stippleRow = t.stipple ? t.stipple[y & 31] : 0;
    const uint32_t maskX = uint32_t(s.texWidth - 1), maskY = uint32_t(s.texHeight - 1);
    for (int i = 0, px = x; i < count; ++i, px += dir) {
        // The last pixel takes S's depth exactly, not the value built up from the increments.
        const uint32_t z = i == count - 1 ? zEnd : uint32_t(cur[kZ]);
        bool rejected = false;
        if (t.stipple) {
            // A clear pattern bit rejects the pixel before any depth test.
            if (!((stippleRow >> (31 - (px & 31))) & 1)) rejected = true;
            else if (t.depthOn && !Compare(s.words[MER_DEPTH_FUNC], z, depthRow[px])) rejected = true;
        } else if (t.depthOn) {
            if (!Compare(s.words[MER_DEPTH_FUNC], z, depthRow[px])) rejected = true;
            else if (!s.words[MER_DEPTH_WRITE] && px == rightMost) rejected = true;
        }
        if (!rejected) {
            uint32_t color;
            if (t.textured) {
                uint32_t U = uint32_t(cur[kU]), V = uint32_t(cur[kV]);
                // In perspective mode U and V hold u/z and v/z scaled by 65536, and Q holds
                // 65536/z, so dividing by Q >> 8 (= 256/z) gives 24.8 texel coordinates again.
                // When Q is 256 or less, the raw values are used.
                if (t.perspective && cur[kQ] > 256) {
                    U = uint32_t(cur[kU] / (cur[kQ] >> 8));
                    V = uint32_t(cur[kV] / (cur[kQ] >> 8));
                }
                U += 128;
                V += 128;
                // Masking wraps into the texture before FetchTexel, which expects indices inside
                // it.
                const uint32_t texel = FetchTexel(s, (U >> 8) & maskX, (V >> 8) & maskY, U & 255, V & 255);
                if (t.modulate) {
                    // Texture alpha is kept, and B, G and R are scaled by the interpolated or flat
                    // vertex colour over 256: texel 200 with colour 128 gives 100.
                    color = texel & 0xFF000000u;
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t vc = t.colors ? (uint32_t(cur[kB + k]) >> 8) & 255 : (t.flat >> (8 * k)) & 255;
                        color |= ((Channel(texel, k) * vc) >> 8) << (8 * k);
                    }
                } else {
                    color = texel;
                }
            } else {
                color = t.colors ? PackColor(cur) : t.flat;
            }
            // The alpha test compares the final colour's alpha byte with the reference word; a
            // failing pixel writes neither colour nor depth.
            if (t.alphaTest && !Compare(s.words[MER_ALPHA_FUNC], color >> 24, uint32_t(s.words[MER_ALPHA_REF]))) {
                rejected = true;
            } else {
                Output(s, row + px, color);
                if (t.depthOn && s.words[MER_DEPTH_WRITE]) depthRow[px] = z;
            }
        }
        // Attributes advance for rejected pixels too, so later pixels keep their values.
        for (int k = 0; k < kAttrCount; ++k) cur[k] = int32_t(uint32_t(cur[k]) + uint32_t(inc[k]));
    }
}

// One vertex at truncated integer pixel position, with its fixed-point attributes.
struct Corner {
    int x, y;
    Values a;
};

}  // namespace

// Culls, hands the wire and point fill modes to segments and points, and then converts the
// vertices to fixed point and scans the triangle in two halves. The first half runs from the top
// vertex A down to the middle vertex C against edge A-C, the second from C to B against C-B; edge
// A-B is walked across both.
void DrawTriangle(const MerState& s, const MerVertex& p0, const MerVertex& p1, const MerVertex& p2) {
    if (!Drawable(p0) || !Drawable(p1) || !Drawable(p2)) return;
    // Twice the signed area; its sign gives the winding in screen space, where y grows downward.
    const float w = (p0.x - p1.x) * (p1.y - p2.y) - (p0.y - p1.y) * (p1.x - p2.x);
    switch (s.words[MER_CULL]) {
        case MER_CULL_NONE: break;
        // A degenerate triangle (w == 0) is dropped by both culling modes, and an unknown cull
        // value draws nothing.
        case MER_CULL_CCW: if (!(w < 0)) return; break;
        case MER_CULL_CW: if (!(w > 0)) return; break;
        default: return;
    }
    switch (s.words[MER_FILL]) {
        case MER_FILL_SOLID: break;
        case MER_FILL_WIRE:
            // All three segments take the first vertex's colour, each with the alpha of its own
            // start vertex.
            DrawSegment(s, p0, p1, p0.color, p0.color >> 24);
            DrawSegment(s, p1, p2, p0.color, p1.color >> 24);
            DrawSegment(s, p2, p0, p0.color, p2.color >> 24);
            return;
        case MER_FILL_POINT:
            DrawPoint(s, p0);
            DrawPoint(s, p1);
            DrawPoint(s, p2);
            return;
        default: return;
    }

    const bool textured = s.words[MER_TEXTURE] && s.texels;
    const int32_t shade = s.words[MER_SHADE];
    // Flat when asked for, or when untextured with a shade word that is neither value; a textured
    // triangle with an unknown value is interpolated.
    const bool flat = shade == MER_FLAT || (!textured && shade != MER_GOURAUD);
    const bool modulate = textured && s.words[MER_TEX_BLEND] == MER_TEX_MODULATE;
    // Vertex colours are interpolated only when shading is not flat and the triangle is either
    // untextured or modulating.
    Setup t{s,
            DepthActive(s),
            DepthActive(s) && s.words[MER_DEPTH_WRITE] != 0,
            textured,
            !flat && (!textured || modulate),
            modulate,
            textured && s.words[MER_PERSPECTIVE] != 0,
            s.words[MER_ALPHA_TEST] != 0,
            nullptr,
            p0.color};
    if (s.words[MER_STIPPLE]) {
        static const uint32_t kNoPattern[32] = {};
        // Only pattern 12 is used; when the store holds 12 or fewer patterns, the all-clear
        // kNoPattern is used instead, and it rejects every pixel.
        t.stipple = s.stippleCount > 12 ? s.stipples.data() + 12 * 32 : kNoPattern;
    }

    // Long edge: the largest |dy| of (P0,P1), (P1,P2), (P2,P0); A its upper end, B its lower.
    const MerVertex* P[3] = {&p0, &p1, &p2};
    // Finds the edge with the greatest vertical extent, the earlier pair winning ties; it spans
    // every row of the triangle.
    int e = 0;
    float best = std::abs(p0.y - p1.y);
    if (std::abs(p1.y - p2.y) > best) {
        e = 1;
        best = std::abs(p1.y - p2.y);
    }
    if (std::abs(p2.y - p0.y) > best) e = 2;
    const MerVertex* Pi = P[e];
    const MerVertex* Pj = P[(e + 1) % 3];
    // A is the upper end; when both ends have equal y, A is Pj.
    const MerVertex* A = Pi->y < Pj->y ? Pi : Pj;
    const MerVertex* B = A == Pi ? Pj : Pi;
    // C is the third vertex, whose y lies between those of A and B because A-B has the largest
    // extent.
    const MerVertex* C = P[(e + 2) % 3];

    // Texture coordinates, with the cylindrical wrap when it is asked for.
    float us[3] = {A->u, B->u, C->u}, vs[3] = {A->v, B->v, C->v};
    // When any two coordinates lie more than half but less than a whole texture apart, every one
    // below 0.5 moves up by 1, so interpolation crosses the seam the short way: 0.9 and 0.1 become
    // 0.9 and 1.1.
    auto wrap = [](float* c) {
        auto across = [](float a, float b) {
            const float d = std::abs(a - b);
            return d > 0.5f && d < 1.0f;
        };
        if (across(c[0], c[1]) || across(c[1], c[2]) || across(c[2], c[0]))
            for (int i = 0; i < 3; ++i)
                if (c[i] < 0.5f) c[i] += 1.0f;
    };
    if (textured) {
        if (s.words[MER_ADDRESS_U] == MER_ADDRESS_WRAP && s.words[MER_WRAP_U]) wrap(us);
        if (s.words[MER_ADDRESS_V] == MER_ADDRESS_WRAP && s.words[MER_WRAP_V]) wrap(vs);
    }

    const MerVertex* V3[3] = {A, B, C};
    Corner k[3];
    for (int i = 0; i < 3; ++i) {
        const MerVertex& v = *V3[i];
        Corner& c = k[i];
        // Positions are truncated toward zero.
        c.x = int(v.x);
        c.y = int(v.y);
        c.a[kZ] = int32_t(DepthValue(v.z));
        // Colour bytes become 8.8 values: 0x80 becomes 0x8000.
        for (int ch = 0; ch < 4; ++ch) c.a[kB + ch] = int32_t((v.color >> (8 * ch)) & 255) << 8;
        c.a[kU] = c.a[kV] = c.a[kQ] = 0;
        if (textured) {
            const float W1 = float(s.texWidth - 1), H1 = float(s.texHeight - 1);
            if (!t.perspective) {
                // Affine mapping gives 24.8 texel coordinates: u = 1 on a texture 64 wide gives 63
                // × 256.
                c.a[kU] = TruncInt32(W1 * us[i] * 256.0f);
                c.a[kV] = TruncInt32(H1 * vs[i] * 256.0f);
            } else if (v.z == 0.0f) {
                c.a[kU] = TruncInt32(W1 * us[i] * 65536.0f);
                c.a[kV] = TruncInt32(H1 * vs[i] * 65536.0f);
                c.a[kQ] = INT32_MAX;
            } else {
                // u/z, v/z and 1/z, each scaled by 65536, interpolate linearly in screen space;
                // DrawRow divides the first two by the third per pixel.
                c.a[kQ] = TruncInt32(65536.0f / v.z);
                c.a[kU] = TruncInt32((W1 * 65536.0f) * us[i] / v.z + 0.5f);
                c.a[kV] = TruncInt32((H1 * 65536.0f) * vs[i] / v.z + 0.5f);
            }
        }
    }
    const Corner &a = k[0], &b = k[1], &c = k[2];

    // The long edge A-B is walked across both halves and keeps its position between them.
    Edge L(a.a, b.a, a.x, a.y, b.x, b.y);
    int y = a.y;
    {
        Edge S(a.a, c.a, a.x, a.y, c.x, c.y);
        // The upper half stops before C's row and never goes past the buffer's last row.
        const int end = std::min(c.y, s.height);
        // Rows above the clip top are skipped by jumping both edges at once, at most to the end of
        // this half; a negative n changes nothing.
        if (y < s.clipTop) {
            const int64_t n = std::min<int64_t>(s.clipTop, end) - y;
            L.Jump(n);
            S.Jump(n);
            if (n > 0) y += int(n);
        }
        for (; y < end; ++y) {
            // Rows at or below clipBottom are still stepped but not drawn.
            if (y < s.clipBottom) DrawRow(t, L, S, y);
            L.Step();
            S.Step();
        }
    }
    {
        // Second half: the short edge C-B, covering rows up to and including B's row, capped at
        // the last buffer row.
        Edge S(c.a, b.a, c.x, c.y, b.x, b.y);
        const int end = std::min(b.y, s.height - 1);
        if (y < s.clipTop) {
            const int64_t n = std::min<int64_t>(s.clipTop, int64_t(end) + 1) - y;
            L.Jump(n);
            S.Jump(n);
            if (n > 0) y += int(n);
        }
        for (; y <= end; ++y) {
            if (y < s.clipBottom) DrawRow(t, L, S, y);
            L.Step();
            S.Step();
        }
    }
}

}  // namespace mer
