#include "tools/facerender/InnerMouth.h"

#include <algorithm>
#include <cmath>

#include "render/face/MouthTables.h"

namespace facerig {
namespace {

double Smooth(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

Colour Mix(const Colour& a, const Colour& b, double k) { return a * (1 - k) + b * k; }

// Where the lip contours sit in the picture at the fraction u of its width (0 and 1 the
// corners): the upper lip's edge (outline entries 0-6) or the lower's (6-11, then 0).
double EdgeAt(double u, bool lower) {
    double px = 0, pv = 0;
    for (int k = 0; k <= 6; ++k) {
        const int entry = lower ? (12 - k) % 12 : k;
        const double x = face::kMouthOutlineUV[entry][0] / 256.0, v = face::kMouthOutlineUV[entry][1] / 256.0;
        if (k > 0 && u <= x) return x > px ? pv + (v - pv) * (u - px) / (x - px) : v;
        px = x, pv = v;
    }
    return pv;
}

}  // namespace

InnerMouth PaintInnerMouth(const Colour& lipIn, bool photoTeeth, int side) {
    InnerMouth out;
    out.side = std::max(side, 8);
    out.rgb.resize(size_t(out.side) * size_t(out.side) * 3);
    // no hue to take from a grey or black lip: a usual one
    const Colour lip = lipIn.Luma() > 20 && lipIn.Saturation() > 10 ? lipIn : Colour{170, 92, 92};
    // the interior: the lips' hue deep in shadow, never so dark that it reads as a hole
    Colour inside = Mix(lip * 0.36, Colour{74, 22, 26}, 0.25);
    if (const double l = inside.Luma(); l < 30) inside = inside * (30 / std::max(l, 1.0));
    const Colour tongue = Mix(lip, Colour{200, 96, 104}, 0.3) * 0.9;
    const Colour tooth = Mix(Colour{232, 226, 212}, lip, 0.08);
    // the gaps between teeth, from the middle out
    static const double kGaps[] = {0.0, 0.095, 0.17, 0.235, 0.29};
    for (int y = 0; y < out.side; ++y)
        for (int x = 0; x < out.side; ++x) {
            const double u = (x + 0.5) / out.side, v = (y + 0.5) / out.side;
            const double top = EdgeAt(u, false), bottom = EdgeAt(u, true);
            const double t = std::clamp((v - top) / std::max(bottom - top, 1e-3), 0.0, 1.0);
            const double c = std::clamp(2 * std::min(u, 1 - u), 0.0, 1.0);  // 0 at the corners
            // the throat: darkest toward the corners and the middle of the opening
            Colour p = inside * ((0.62 + 0.38 * Smooth(0.0, 0.7, c)) * (1 - 0.22 * std::exp(-std::pow((t - 0.45) / 0.22, 2))));
            // the tongue's tip, lit in front, falling into shadow at the back and the sides
            const double tu = (u - 0.5) / 0.38, tt = (t - 0.98) / 0.55, r = tu * tu + tt * tt;
            if (r < 1.15) {
                const Colour lit = tongue * (0.6 + 0.4 * Smooth(0.0, 0.7, 1 - r));
                p = Mix(p, lit, Smooth(1.15, 0.85, r));
            }
            // teeth recede into the shadow of the cheeks toward the corners; a tooth's gap is a
            // soft, slightly darker line
            double gap = 1;
            for (double g : kGaps)
                for (double s : {-1.0, 1.0}) gap = std::min(gap, 1 - 0.08 * std::exp(-std::pow((u - 0.5 - s * g) / 0.006, 2)));
            const double toothLight = (0.4 + 0.6 * Smooth(0.05, 0.65, c)) * gap;
            if (!photoTeeth) {
                const double length = 0.14 + 0.1 * c;  // the front teeth are the longest
                const double k = Smooth(length + 0.04, length - 0.02, t);
                p = Mix(p, tooth * (toothLight * (1 - 0.18 * t / length)), k);
            }
            uint8_t* d = &out.rgb[(size_t(y) * size_t(out.side) + size_t(x)) * 3];
            d[0] = uint8_t(std::clamp(p.r + 0.5, 0.0, 255.0));
            d[1] = uint8_t(std::clamp(p.g + 0.5, 0.0, 255.0));
            d[2] = uint8_t(std::clamp(p.b + 0.5, 0.0, 255.0));
        }
    return out;
}

}  // namespace facerig
