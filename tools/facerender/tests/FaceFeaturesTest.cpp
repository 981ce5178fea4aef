// The eye openings and lip lines found in photos around the three landmarks: on painted faces
// whose openings are known (narrowed eyes, closed lips, teeth; moved, scaled, rolled and
// mirrored), and on the bundled portrait and copies of it transformed with its landmarks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "render/demo/FrameImage.h"
#include "render/RKShape.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceFeatures.h"
#include "tools/facerender/FacePaint.h"
#include "tools/facerender/FaceRig.h"

namespace {
using facerig::FaceFeatures;
using facerig::Point;

// Resolves a path in the source tree: the QV_SOURCE_DIR environment variable when it is set, else
// "../../..", joined to rel with a slash.
std::string Source(const std::string& rel) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + rel;
}

// A photo as R, G, B bytes with its landmarks.
struct Photo {
    // rgb holds w * h * 3 bytes, row by row, in R, G, B order, as MirrorPhoto and SaveMarked index
    // it.
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    facerig::Landmarks landmarks{};
    facerig::PhotoPixels Pixels() const { return {w, h, rgb.data()}; }
};

// Every point of the features, named.
struct Named {
    std::string name;
    Point p;
};
// Flattens the features into one list in a fixed order: per eye 2 corners, 3 upper and 3 lower lid
// points, then 2 mouth corners, 5 upper and 5 lower lip points, 28 entries in all. Two lists built
// this way can therefore be compared entry by entry by index. The chin is not included.
std::vector<Named> Points(const FaceFeatures& f) {
    std::vector<Named> out;
    for (size_t e = 0; e < 2; ++e) {
        const std::string eye = e ? "right eye " : "left eye ";
        for (size_t k = 0; k < 2; ++k) out.push_back({eye + "corner " + std::to_string(k), f.eyes[e].corners[k]});
        for (size_t k = 0; k < 3; ++k) out.push_back({eye + "upper lid " + std::to_string(k), f.eyes[e].upper[k]});
        for (size_t k = 0; k < 3; ++k) out.push_back({eye + "lower lid " + std::to_string(k), f.eyes[e].lower[k]});
    }
    for (size_t k = 0; k < 2; ++k) out.push_back({"mouth corner " + std::to_string(k), f.mouth.corners[k]});
    for (size_t k = 0; k < 5; ++k) out.push_back({"upper lip " + std::to_string(k), f.mouth.upper[k]});
    for (size_t k = 0; k < 5; ++k) out.push_back({"lower lip " + std::to_string(k), f.mouth.lower[k]});
    return out;
}

// The features as a mirror image of the photo (width w) shows them.
FaceFeatures Mirrored(FaceFeatures f, int w) {
    // x becomes w - x. A pixel centre x + 0.5 maps to (w - 1 - x) + 0.5, the centre of the column
    // MirrorPhoto swaps it with, so in a 256-wide photo 10.5 goes to 245.5.
    const auto flip = [&](Point& p) { p.x = w - p.x; };
    for (auto& e : f.eyes) {
        for (Point& p : e.corners) flip(p);
        for (Point& p : e.upper) flip(p);
        for (Point& p : e.lower) flip(p);
        // Mirroring turns each sequence round, so the corners swap and the lid lines reverse;
        // index 0 then stays on the same side of the image, and entry k of the found features is
        // compared with the matching painted point.
        std::swap(e.corners[0], e.corners[1]);
        std::reverse(e.upper.begin(), e.upper.end());
        std::reverse(e.lower.begin(), e.lower.end());
    }
    // The eye on the image's left becomes the one on its right, so the two eye slots swap too; the
    // mouth below gets the same flip, swap and reversal as an eye.
    std::swap(f.eyes[0], f.eyes[1]);
    for (Point& p : f.mouth.corners) flip(p);
    for (Point& p : f.mouth.upper) flip(p);
    for (Point& p : f.mouth.lower) flip(p);
    std::swap(f.mouth.corners[0], f.mouth.corners[1]);
    std::reverse(f.mouth.upper.begin(), f.mouth.upper.end());
    std::reverse(f.mouth.lower.begin(), f.mouth.lower.end());
    flip(f.chin.at);
    return f;
}

// Swaps each column x with w - 1 - x in every row, three bytes per pixel; an odd width's middle
// column stays where it is.
void MirrorPhoto(Photo& p) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w / 2; ++x)
            for (int k = 0; k < 3; ++k)
                std::swap(p.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3 + size_t(k)],
                          p.rgb[(size_t(y) * size_t(p.w) + size_t(p.w - 1 - x)) * 3 + size_t(k)]);
    facerig::Landmarks& l = p.landmarks;
    // The new left eye is the old right eye flipped with x -> w - x, the same map Mirrored uses,
    // so leftEye stays the landmark on the image's left.
    l = {{double(p.w) - l.rightEye.x, l.rightEye.y}, {double(p.w) - l.leftEye.x, l.leftEye.y}, {double(p.w) - l.mouth.x, l.mouth.y}};
}

// The openings of the built-in face placed on the photo by its landmarks: what is looked for
// around, and what stands in for what is not found.
FaceFeatures Placed(CShow& show, const Photo& p) {
    // Fits the similarity that takes the scene face's own three landmarks onto the photo's,
    // converted to scene coordinates for this w by h, and applies it to the face. MeshFeatures
    // then reads the openings of the placed mesh for a w by h photo, and these seed the finder.
    // Each case builds its own Scene.
    const facerig::Landmarks n = facerig::FaceLandmarks(show);
    facerig::PlaceFace(show, facerig::FitSimilarity({n.leftEye, n.rightEye, n.mouth},
                                                    {facerig::SceneFromPixel(p.landmarks.leftEye, p.w, p.h),
                                                     facerig::SceneFromPixel(p.landmarks.rightEye, p.w, p.h),
                                                     facerig::SceneFromPixel(p.landmarks.mouth, p.w, p.h)}));
    return facerig::MeshFeatures(show, p.w, p.h);
}

// Writes the photo with the features marked into the build folder, to be looked at.
void SaveMarked(const std::string& name, const Photo& p, const FaceFeatures& f) {
    // Packs each pixel into one word: alpha FF, red in bits 16-23, green in 8-15, blue in 0-7.
    std::vector<uint32_t> px(size_t(p.w) * size_t(p.h));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(p.rgb[3 * i]) << 16 | uint32_t(p.rgb[3 * i + 1]) << 8 | p.rgb[3 * i + 2];
    for (const Named& n : Points(f)) {
        // A point marks the pixel it falls in (12.7 marks column 12) in opaque green; points
        // outside the picture are skipped.
        const int x = int(std::floor(n.p.x)), y = int(std::floor(n.p.y));
        if (x >= 0 && y >= 0 && x < p.w && y < p.h) px[size_t(y) * size_t(p.w) + size_t(x)] = 0xFF00FF00u;
    }
    // Written to QV_BUILD_DIR, else the current folder. The error text is not checked, so a failed
    // write does not fail the test.
    const char* build = std::getenv("QV_BUILD_DIR");
    std::string error;
    WriteFrameImage(std::string(build ? build : ".") + "/features-" + name + ".png", px.data(), p.w, p.h, &error);
}

// The capture member is declared before show, so it is constructed first and destroyed last,
// around everything the show does. The constructor expects InitScene to return 1, and the
// destructor unloads the scene.
struct Scene {
    platform::diag::Capture quiet;
    CShow show;
    Scene() {
        show.SetSceneBytes(render::DefaultSceneBytes());
        EXPECT_EQ(show.InitScene(), 1);
    }
    ~Scene() { show.UnloadScene(); }
};

// scale and roll (radians) with the shift tx, ty make the similarity, and sx, sy stretch it. lids
// sets how open the eyes are painted: 1 in the sample face, 0.55 for narrow eyes. mirror flips
// both the photo and the expected features; beard and chin pass through to the look.
struct PaintedCase {
    const char* name;
    double scale, roll, tx, ty, sx, sy;
    double lids;
    facerig::FaceLook::Mouth mouth;
    bool mirror;
    bool beard = false;
    double chin = 0;
};

TEST(FaceFeatures, PaintedOpeningsAreFoundWhereTheyArePainted) {
    using Mouth = facerig::FaceLook::Mouth;
    const PaintedCase cases[] = {
        {"the sample face", 0.92, 0.0, 4, 12, 1, 1, 1, Mouth::kParted, false},
        {"narrow eyes, closed lips", 0.92, 0.0, 4, 12, 1, 1, 0.55, Mouth::kClosed, false},
        {"teeth, mirrored", 0.92, 0.0, 4, 12, 1, 1, 0.8, Mouth::kTeeth, true},
        {"rolled and stretched", 0.85, 0.1, -10, 6, 1.1, 0.92, 0.7, Mouth::kClosed, false},
        {"small, rolled the other way", 0.8, -0.1, 8, -4, 1, 1, 0.65, Mouth::kTeeth, false},
        {"large, cropped", 1.2, 0.05, 20, 30, 1, 1, 0.6, Mouth::kClosed, true},
        {"closed lips in a beard", 0.9, 0.03, 2, 8, 1, 1, 0.8, Mouth::kClosed, false, true},
        {"closed lips in a beard, small, rolled, mirrored", 0.8, -0.08, 6, 4, 1, 1, 0.8, Mouth::kClosed, true, true},
        {"a long face", 0.8, 0.0, 0, -6, 0.95, 1.12, 0.85, Mouth::kClosed, false, false, 0.45},
        {"a short chin, rolled", 0.85, 0.06, 2, 0, 1, 1, 0.8, Mouth::kParted, false, false, -0.25},
        {"a long face, small, rolled, mirrored", 0.7, -0.07, 4, -8, 1, 1.1, 0.85, Mouth::kTeeth, true, false, 0.35},
    };
    for (const PaintedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        facerig::Canvas canvas(256, 256, 0);
        FaceFeatures painted;
        // The first two numbers are scale times the cosine and sine of the roll: (0.92, 0) for
        // scale 0.92 and roll 0, about (0.846, 0.085) for 0.85 and 0.1.
        const facerig::Similarity t{c.scale * std::cos(c.roll), c.scale * std::sin(c.roll), c.tx, c.ty};
        Photo photo;
        // Returns the landmarks as painted and fills painted with the openings as drawn, which
        // serve as the truth.
        photo.landmarks = facerig::PaintFace(s.show, t, c.sx, c.sy, canvas, {{}, c.lids, c.mouth, c.beard, c.chin}, &painted);
        // The truth was recorded before softening, so the finder works on the softened picture
        // while the expected points stay where they were painted.
        facerig::Soften(canvas);
        photo.w = canvas.w, photo.h = canvas.h;
        // Unpacks each word into R, G, B bytes, the reverse of SaveMarked's packing.
        for (uint32_t px : canvas.px) photo.rgb.insert(photo.rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
        if (c.mirror) MirrorPhoto(photo), painted = Mirrored(painted, photo.w);
        const FaceFeatures found = facerig::FindFaceFeatures(photo.Pixels(), photo.landmarks, Placed(s.show, photo));
        // The file name keeps only the case name's first five characters, so cases that share
        // them, such as the two beard cases, write the same file.
        SaveMarked(std::string(c.name).substr(0, 5), photo, found);
        EXPECT_TRUE(found.eyes[0].found && found.eyes[1].found && found.mouth.found);
        EXPECT_EQ(found.mouth.teeth, c.mouth == Mouth::kTeeth);
        const std::vector<Named> want = Points(painted), got = Points(found);
        for (size_t k = 0; k < want.size(); ++k) {
            const double error = std::hypot(got[k].p.x - want[k].p.x, got[k].p.y - want[k].p.y);
            // The bound is chosen by name: any entry whose name contains "corner" may be 4 pixels
            // off, lid and lip points 2.5.
            EXPECT_LT(error, want[k].name.find("corner") != std::string::npos ? 4.0 : 2.5)
                << want[k].name << ": found (" << got[k].p.x << ", " << got[k].p.y << "), painted (" << want[k].p.x << ", "
                << want[k].p.y << ")";
        }
        // the chin's edge where it is painted inside the picture
        if (!painted.chin.found) continue;
        // A chin painted outside the picture leaves painted.chin.found false, and the chin check
        // above is then skipped.
        EXPECT_TRUE(found.chin.found);
        EXPECT_LT(std::hypot(found.chin.at.x - painted.chin.at.x, found.chin.at.y - painted.chin.at.y), 2.5)
            << "chin: found (" << found.chin.at.x << ", " << found.chin.at.y << "), painted (" << painted.chin.at.x << ", "
            << painted.chin.at.y << ")";
    }
}

// A failed read is recorded as a test failure, but the photo is still returned with the picture's
// fields as they are.
Photo ReadPhoto(const std::string& path, const facerig::Landmarks& l) {
    Photo p;
    platform::image::Picture picture;
    std::string error;
    EXPECT_TRUE(platform::image::ReadPictureFile(path, "RGB", picture, &error)) << error;
    p.w = picture.width, p.h = picture.height, p.rgb = std::move(picture.pixels);
    p.landmarks = l;
    return p;
}

// A copy of the photo turned by `roll` and scaled by `scale` about its middle, moved by
// (dx, dy) and cut to the same size, resampled bilinearly; `at` maps a point of the photo
// to the copy.
struct Transform {
    double scale, roll, dx, dy;
    // Turns by roll and scales by scale about the centre (w/2, h/2), then shifts by (dx, dy): with
    // scale 1, roll 0 and shift (-12, -25), (100, 100) goes to (88, 75).
    Point At(Point p, int w, int h) const {
        const double cx = w / 2.0, cy = h / 2.0, c = std::cos(roll) * scale, s = std::sin(roll) * scale;
        return {cx + c * (p.x - cx) - s * (p.y - cy) + dx, cy + s * (p.x - cx) + c * (p.y - cy) + dy};
    }
    // Undoes At: removes the shift, turns by -roll and divides by scale, so From(At(p)) gives back
    // p.
    Point From(Point q, int w, int h) const {
        const double cx = w / 2.0, cy = h / 2.0, c = std::cos(roll) / scale, s = std::sin(roll) / scale;
        const double x = q.x - dx - cx, y = q.y - dy - cy;
        return {cx + c * x + s * y, cy - s * x + c * y};
    }
};

// Pulls rather than pushes: each output pixel's centre is taken back through From and sampled in
// the source, so every output pixel gets a value. The size stays w by h, so whatever moves past
// the edges is cut.
Photo Transformed(const Photo& p, const Transform& t) {
    Photo out = p;
    const facerig::PhotoSampler from(p.Pixels());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const facerig::Colour c = from.At(t.From({x + 0.5, y + 0.5}, p.w, p.h));
            uint8_t* d = &out.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3];
            // Adding 0.5 before truncating rounds channel values in 0..255 to the nearest level.
            d[0] = uint8_t(c.r + 0.5), d[1] = uint8_t(c.g + 0.5), d[2] = uint8_t(c.b + 0.5);
        }
    facerig::Landmarks& l = out.landmarks;
    // The landmarks go forward through At, the map whose inverse the pixels were pulled through,
    // so they stay on the same features.
    l = {t.At(l.leftEye, p.w, p.h), t.At(l.rightEye, p.w, p.h), t.At(l.mouth, p.w, p.h)};
    return out;
}

// Moves the lid, lip and corner points with At; the chin and the found flags are left as they are.
FaceFeatures TransformedFeatures(FaceFeatures f, const Transform& t, int w, int h) {
    for (auto& e : f.eyes)
        for (auto* line : {&e.upper, &e.lower})
            for (Point& p : *line) p = t.At(p, w, h);
    for (auto& e : f.eyes)
        for (Point& p : e.corners) p = t.At(p, w, h);
    for (Point& p : f.mouth.corners) p = t.At(p, w, h);
    for (Point& p : f.mouth.upper) p = t.At(p, w, h);
    for (Point& p : f.mouth.lower) p = t.At(p, w, h);
    return f;
}

// The bundled portrait's openings, measured by eye on the picture: the corners, and the lid
// and lip lines half way between the corners (the middle entries; the others are not used).
FaceFeatures PortraitOpenings() {
    // Only the corners, the middle lid entries (index 1) and the middle lip entries (index 2) are
    // set; the test compares nothing else.
    FaceFeatures f;
    f.eyes[0].corners = {Point{89.5, 103}, Point{110, 105}};
    f.eyes[0].upper[1] = {99.75, 99}, f.eyes[0].lower[1] = {99.75, 107.5};
    f.eyes[1].corners = {Point{145.5, 107.5}, Point{165.5, 105.5}};
    f.eyes[1].upper[1] = {155.5, 100.8}, f.eyes[1].lower[1] = {155.5, 110.5};
    f.mouth.corners = {Point{103, 155.5}, Point{146, 158.5}};
    f.mouth.upper[2] = {124.5, 159.5}, f.mouth.lower[2] = {124.5, 165};
    f.mouth.teeth = true;
    return f;
}

TEST(FaceFeatures, ThePortraitsOpeningsAreFoundInTransformedCopies) {
    struct Case {
        const char* name;
        Transform t;
        bool mirror;
    };
    const Case cases[] = {
        {"as it is", {1, 0, 0, 0}, false},       {"mirrored", {1, 0, 0, 0}, true},
        {"scaled 0.8", {0.8, 0, 0, 0}, false},    {"scaled 1.25, cropped", {1.25, 0, -12, -25}, false},
        {"rolled 0.1", {1, 0.1, 0, 0}, false},    {"rolled -0.1, scaled 0.9, mirrored", {0.9, -0.1, 6, 4}, true},
    };
    const Photo portrait = ReadPhoto(Source("data/faces/astronaut.png"), {{99, 103.5}, {158, 106.5}, {127, 160}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // The copy is transformed first and mirrored second, and want follows in the same order,
        // so the expected points match the pixels.
        Photo photo = Transformed(portrait, c.t);
        FaceFeatures want = TransformedFeatures(PortraitOpenings(), c.t, photo.w, photo.h);
        if (c.mirror) MirrorPhoto(photo), want = Mirrored(want, photo.w);
        const FaceFeatures found = facerig::FindFaceFeatures(photo.Pixels(), photo.landmarks, Placed(s.show, photo));
        SaveMarked(std::string("portrait-") + c.name, photo, found);
        EXPECT_TRUE(found.mouth.teeth);
        // The tolerances grow and shrink with the copy: a 3.5-pixel bound on an eye corner becomes
        // 2.8 at scale 0.8 and about 4.4 at 1.25.
        const double scale = c.t.scale;
        const auto near = [&](Point got, Point want, double most, const std::string& what) {
            EXPECT_LT(std::hypot(got.x - want.x, got.y - want.y), most * scale) << what;
        };
        // how far a line point is off its true place across the line between the corners
        const auto across = [&](Point got, Point want, const std::array<Point, 2>& corners, const std::string& what) {
            // Projects the error onto the unit normal of the line between the corners. With level
            // corners (ay = 0) this is just the y difference, so a lid or lip point may slide
            // along the line freely and is held only across it.
            const double ax = corners[1].x - corners[0].x, ay = corners[1].y - corners[0].y, n = std::hypot(ax, ay);
            EXPECT_LT(std::abs((-(got.x - want.x) * ay + (got.y - want.y) * ax) / n), 2.5 * scale) << what;
        };
        for (size_t e = 0; e < 2; ++e) {
            const std::string eye = "eye " + std::to_string(e);
            EXPECT_TRUE(found.eyes[e].found) << eye;
            for (size_t k = 0; k < 2; ++k) near(found.eyes[e].corners[k], want.eyes[e].corners[k], 3.5, eye + " corner " + std::to_string(k));
            across(found.eyes[e].upper[1], want.eyes[e].upper[1], want.eyes[e].corners, eye + " upper lid");
            across(found.eyes[e].lower[1], want.eyes[e].lower[1], want.eyes[e].corners, eye + " lower lid");
        }
        EXPECT_TRUE(found.mouth.found);
        for (size_t k = 0; k < 2; ++k) near(found.mouth.corners[k], want.mouth.corners[k], 3, "mouth corner " + std::to_string(k));
        across(found.mouth.upper[2], want.mouth.upper[2], want.mouth.corners, "upper lip");
        across(found.mouth.lower[2], want.mouth.lower[2], want.mouth.corners, "lower lip");
    }
}

// The face fitted to what was found keeps every triangle the way round it was: the contours
// and the vertices near them move without folding the mesh.
TEST(FaceFeatures, FittingFoldsNoTriangle) {
    struct Case {
        const char* file;
        facerig::Landmarks landmarks;
        Transform t;
    };
    const facerig::Landmarks portrait{{99, 103.5}, {158, 106.5}, {127, 160}};
    const Case cases[] = {
        {"data/faces/astronaut.png", portrait, {1, 0, 0, 0}},
        {"data/faces/astronaut.png", portrait, {0.8, 0.1, 0, 0}},
        {"data/faces/astronaut.png", portrait, {1.25, -0.1, -12, -25}},
        {"data/faces/synthetic-face-rolled.bmp", {{104.5, 112.0}, {163.3, 123.9}, {122.8, 173.0}}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Transform& t = c.t;
        Scene s;
        const Photo photo = Transformed(ReadPhoto(Source(c.file), c.landmarks), t);
        const FaceFeatures placed = Placed(s.show, photo);
        // The mesh is read after Placed has run, so before holds the areas of the placed face, not
        // of the face as loaded.
        RKShape* f = s.show.FaceShape();
        const auto areas = [&] {
            std::vector<double> out;
            // Twice each triangle's signed area, from the cross product of its edges from a; its
            // sign gives the winding. For a (0,0), b (1,0), c (0,1) it is 1. The condition k + 2 <
            // indexCount skips a trailing partial triangle.
            for (int k = 0; k + 2 < f->indexCount; k += 3) {
                const RKVertex &a = f->vertices[f->indices[k]], &b = f->vertices[f->indices[k + 1]], &c = f->vertices[f->indices[k + 2]];
                out.push_back((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            }
            return out;
        };
        const std::vector<double> before = areas();
        // FitOpenings moves the mesh towards what the finder found, and the same lambda then reads
        // the moved vertices.
        facerig::FitOpenings(s.show, facerig::FindFaceFeatures(photo.Pixels(), photo.landmarks, placed), photo.w, photo.h);
        const std::vector<double> after = areas();
        ASSERT_EQ(before.size(), after.size());
        // Requires more than 50 triangles, so a nearly empty mesh cannot pass without being
        // tested.
        ASSERT_GT(before.size(), 50u);
        int folded = 0;
        // A triangle counts as folded when its areas before and after have opposite signs, that
        // is, its winding flipped; a triangle with zero area either time is not counted.
        for (size_t k = 0; k < before.size(); ++k) folded += before[k] * after[k] < 0;
        EXPECT_EQ(folded, 0) << c.file << ", scale " << t.scale << ", roll " << t.roll;
    }
}

}  // namespace
