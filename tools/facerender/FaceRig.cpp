/*
 * Places the built-in face on a photo and renders posed frames of it, changing the vertex
 * positions of the show's meshes in place. SceneFromPixel and PixelFromScene relate photo pixels
 * to scene units, and FitSimilarity turns matched landmarks into a scale, roll and shift.
 * PlaceOnPhoto checks the landmarks, places the face with PlaceOnLandmarks, then fits the eye and
 * mouth openings. FinishModel must come after placement, because it captures the placed positions
 * as the morph base. RenderPose then poses, draws and copies one frame, and restores the meshes so
 * each pose starts from the unposed face.
 */
#include "tools/facerender/FaceRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/RKContext.h"
#include "render/RKImageLoad.h"
#include "render/RKShape.h"
#include "render/face/Show.h"
#include "tools/facerender/FaceFeatures.h"

namespace facerig {
namespace {
// Half the side of the view at the face plane: 700 x tan(fov / 2).
double ViewHalf() { return 700.0 * std::tan(0.785397 / 2); }

// Centroid of the n listed vertices in x and y; the callers here pass 8 or 12 indices.
Point Mean(RKShape* s, const int* v, int n) {
    Point p{0, 0};
    for (int i = 0; i < n; ++i) p.x += s->vertices[v[i]].x, p.y += s->vertices[v[i]].y;
    return {p.x / n, p.y / n};
}
}  // namespace

// ViewHalf is about 290 scene units. For w = 256, pixel x 0 gives scene x +290 and pixel x 256
// gives -290. Pixel y 0 gives +290, so scene y grows upward.
Point SceneFromPixel(Point p, int w, int h) {
    // the view is mirrored in x: scene +x is the left of the picture
    return {-(2 * p.x / w - 1) * ViewHalf(), (1 - 2 * p.y / h) * ViewHalf()};
}

Point PixelFromScene(Point s, int w, int h) {
    return {(1 - s.x / ViewHalf()) * w / 2, (1 - s.y / ViewHalf()) * h / 2};
}

// Centres both sets on their means, then takes a = Σ f·t / Σ|f|² and b = Σ f×t / Σ|f|², and the
// shift carries the mean of `from` onto the mean of `to`. Only the first min(sizes) pairs count.
// Example: (0,0),(1,0) to (0,0),(0,2) gives a = 0, b = 2 and no shift, which is a scale of 2 and a
// quarter turn. If all `from` points coincide, sxx is 0 and the result is a pure shift.
Similarity FitSimilarity(const std::vector<Point>& from, const std::vector<Point>& to) {
    const size_t n = from.size() < to.size() ? from.size() : to.size();
    Point mf{0, 0}, mt{0, 0};
    for (size_t i = 0; i < n; ++i) mf.x += from[i].x, mf.y += from[i].y, mt.x += to[i].x, mt.y += to[i].y;
    mf.x /= double(n), mf.y /= double(n), mt.x /= double(n), mt.y /= double(n);
    double sxx = 0, sab = 0, sba = 0;
    for (size_t i = 0; i < n; ++i) {
        const double fx = from[i].x - mf.x, fy = from[i].y - mf.y, tx = to[i].x - mt.x, ty = to[i].y - mt.y;
        sxx += fx * fx + fy * fy;
        sab += fx * tx + fy * ty;
        sba += fx * ty - fy * tx;
    }
    Similarity t;
    if (sxx > 0) t.a = sab / sxx, t.b = sba / sxx;
    t.tx = mt.x - (t.a * mf.x - t.b * mf.y);
    t.ty = mt.y - (t.b * mf.x + t.a * mf.y);
    return t;
}

// Reads the current vertex positions, so after a placement it returns the placed face's landmarks.
Landmarks FaceLandmarks(CShow& show) {
    RKShape* f = show.FaceShape();
    Point l = Mean(f, face::kLeftEyeRing, 8), r = Mean(f, face::kRightEyeRing, 8);
    if (l.x < r.x) std::swap(l, r);  // larger scene x is further left in the picture
    return {l, r, Mean(f, face::kMouthOutline, 12)};
}

bool CheckLandmarks(const Landmarks& l, int width, int height, std::string* error) {
    const auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    const std::pair<const char*, Point> named[3] = {{"first eye", l.leftEye}, {"second eye", l.rightEye}, {"mouth", l.mouth}};
    // Each coordinate must be finite and lie within 0 .. width or 0 .. height, ends included; the
    // first landmark that fails is named.
    for (const auto& [name, p] : named) {
        if (std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height) continue;
        char text[160];
        std::snprintf(text, sizeof text, "the %s landmark (%g, %g) is outside the photo of %d x %d pixels", name, p.x, p.y,
                      width, height);
        return fail(text);
    }
    const double dx = l.rightEye.x - l.leftEye.x, dy = l.rightEye.y - l.leftEye.y, d = std::hypot(dx, dy);
    if (d < 4) return fail("the two eye landmarks are less than 4 pixels apart");
    // the mouth's distance from the line through the eyes, in eye distances
    const double off = std::abs(dx * (l.mouth.y - l.leftEye.y) - dy * (l.mouth.x - l.leftEye.x)) / (d * d);
    // Eyes (100,100) and (140,100) with the mouth at (120,140) give off = 1600 / 1600 = 1, which
    // is accepted. A mouth at (120,110) gives 0.25 and is refused.
    if (off < 0.3) return fail("the mouth landmark lies on the line through the eyes");
    if (off > 3) return fail("the mouth landmark is more than three eye distances from the eyes");
    return true;
}

void PlaceFace(CShow& show, const Similarity& t, double stretchX, double stretchY) {
    for (const char* name : {"normal", "leye", "reye", "inmouth"}) {
        RKShape* s = show.MeshShape(show.FindMesh(name));
        if (!s) continue;
        for (int i = 0; i < s->vertexCount; ++i) {
            const Point p = t.Apply({s->vertices[i].x * stretchX, s->vertices[i].y * stretchY});
            s->vertices[i].x = float(p.x), s->vertices[i].y = float(p.y);
        }
    }
}

// Other bit depths are refused. The copy takes width × height × 3 bytes, so rgb stays valid after
// the loaded image is released.
bool ReadShowPhoto(CShow& show, std::vector<uint8_t>& rgb, int& width, int& height, std::string* error) {
    const std::string path = show.MakeTempFileName("texforrk.bmp");
    int bits = 0;
    RKImage image = rkLoadBmp(path, &width, &height, &bits);
    if (!image || bits != 24) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    rgb.assign(image.get(), image.get() + size_t(width) * size_t(height) * 3);
    return true;
}

void PlaceOnLandmarks(CShow& show, const Landmarks& given, const ChinEdge& chin, int w, int h) {
    // the eyes in the face's own order: from the first to the second, the mouth lies to the
    // right (below, on an upright face), whichever way round they were given
    Landmarks l = given;
    const Point e = l.rightEye - l.leftEye, m = l.mouth - l.leftEye;
    if (e.x * m.y - e.y * m.x < 0) std::swap(l.leftEye, l.rightEye);
    const Landmarks n = FaceLandmarks(show);
    const auto pixel = [&](Point scene) { return PixelFromScene(scene, w, h); };
    // A two-point fit: the face's eye centres, taken to pixels, land exactly on the photo's eyes.
    const Similarity byEyes = FitSimilarity({pixel(n.leftEye), pixel(n.rightEye)}, {l.leftEye, l.rightEye});
    // the photo's face frame: u along the eyes from their middle, v down the face
    const Point origin = (l.leftEye + l.rightEye) * 0.5;
    const double d = Length(l.rightEye - l.leftEye);
    const Point axis = (l.rightEye - l.leftEye) * (1 / d);
    Point normal{-axis.y, axis.x};
    if (Dot(normal, l.mouth - origin) < 0) normal = normal * -1;
    const auto u = [&](Point p) { return Dot(p - origin, axis); };
    const auto v = [&](Point p) { return Dot(p - origin, normal); };
    const Point mouth = byEyes.Apply(pixel(n.mouth));
    // um and vm place the face's mouth in the frame after the eye fit. toMouth stretches the span
    // from the eyes to the mouth, and across is the sideways gap still to close. With vm = 50 and
    // the photo's mouth at v = 55, toMouth = 1.1.
    const double um = u(mouth), vm = v(mouth), toMouth = v(l.mouth) / vm, across = u(l.mouth) - um;
    double below = toMouth;
    if (RKShape* f = show.FaceShape(); f && chin.found) {
        double lowest = vm;
        for (int i = 0; i < f->vertexCount; ++i) lowest = std::max(lowest, v(byEyes.Apply(pixel({f->vertices[i].x, f->vertices[i].y}))));
        // the chin a little inside its edge, so that the edge itself stays with what is under it
        const double want = v(chin.at) - 0.03 * d - v(l.mouth);
        // With d = 40, vm = 50, lowest = 90, the chin at v = 100 and the mouth at 55: want = 100 −
        // 1.2 − 55 = 43.8, so below ≈ 1.1, kept within 0.5 .. 2.
        if (lowest > vm && want > 0) below = std::clamp(want / (lowest - vm), 0.5, 2.0);
    }
    const auto place = [&](Point p) {
        const Point q = byEyes.Apply(p);
        const double qu = u(q), qv = v(q);
        // The mapping is piecewise in v and continuous at the mouth. Above the eye line nothing
        // changes, eyes to mouth is scaled by toMouth, and past the mouth the distance is scaled
        // by below. With the numbers above, qv = 70 gives 55 + 20 × 1.095 = 76.9.
        const double nv = qv <= 0 ? qv : qv <= vm ? qv * toMouth : vm * toMouth + (qv - vm) * below;
        // The sideways shift grows from 0 on the eye line to all of across at the mouth, and stays
        // at that value below it.
        const double nu = qu + across * std::clamp(qv / vm, 0.0, 1.0);
        return origin + axis * nu + normal * nv;
    };
    for (const char* name : {"normal", "leye", "reye", "inmouth"}) {
        RKShape* s = show.MeshShape(show.FindMesh(name));
        if (!s) continue;
        for (int i = 0; i < s->vertexCount; ++i) {
            const Point p = SceneFromPixel(place(pixel({s->vertices[i].x, s->vertices[i].y})), w, h);
            s->vertices[i].x = float(p.x), s->vertices[i].y = float(p.y);
        }
    }
}

// Landmarks are checked against the texture size, which is the photo as the show holds it. When
// features are given, nothing is read from the photo. Otherwise the chin is searched before
// placement, and MeshFeatures is called only after the meshes are placed.
bool PlaceOnPhoto(CShow& show, const Landmarks& l, const FaceFeatures* features, std::string* error, FaceFeatures* used) {
    const int w = show.TextureWidth(), h = show.TextureHeight();
    if (!CheckLandmarks(l, w, h, error)) return false;
    std::vector<uint8_t> rgb;
    int pw = 0, ph = 0;
    if (!features && !ReadShowPhoto(show, rgb, pw, ph, error)) return false;
    const PhotoPixels photo{pw, ph, rgb.data()};
    PlaceOnLandmarks(show, l, features ? features->chin : FindChin(photo, l), w, h);
    FaceFeatures found;
    if (!features) {
        found = FindFaceFeatures(photo, l, MeshFeatures(show, w, h));
        features = &found;
    }
    FitOpenings(show, *features, w, h);
    if (used) *used = *features;
    return true;
}

// The morph base is captured from the placed positions first. Texture coordinates are projected
// after the photo loads. Expression slots from 1 are fitted by name, then the fixed shapes from
// slot e. Returns false only if the photo load fails.
bool FinishModel(CShow& show, const std::string& photo, const std::string& eyeTexture, const std::string& mouthTexture,
                 int mouthVariant) {
    show.CaptureMorphBase();
    if (!show.LoadFaceImage(photo)) return false;
    if (!eyeTexture.empty()) show.SetEyeTexture(eyeTexture);
    show.MapTexCoords("normal");
    show.MeasureFace();
    const int e = show.ExpressionCount();
    for (int k = 1; k < e; ++k) show.FitMorphTarget(show.ExpressionName(k), k);
    static const char* const kFace[4] = {"a", "i", "u", "eyeclose"};
    static const char* const kEyes[4] = {"up", "down", "left", "right"};
    for (int k = 0; k < 4; ++k) show.FitMorphTarget(kFace[k], e + k);
    for (int k = 0; k < 4; ++k) show.FitMorphTarget(kEyes[k], e + k);
    show.SetModelHasMouthTexture(!mouthTexture.empty());
    show.SetMouthVariant(mouthVariant);
    if (!mouthTexture.empty()) show.SetMouthTexture(mouthTexture.c_str());
    show.PrepareMouth();
    return true;
}

// Morphs are cleared first, so each call sets a whole pose instead of adding to the last one.
// Width 160 adds two "i" morphs of 32, width 100 adds one of −28, and width 128 adds none. A zero
// level or an empty name skips that expression or gaze.
void ApplyPose(CShow& show, const Pose& p) {
    show.ClearMorphs();
    if (p.height) show.AddFaceMorph("a", p.height, 1.0f, 1.88f, 0);
    if (p.width != 128) show.AddFaceMorph("i", p.width - 128, 1.2f, 0, 0);
    if (p.tension) show.AddFaceMorph("u", p.tension, 0.68f, 0, 0);
    if (p.width > 128) show.AddFaceMorph("i", p.width - 128, 0, 2.64f, 0);
    if (!p.expression.empty() && p.level) {
        show.AddFaceMorph(p.expression.c_str(), p.level, 1, 1, 1);
        show.AddLeftEyeMorph(("leye_" + p.expression).c_str(), p.level);
        show.AddRightEyeMorph(("reye_" + p.expression).c_str(), p.level);
    }
    if (!p.gaze.empty() && p.gazeLevel) {
        show.AddLeftEyeMorph(("leye_" + p.gaze).c_str(), p.gazeLevel);
        show.AddRightEyeMorph(("reye_" + p.gaze).c_str(), p.gazeLevel);
    }
    if (p.eyelids) show.CloseEyelids(p.eyelids);
    show.ApplyMorphs();
}

// The width × height colour words are copied before RestoreMeshes, so the returned frame keeps the
// pose.
std::vector<uint32_t> RenderPose(CShow& show, const Pose& pose) {
    ApplyPose(show, pose);
    show.DrawScene();
    RKContext* c = show.Context();
    std::vector<uint32_t> pixels(c->colorBuffer, c->colorBuffer + size_t(c->width) * size_t(c->height));
    show.RestoreMeshes();
    return pixels;
}

}  // namespace facerig
