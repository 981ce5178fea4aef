/*
 * Turns packed 0xAARRGGBB vertex colours into lit colours. rkSplitColor and rkBuildColor convert
 * between a packed word and four floats in 0..1. rkLightVertices writes the ambient colour into
 * every slot first. For each enabled point light it then unpacks each colour, adds that light's
 * terms, clamps and packs it again, so the lights add up across passes. The diffuse term is N·L
 * and the specular term uses the half vector L − camDir.
 */
#include "render/RKLighting.h"

#include <cmath>

#include "render/RKContext.h"
#include "render/mer/MerPixel.h"

void rkSplitColor(uint32_t c, float rgba[4]) {
    rgba[0] = float((c >> 16) & 255) / 255.0f;
    rgba[1] = float((c >> 8) & 255) / 255.0f;
    rgba[2] = float(c & 255) / 255.0f;
    rgba[3] = float(c >> 24) / 255.0f;
}

uint32_t rkBuildColor(const float rgba[4]) {
    auto part = [](float v) { return uint32_t(mer::TruncInt32(v * 255.0f)) & 255; };
    return part(rgba[3]) << 24 | part(rgba[0]) << 16 | part(rgba[1]) << 8 | part(rgba[2]);
}

namespace {
bool Normalize(float v[3]) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) return false;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return true;
}
}  // namespace

void rkLightVertices(const RKVertex* vertices, int n, uint32_t* colors, size_t stride, const RKMaterial& mat,
                     const RKContext& ctx, const float* camDir) {
    const float base[4] = {mat.ambient[0] * ctx.ambient[0], mat.ambient[1] * ctx.ambient[1],
                           mat.ambient[2] * ctx.ambient[2], 1.0f};
    // The alpha byte is forced to 255 whatever alphas the material and context hold.
    const uint32_t ambient = 0xFF000000u | (rkBuildColor(base) & 0x00FFFFFFu);
    auto colorAt = [&](int i) -> uint32_t& {
        // The stride is in bytes, so the colour may sit inside a larger interleaved record rather
        // than in a packed array.
        return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(colors) + size_t(i) * stride);
    };
    for (int i = 0; i < n; ++i) colorAt(i) = ambient;
    for (int slot = 0; slot < 8; ++slot) {
        if (!ctx.lightEnabled[slot]) continue;
        const RKLight& light = ctx.lights[slot];
        if (light.type != RK_LIGHT_POINT) continue;
        for (int i = 0; i < n; ++i) {
            const RKVertex& v = vertices[i];
            float L[3] = {light.position[0] - v.x, light.position[1] - v.y, light.position[2] - v.z};
            // If a vertex lies exactly on the light, L stays zero, so d is 0 and there is no
            // diffuse term.
            Normalize(L);
            const float d = L[0] * v.nx + L[1] * v.ny + L[2] * v.nz;
            float rgba[4];
            // Reading the colour back is what makes each enabled light add to the ambient and to
            // the lights before it.
            rkSplitColor(colorAt(i), rgba);
            if (d > 0)
                for (int k = 0; k < 3; ++k) rgba[k] += light.color[k] * mat.diffuse[k] * d;
            if (camDir) {
                // H = L − camDir, so camDir points from the camera into the scene; viewing a face
                // head-on with the light behind the camera gives H along the normal.
                float H[3] = {L[0] - camDir[0], L[1] - camDir[1], L[2] - camDir[2]};
                Normalize(H);
                const float s = H[0] * v.nx + H[1] * v.ny + H[2] * v.nz;
                if (s > 0) {
                    const float sp = std::pow(s, mat.power);
                    for (int k = 0; k < 3; ++k) rgba[k] += light.color[k] * mat.specular[k] * sp;
                }
            }
            // Every channel, alpha included, is capped at 1 before packing, so rkBuildColor never
            // wraps a value.
            for (float& x : rgba)
                if (x > 1.0f) x = 1.0f;
            colorAt(i) = rkBuildColor(rgba);
        }
    }
}
