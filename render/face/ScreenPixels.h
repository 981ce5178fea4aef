#pragma once
// Pixel helpers of the face scene's frame: where a scene position lands on the screen, and a
// drawn pixel laid over the one beneath it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/RKContext.h"
#include "render/RKMath.h"

namespace face {

// The pixel `under` with `a` of the drawn one over it.
inline uint32_t Blend(uint32_t under, uint32_t drawn, float a) {
    uint32_t out = under & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const float p = float((under >> s) & 255), d = float((drawn >> s) & 255);
        out |= uint32_t(std::lround(p + a * (d - p))) << s;
    }
    return out;
}

// The pixels first..last of a row or column `size` long that the span lo..hi reaches, with
// a pixel more either side; false when it reaches none, or when an end is no finite number
// (a vertex off in the wild lies outside).
inline bool PixelSpan(float lo, float hi, int size, int& first, int& last) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    const float a = std::max(std::floor(lo) - 1, 0.0f), b = std::min(std::ceil(hi) + 1, float(size - 1));
    if (!(a <= b)) return false;
    first = int(a), last = int(b);
    return true;
}

// Scene positions to the screen, as the rasteriser places vertices: onto the view rectangle.
class ScreenMap {
public:
    explicit ScreenMap(const RKContext& c)
        : left_(float(c.viewX)), bottom_(float(c.viewY + c.viewHeight)), hw_(float(c.viewWidth) / 2),
          hh_(float(c.viewHeight) / 2) {
        float wv[16];
        rkMatrixMultiply(wv, c.world, c.view);
        rkMatrixMultiply(m_, wv, c.projection);
    }
    void At(float x, float y, float z, float* sx, float* sy) const {
        const float p[3] = {x, y, z};
        float q[3];
        rkTransformPoint(q, p, m_);
        *sx = q[0] * hw_ + hw_ + left_;
        *sy = bottom_ - (q[1] * hh_ + hh_);
    }

private:
    float m_[16];
    float left_, bottom_, hw_, hh_;
};

}  // namespace face
