#pragma once
// Pixel helpers of the face scene's frame: where a scene position lands on the screen, and a
// drawn pixel laid over the one beneath it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

// A copy of the frame's pixels x0..x1 by y0..y1 as drawn so far, read back at any position
// (clamped to the patch) while the frame itself is drawn over.
class DrawnPatch {
public:
    DrawnPatch(const RKContext& c, int x0, int y0, int x1, int y1)
        : x0_(x0), y0_(y0), x1_(x1), y1_(y1), width_(x1 - x0 + 1), pixels_(size_t(width_) * size_t(y1 - y0 + 1)) {
        for (int py = y0; py <= y1; ++py)
            std::memcpy(&pixels_[size_t(py - y0) * size_t(width_)],
                        &c.colorBuffer[size_t(py) * size_t(c.width) + size_t(x0)], sizeof(uint32_t) * size_t(width_));
    }
    // The pixel that holds the point (qx, qy), or the patch's nearest.
    uint32_t At(float qx, float qy) const {
        const int px = std::clamp(int(std::floor(qx)), x0_, x1_), py = std::clamp(int(std::floor(qy)), y0_, y1_);
        return pixels_[size_t(py - y0_) * size_t(width_) + size_t(px - x0_)];
    }

private:
    int x0_, y0_, x1_, y1_, width_;
    std::vector<uint32_t> pixels_;
};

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
