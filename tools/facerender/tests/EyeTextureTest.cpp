// The eyeball texture built from a photo: on painted faces whose iris colour is known, the
// texture's iris has that colour (also where an upper lid hides part of it in the photo),
// its pupil is dark, and its white is the photo's eye white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/EyeTexture.h"
#include "tools/facerender/FacePaint.h"
#include "tools/facerender/FaceRig.h"

namespace {
using facerig::Point;

int Channel(uint32_t c, int shift) { return int((c >> shift) & 255); }
double Luma(uint32_t c) { return 0.299 * Channel(c, 16) + 0.587 * Channel(c, 8) + 0.114 * Channel(c, 0); }
int Worst(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(a, s) - Channel(b, s)));
    return worst;
}

struct Painted {
    const char* name;
    uint32_t iris;
    double scale, roll, tx, ty, sx, sy;
    double lid;  // how much of the iris's height the upper lid covers in the photo
};

TEST(EyeTexture, TheIrisHasThePhotosIrisColourAndTheWhiteItsWhite) {
    const Painted cases[] = {
        {"brown", 0xFF6B4226, 0.92, 0.0, 4, 12, 1, 1, 0},
        {"blue, rolled and stretched", 0xFF4A78B4, 0.85, 0.2, -10, 6, 1.1, 0.92, 0},
        {"green, small", 0xFF4E7A3A, 0.7, -0.1, 0, 0, 1, 1, 0},
        {"grey, the upper lid over a third", 0xFF7C8288, 0.92, 0.0, 4, 12, 1, 1, 0.35},
    };
    const uint32_t white = facerig::Rgb(245, 245, 240), skin = facerig::Rgb(214, 168, 138);
    for (const Painted& p : cases) {
        SCOPED_TRACE(p.name);
        platform::diag::Capture quiet;
        CShow show;
        show.SetSceneBytes(render::DefaultSceneBytes());
        ASSERT_EQ(show.InitScene(), 1);
        facerig::Canvas c(512, 512, 0);  // an iris about ten pixels across, its soft edge aside
        const facerig::Similarity t{p.scale * std::cos(p.roll), p.scale * std::sin(p.roll), p.tx, p.ty};
        const facerig::Landmarks l = facerig::PaintFace(show, t, p.sx, p.sy, c, {p.iris});
        const double eyeDistance = std::hypot(l.rightEye.x - l.leftEye.x, l.rightEye.y - l.leftEye.y);
        if (p.lid > 0) {
            // skin down over the top of each iris (the painted iris has 0.085 eye distances)
            const double r = 0.085 * eyeDistance;
            for (const Point& e : {l.leftEye, l.rightEye})
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x)
                        if (std::abs(x + 0.5 - e.x) < 0.3 * eyeDistance && y + 0.5 > e.y - 0.3 * eyeDistance &&
                            y + 0.5 < e.y - r + p.lid * 2 * r)
                            c.Put(x, y, skin);
        }
        facerig::Soften(c);
        std::vector<uint8_t> rgb;
        for (uint32_t px : c.px) rgb.insert(rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});

        // placed by the three landmarks, as a model is made
        const facerig::Landmarks n = facerig::FaceLandmarks(show);
        facerig::PlaceFace(show, facerig::FitSimilarity({n.leftEye, n.rightEye, n.mouth},
                                                        {facerig::SceneFromPixel(l.leftEye, c.w, c.h),
                                                         facerig::SceneFromPixel(l.rightEye, c.w, c.h),
                                                         facerig::SceneFromPixel(l.mouth, c.w, c.h)}));
        const Point eyes[2] = {l.leftEye, l.rightEye};
        facerig::EyeTexture tex;
        std::string error;
        ASSERT_TRUE(facerig::BuildEyeTexture(show, {c.w, c.h, rgb.data()}, eyes, tex, &error)) << error;
        show.UnloadScene();
        const int side = tex.side;
        ASSERT_TRUE(side == 64 || side == 128 || side == 256) << side;
        ASSERT_EQ(tex.pixels.size(), size_t(side) * size_t(side));
        EXPECT_TRUE(tex.irisFound);
        EXPECT_NEAR(tex.irisRadius, 0.085 * eyeDistance, 0.025 * eyeDistance);
        EXPECT_LE(Worst(tex.iris, p.iris & 0xFFFFFF), 16) << std::hex << tex.iris;
        EXPECT_LE(Worst(tex.sclera, white & 0xFFFFFF), 16) << std::hex << tex.sclera;
        ASSERT_GT(tex.irisHalf.x, 3);
        ASSERT_GT(tex.irisHalf.y, 3);

        // the iris ring between the pupil and the edge, all the way round
        int ring = 0, off = 0;
        std::string first;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double u = (x - tex.irisAt.x) / tex.irisHalf.x, v = (y - tex.irisAt.y) / tex.irisHalf.y;
                const double r = std::sqrt(u * u + v * v);
                const uint32_t texel = tex.pixels[size_t(y) * size_t(side) + size_t(x)];
                if (r > 0.65 && r < 0.85) {
                    ++ring;
                    if (Worst(texel, p.iris) > 28 && !off++) {
                        char b[64];
                        std::snprintf(b, sizeof b, "%d,%d: %06x", x, y, texel & 0xFFFFFFu);
                        first = b;
                    }
                }
                // the white beside the iris, left and right
                if (std::abs(v) < 0.3 && std::abs(u) > 1.4 && std::abs(u) < 2.0) {
                    EXPECT_LE(Worst(texel, white), 30) << x << "," << y << ": " << std::hex << texel;
                }
            }
        EXPECT_GT(ring, 20);
        EXPECT_EQ(off, 0) << "of " << ring << ", the first at " << first;
        const uint32_t pupil = tex.pixels[size_t(std::lround(tex.irisAt.y)) * size_t(side) + size_t(std::lround(tex.irisAt.x))];
        EXPECT_LT(Luma(pupil), 60) << std::hex << pupil;
    }
}

TEST(EyeTexture, RefusesEyeLandmarksOnOnePoint) {
    platform::diag::Capture quiet;
    CShow show;
    show.SetSceneBytes(render::DefaultSceneBytes());
    ASSERT_EQ(show.InitScene(), 1);
    const std::vector<uint8_t> rgb(64 * 64 * 3, 128);
    const Point eyes[2] = {{20, 30}, {20.5, 30}};
    facerig::EyeTexture tex;
    std::string error;
    EXPECT_FALSE(facerig::BuildEyeTexture(show, {64, 64, rgb.data()}, eyes, tex, &error));
    EXPECT_NE(error.find("apart"), std::string::npos) << error;
    show.UnloadScene();
}

}  // namespace
