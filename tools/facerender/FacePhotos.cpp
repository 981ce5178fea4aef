// facephotos: paints the synthetic sample faces (skin oval, eyes, brows, lips) at the built-in
// face's landmark positions after a chosen transform (a beard, teeth, a long face, glasses
// among them), with an eyeball and an inner-mouth picture. Writes into the given folder and
// prints each face's landmarks in pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FacePaint.h"
#include "tools/facerender/FaceRig.h"
#include "tools/facerender/InnerMouth.h"
#include "platform/io/DataRootOption.h"

namespace {
using facerig::Canvas;
using facerig::Ellipse;
using facerig::Rgb;

void Write(const std::string& path, const Canvas& c) {
    std::string error;
    if (!WriteFrameImage(path, c.px.data(), c.w, c.h, &error)) std::fprintf(stderr, "facephotos: %s\n", error.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "facephotos: %s\n", e.c_str()), 2;
    if (argc != 2) {
        std::fprintf(stderr, "usage: facephotos OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    CShow show;
    show.SetSceneBytes(render::DefaultSceneBytes());
    {
        platform::diag::Capture quiet;
        if (!show.InitScene()) return 1;
    }
    struct Variant {
        const char* name;
        double scale, roll, tx, ty, sx, sy;
        facerig::FaceLook look;
    };
    using Mouth = facerig::FaceLook::Mouth;
    const Variant variants[] = {
        {"synthetic-face.bmp", 0.92, 0.0, 4, 12, 1, 1, {}},
        {"synthetic-face-rolled.bmp", 0.85, 0.2, -10, 6, 1.1, 0.92, {}},
        // closed lips in a beard; a smile with teeth; a long face over a neck
        {"synthetic-face-beard.png", 0.9, 0.03, 2, 8, 1, 1, {Rgb(90, 70, 50), 0.8, Mouth::kClosed, true, 0}},
        {"synthetic-face-teeth.png", 0.88, -0.04, -4, 10, 1.05, 1, {Rgb(60, 90, 130), 0.7, Mouth::kTeeth, false, 0}},
        {"synthetic-face-long.png", 0.8, 0.0, 0, -6, 0.95, 1.12, {{}, 0.85, Mouth::kClosed, false, 0.45}},
        // glasses, their rims over the skin above the eyes
        {"synthetic-face-glasses.png", 0.86, 0.05, -2, 6, 1, 1.04, {Rgb(95, 75, 55), 0.85, Mouth::kClosed, false, 0.1, true}},
    };
    for (const Variant& v : variants) {
        facerig::Similarity t{v.scale * std::cos(v.roll), v.scale * std::sin(v.roll), v.tx, v.ty};
        Canvas c(256, 256, 0);
        const facerig::Landmarks l = facerig::PaintFace(show, t, v.sx, v.sy, c, v.look);
        facerig::Soften(c);
        Write(folder + v.name, c);
        std::printf("%s --eyes %.1f,%.1f,%.1f,%.1f --mouth %.1f,%.1f\n", v.name, l.leftEye.x, l.leftEye.y,
                    l.rightEye.x, l.rightEye.y, l.mouth.x, l.mouth.y);
    }
    // eyeball: white, a blue-grey iris and a black pupil in the middle
    Canvas eye(64, 64, Rgb(240, 240, 236));
    Ellipse(eye, {32, 32}, 17, 17, 0, [](double u, double v) {
        const double r = std::sqrt(u * u + v * v);
        return r < 0.42 ? Rgb(10, 10, 12) : Rgb(60 + 50 * r, 90 + 40 * r, 130 + 30 * r);
    });
    Write(folder + "eyeball.bmp", eye);
    // inner mouth: the built-in one in the painted lips' hue
    const facerig::InnerMouth inner = facerig::PaintInnerMouth({190, 65, 80}, false, 128);
    Canvas mouth(inner.side, inner.side, 0);
    for (size_t i = 0; i < mouth.px.size(); ++i)
        mouth.px[i] = Rgb(inner.rgb[3 * i], inner.rgb[3 * i + 1], inner.rgb[3 * i + 2]);
    Write(folder + "mouth.bmp", mouth);
    return 0;
}
