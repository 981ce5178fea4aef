// The face placed on the sample photos and rendered: the neutral pose reproduces the photo,
// the mouth, the eyelids and the expressions change the picture only where they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceFeatures.h"
#include "tools/facerender/FacePaint.h"
#include "tools/facerender/FaceRig.h"

namespace {
using facerig::Point;

std::string Source(const std::string& rel) {
    if (!rel.empty() && rel[0] == '/') return rel;  // a picture the test made
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + rel;
}

struct Photo {
    const char* file;
    Point leftEye, rightEye, mouth;
    int side = 256;  // the photo's width and height
};
const Photo kSynthetic{"data/faces/synthetic-face.bmp", {96.7, 113.9}, {155.7, 113.9}, {126.2, 179.9}};
const Photo kRolled{"data/faces/synthetic-face-rolled.bmp", {104.5, 112.0}, {163.3, 123.9}, {122.8, 173.0}};
const Photo kAstronaut{"data/faces/astronaut.png", {99, 103.5}, {158, 106.5}, {127, 160}};
const Photo kGlasses{"data/faces/synthetic-face-glasses.png", {101.8, 115.4}, {156.8, 118.2}, {126.1, 180.9}};

struct Box {
    double x0, y0, x1, y1;
    bool Contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Placed {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir temp;
    std::unique_ptr<CShow> show = std::make_unique<CShow>();
    int size;
    Photo photo;
    std::vector<Point> pixels;  // face vertices in pixels, neutral

    // fitted: placed as models are made (the openings fitted to the photo's), else by the
    // similarity of the landmarks alone
    Placed(const Photo& p, int side = 256, const std::string& eyes = "data/faces/eyeball.bmp", bool fitted = false)
        : size(side), photo(p) {
        temp.Create("QVR-");
        show->SetTempFolder(temp.path() + "/");
        show->SetWindowSize(side, side);
        show->SetSceneBytes(render::DefaultSceneBytes());
        EXPECT_NE(show->CreateContext(nullptr), nullptr);
        EXPECT_EQ(show->InitScene(), 1);
        EXPECT_EQ(show->LoadFaceImage(Source(p.file)), 1);
        const int w = show->TextureWidth(), h = show->TextureHeight();
        const facerig::Landmarks n = facerig::FaceLandmarks(*show);
        const auto t = facerig::FitSimilarity({n.leftEye, n.rightEye, n.mouth},
                                              {facerig::SceneFromPixel(p.leftEye, w, h), facerig::SceneFromPixel(p.rightEye, w, h),
                                               facerig::SceneFromPixel(p.mouth, w, h)});
        std::string why;
        if (fitted)
            EXPECT_TRUE(facerig::PlaceOnPhoto(*show, {p.leftEye, p.rightEye, p.mouth}, nullptr, &why)) << why;
        else
            facerig::PlaceFace(*show, t);
        EXPECT_TRUE(facerig::FinishModel(*show, Source(p.file), Source(eyes), "", 0));
        RKShape* f = show->FaceShape();
        for (int i = 0; i < f->vertexCount; ++i)
            pixels.push_back(facerig::PixelFromScene({f->vertices[i].x, f->vertices[i].y}, side, side));
    }
    ~Placed() { show->UnloadScene(); }
    double Scale() const { return double(size) / photo.side; }
    double EyeDistance() const {
        return std::hypot(photo.rightEye.x - photo.leftEye.x, photo.rightEye.y - photo.leftEye.y) * Scale();
    }
    Box Around(const int* vertices, int n, double margin) const {
        Box b{1e9, 1e9, -1e9, -1e9};
        for (int i = 0; i < n; ++i) {
            const Point& p = pixels[size_t(vertices[i])];
            b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
        }
        return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
    }
    Box FaceBox(double margin) const {
        std::vector<int> all(pixels.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        return Around(all.data(), int(all.size()), margin);
    }
    std::vector<uint32_t> Render(const facerig::Pose& pose) { return facerig::RenderPose(*show, pose); }
    // The eyes fully shut, saved as `name` at this size in the build folder to be looked at.
    std::vector<uint32_t> Shut(const std::string& name) {
        facerig::Pose pose;
        pose.eyelids = 256;
        std::vector<uint32_t> frame = Render(pose);
        Save(name + "-" + std::to_string(size) + ".png", frame);
        return frame;
    }
    void Save(const std::string& name, const std::vector<uint32_t>& frame) const {
        const char* build = std::getenv("QV_BUILD_DIR");
        std::string error;
        WriteFrameImage(std::string(build ? build : ".") + "/" + name, frame.data(), size, size, &error);
    }
};

// The eye's pixels in a box of a frame `side` wide, open and shut: how many of them (by
// `coloured`) lie inside the region (`inside`, in the box) open and how many are left shut,
// with the first few places where they are left.
struct EyeLeft {
    int before = 0, after = 0;
    std::string where;
};
template <class Inside, class Coloured>
EyeLeft EyePixelsLeft(const std::vector<uint32_t>& open, const std::vector<uint32_t>& shut, int side, Box box,
                      Inside inside, Coloured coloured) {
    EyeLeft left;
    for (int y = int(box.y0); y <= int(box.y1); ++y)
        for (int x = int(box.x0); x <= int(box.x1); ++x) {
            if (!inside(x, y)) continue;
            left.before += coloured(open[size_t(y * side + x)]);
            if (!coloured(shut[size_t(y * side + x)])) continue;
            if (++left.after <= 4) left.where += " " + std::to_string(x) + "," + std::to_string(y);
        }
    return left;
}

// A face painted (facerig::PaintFace) with the given look, softened as a camera would and
// changed by `edit` where a test needs more, in a file of its own while this lives.
struct PaintedPhoto {
    platform::io::PrivateTempDir dir;
    std::string file;
    Photo photo{};
    facerig::FaceFeatures features;  // as painted
    bool made = false;

    explicit PaintedPhoto(const facerig::FaceLook& look, const std::function<void(facerig::Canvas&, const facerig::Landmarks&)>& edit = {}) {
        platform::diag::Capture quiet;
        CShow show;
        show.SetSceneBytes(render::DefaultSceneBytes());
        if (!dir.Create("QVT-") || show.InitScene() != 1) return;
        file = dir.file("painted.png");
        facerig::Canvas c(256, 256, 0);
        const facerig::Landmarks l = facerig::PaintFace(show, {0.92, 0, 4, 12}, 1, 1, c, look, &features);
        if (edit) edit(c, l);
        facerig::Soften(c);
        std::string error;
        made = WriteFrameImage(file, c.px.data(), c.w, c.h, &error);
        EXPECT_TRUE(made) << error;
        photo = {file.c_str(), l.leftEye, l.rightEye, l.mouth};
        show.UnloadScene();
    }
    PaintedPhoto(PaintedPhoto&&) = delete;  // the photo names the file
};

// Pixels that differ by more than `threshold` in any channel.
std::vector<std::pair<int, int>> Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int side,
                                         int threshold = 8) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t p = a[size_t(y * side + x)], q = b[size_t(y * side + x)];
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int((p >> s) & 255) - int((q >> s) & 255)) > threshold) {
                    out.push_back({x, y});
                    break;
                }
        }
    return out;
}

TEST(FaceRender, TheNeutralPoseIsNearlyThePhoto) {
    for (const Photo& p : {kSynthetic, kRolled, kAstronaut}) {
        Placed s(p);
        const std::vector<uint32_t> frame = s.Render({});
        const uint32_t* photo = s.show->Context()->background;
        // the face area without the openings, where the scene draws its own eyes and mouth
        const Box face = s.FaceBox(-2);
        const Box leftEye = s.Around(face::kLeftEyeRing, 8, 4), rightEye = s.Around(face::kRightEyeRing, 8, 4);
        const Box mouth = s.Around(face::kMouthOutline, 12, 4);
        double se = 0;
        size_t n = 0;
        for (int y = 0; y < s.size; ++y)
            for (int x = 0; x < s.size; ++x) {
                if (!face.Contains(x, y) || leftEye.Contains(x, y) || rightEye.Contains(x, y) || mouth.Contains(x, y)) continue;
                const uint32_t a = frame[size_t(y * s.size + x)], b = photo[size_t(y * s.size + x)];
                for (int k = 0; k < 24; k += 8) {
                    const double d = double((a >> k) & 255) - double((b >> k) & 255);
                    se += d * d;
                    ++n;
                }
            }
        ASSERT_GT(n, 3000u * 3) << p.file;
        const double psnr = 10 * std::log10(255.0 * 255.0 / (se / double(n)));
        EXPECT_GE(psnr, 35) << p.file;
        std::printf("%s: PSNR %.1f dB over %zu face pixels\n", p.file, psnr, n / 3);
    }
}

TEST(FaceRender, MouthOpenChangesOnlyTheMouthBox) {
    for (const Photo& p : {kSynthetic, kAstronaut}) {
        Placed s(p);
        const std::vector<uint32_t> neutral = s.Render({});
        facerig::Pose open;
        open.height = 200;
        const std::vector<uint32_t> frame = s.Render(open);
        s.Save(std::string("facerender-mouth-") + std::filesystem::path(p.file).stem().string() + ".png", frame);
        const auto changed = Changed(neutral, frame, s.size);
        EXPECT_GT(changed.size(), 100u) << p.file;
        const double d = s.EyeDistance();
        const Point m{p.mouth.x * s.Scale(), p.mouth.y * s.Scale()};
        const Box box{m.x - 1.05 * d, m.y - 0.6 * d, m.x + 1.05 * d, m.y + 1.1 * d};
        Box seen{1e9, 1e9, -1e9, -1e9};
        for (const auto& [x, y] : changed)
            seen = {std::min(seen.x0, double(x)), std::min(seen.y0, double(y)), std::max(seen.x1, double(x)), std::max(seen.y1, double(y))};
        std::printf("%s: mouth 'a' changes x %.0f..%.0f, y %.0f..%.0f (mouth %.0f,%.0f, eye distance %.0f)\n", p.file, seen.x0,
                    seen.x1, seen.y0, seen.y1, m.x, m.y, d);
        for (const auto& [x, y] : changed) ASSERT_TRUE(box.Contains(x, y)) << p.file << " " << x << "," << y;
    }
}

// The open mouth's lower edge, where the lower lip meets the dark inner mouth, steps from row
// to row in shades as the other borders do: where the edge moves down a row from one column to
// the next, one of the two columns shows a pixel part lip and part opening, never a whole
// pixel of the one over a whole pixel of the other.
TEST(FaceRender, TheOpenMouthsLowerEdgeStepsInShades) {
    Placed s(kAstronaut, 320, "data/faces/eyeball.bmp", true);
    facerig::Pose open;
    open.height = 255;
    const std::vector<uint32_t> frame = s.Render(open);
    s.Save("facerender-mouth-lower-edge-320.png", frame);
    const auto luma = [&](int x, int y) {
        const uint32_t p = frame[size_t(y * s.size + x)];
        return 0.299 * double((p >> 16) & 255) + 0.587 * double((p >> 8) & 255) + 0.114 * double(p & 255);
    };
    const double d = s.EyeDistance();
    const Point m{s.photo.mouth.x * s.Scale(), s.photo.mouth.y * s.Scale()};
    // per column, the opening's lowest dark row and whether a shade between it and the lip's
    // own follows it
    std::vector<int> row;
    std::vector<bool> shaded;
    for (int x = int(m.x - 0.25 * d); x <= int(m.x + 0.25 * d); ++x) {
        int edge = -1;
        for (int y = int(m.y + 0.7 * d); y > int(m.y - 0.1 * d) && edge < 0; --y)
            if (luma(x, y) < 40) edge = y;
        ASSERT_GT(edge, 0) << "no opening in column " << x;
        const double lip = luma(x, edge + 3);
        bool shade = false;
        for (int y = edge - 1; y <= edge + 2; ++y) shade = shade || (luma(x, y) > 0.15 * lip && luma(x, y) < 0.85 * lip);
        row.push_back(edge), shaded.push_back(shade);
    }
    int steps = 0, hard = 0;
    for (size_t k = 0; k + 1 < row.size(); ++k) {
        if (std::abs(row[k + 1] - row[k]) != 1) continue;
        ++steps;
        hard += !shaded[k] && !shaded[k + 1];
    }
    std::printf("lower edge: %d of %d steps without a shade over %zu columns\n", hard, steps, row.size());
    EXPECT_GE(steps, 4);
    EXPECT_LE(hard, steps / 5);
}

TEST(FaceRender, TheEyesAreThePhotosAndTheLidsCloseOverThem) {
    // the eye texture of the model does not show: the eyes are the photo's own
    Placed blue(kSynthetic), red(kSynthetic, 256, "data/faces/mouth.bmp");
    facerig::Pose closed, half;
    closed.eyelids = 256;
    half.eyelids = 128;
    const std::vector<uint32_t> open = blue.Render({}), shut = blue.Render(closed), halfShut = blue.Render(half);
    blue.Save("facerender-eyelids.png", shut);
    EXPECT_TRUE(Changed(open, red.Render({}), 256).empty());
    EXPECT_TRUE(Changed(shut, red.Render(closed), 256).empty());
    EXPECT_TRUE(Changed(halfShut, red.Render(half), 256).empty());
    // the lids close over the eyes, half way less than all the way, and open again
    const auto closedDiff = Changed(open, shut, 256), halfDiff = Changed(open, halfShut, 256);
    EXPECT_GT(closedDiff.size(), 40u);
    EXPECT_GT(halfDiff.size(), 10u);
    EXPECT_LT(halfDiff.size(), closedDiff.size());
    EXPECT_TRUE(Changed(open, blue.Render({}), 256, 0).empty());
    const double d = blue.EyeDistance();
    for (const auto& [x, y] : closedDiff) {
        const bool nearEye = std::abs(y - blue.photo.leftEye.y) < 0.4 * d &&
                             (std::abs(x - blue.photo.leftEye.x) < 0.5 * d || std::abs(x - blue.photo.rightEye.x) < 0.5 * d);
        ASSERT_TRUE(nearEye) << x << "," << y;
    }
}

// A blink: the upper lid comes down over the eye and shut covers the whole opening (no white,
// no iris left in it), while the skin above the lid fold stays as the photo has it.
TEST(FaceRender, TheLidsCloseOverTheOpeningAndLeaveTheSkinAboveThem) {
    // (the glasses' rims run through the band above the eyes)
    for (const Photo& p : {kSynthetic, kAstronaut, kGlasses}) {
        SCOPED_TRACE(p.file);
        Placed s(p, 512);
        const std::vector<uint32_t> open = s.Render({});
        const double d = s.EyeDistance();
        std::vector<uint32_t> before = open;
        for (int closure : {64, 128, 192, 256}) {
            SCOPED_TRACE(closure);
            facerig::Pose pose;
            pose.eyelids = closure;
            const std::vector<uint32_t> frame = s.Render(pose);
            const auto changed = Changed(open, frame, s.size, 24);
            EXPECT_GT(changed.size(), 50u);
            for (const Point& eye : {p.leftEye, p.rightEye}) {
                const Box band{eye.x * s.Scale() - 0.25 * d, eye.y * s.Scale() - 0.30 * d, eye.x * s.Scale() + 0.25 * d,
                               eye.y * s.Scale() - 0.22 * d};
                for (const auto& [x, y] : changed) EXPECT_FALSE(band.Contains(x, y)) << x << "," << y;
            }
            // each step of the way closes more of the eye
            EXPECT_GT(Changed(before, frame, s.size, 24).size(), 20u);
            before = frame;
            if (closure < 256 || p.file != kSynthetic.file) continue;
            // the painted eye: white and a green iris; shut, none of it shows in the opening
            s.Save("facerender-closed.png", frame);
            for (const auto* ring : {face::kLeftEyeRing, face::kRightEyeRing}) {
                const Box box = s.Around(ring, 8, 0);
                int eyeColoured = 0, inside = 0;
                for (int y = int(box.y0); y <= int(box.y1); ++y)
                    for (int x = int(box.x0); x <= int(box.x1); ++x) {
                        bool in = false;
                        for (int k = 0, j = 7; k < 8; j = k++) {
                            const Point& a = s.pixels[size_t(ring[j])];
                            const Point& b = s.pixels[size_t(ring[k])];
                            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
                        }
                        if (!in) continue;
                        ++inside;
                        const uint32_t c = frame[size_t(y * s.size + x)];
                        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
                        eyeColoured += std::min({r, g, b}) > 215 || g > r + 20;
                    }
                EXPECT_GT(inside, 100);
                EXPECT_EQ(eyeColoured, 0);
            }
        }
    }
}

// Shut lids on painted faces (white eyes with a green or a brown iris) placed as models are
// made: nothing of the eye shows around the lid's edge or at the corners, at the sizes
// frames are made.
TEST(FaceRender, AShutLidLeavesNoWhiteOrIrisAtItsEdgeAndCorners) {
    const Photo kLong{"data/faces/synthetic-face-long.png", {103.6, 122.0}, {152.4, 122.0}, {128.0, 186.4}};
    for (const Photo& p : {kSynthetic, kLong, kGlasses})
        for (int side : {256, 512}) {
            SCOPED_TRACE(std::string(p.file) + " at " + std::to_string(side));
            Placed s(p, side, "data/faces/eyeball.bmp", true);
            const std::vector<uint32_t> open = s.Render({}), shut = s.Render([] {
                facerig::Pose pose;
                pose.eyelids = 256;
                return pose;
            }());
            const double d = s.EyeDistance();
            const auto eyeColoured = [](uint32_t c) {
                const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
                return std::min({r, g, b}) > 200 || g > r + 15 || 0.299 * r + 0.587 * g + 0.114 * b < 90;
            };
            for (const Point& eye : {p.leftEye, p.rightEye}) {
                const double cx = eye.x * s.Scale(), cy = eye.y * s.Scale();
                const EyeLeft left = EyePixelsLeft(open, shut, side, {cx - 0.3 * d, cy - 0.1 * d, cx + 0.3 * d, cy + 0.1 * d},
                                                   [](int, int) { return true; }, eyeColoured);
                EXPECT_GT(left.before, int(0.01 * d * d));
                EXPECT_EQ(left.after, 0) << left.where;
            }
        }
}

// A photo scaled to `side` pixels square (as a camera's photo of another size would be),
// with its eye landmarks moved by `shift` pixels of the scaled photo (a user's landmarks are
// never exact) and painted over by `edit` (in the scaled photo's pixels), in a file of its own
// while this lives. `truth` keeps the eyes where the photo has them.
struct ScaledPhoto {
    platform::io::PrivateTempDir dir;
    std::string file;
    Photo photo{}, truth{};
    bool made = false;

    ScaledPhoto(const Photo& p, int side, Point shift = {0, 0},
                const std::function<void(facerig::Canvas&, const Photo&)>& edit = {}) {
        platform::image::Picture picture;
        std::string error;
        if (!dir.Create("QVS-") || !platform::image::ReadPictureFile(Source(p.file), "RGB", picture, &error)) {
            ADD_FAILURE() << p.file << ": " << error;
            return;
        }
        facerig::Canvas c(side, side, 0);
        if (!platform::image::ResizePixels(picture.pixels.data(), picture.width, picture.height, "RGB", side, side, "BGRA",
                                           reinterpret_cast<uint8_t*>(c.px.data()), &error)) {
            ADD_FAILURE() << error;
            return;
        }
        const double k = double(side) / picture.width;
        file = dir.file("scaled.png");
        truth = {file.c_str(), p.leftEye * k, p.rightEye * k, p.mouth * k, side};
        photo = truth;
        photo.leftEye = photo.leftEye + shift, photo.rightEye = photo.rightEye + shift;
        if (edit) edit(c, truth);
        made = WriteFrameImage(file, c.px.data(), c.w, c.h, &error);
        EXPECT_TRUE(made) << error;
    }
    ScaledPhoto(ScaledPhoto&&) = delete;  // the photos name the file
};

// A frame's luma at (x, y).
double LumaAt(const std::vector<uint32_t>& frame, int side, int x, int y) {
    const uint32_t p = frame[size_t(y) * size_t(side) + size_t(x)];
    return 0.299 * double(p >> 16 & 255) + 0.587 * double(p >> 8 & 255) + 0.114 * double(p & 255);
}

// The fine texture of a frame over the pixels `in` picks: the root mean square of each
// pixel's luma less the mean of the 5 x 5 pixels around it.
template <class In>
double FineTexture(const std::vector<uint32_t>& frame, int side, In in) {
    double sum = 0;
    int count = 0;
    for (int y = 2; y + 2 < side; ++y)
        for (int x = 2; x + 2 < side; ++x) {
            if (!in(x, y)) continue;
            double mean = 0;
            for (int v = -2; v <= 2; ++v)
                for (int u = -2; u <= 2; ++u) mean += LumaAt(frame, side, x + u, y + v) / 25;
            const double off = LumaAt(frame, side, x, y) - mean;
            sum += off * off, ++count;
        }
    return count > 0 ? std::sqrt(sum / count) : 0;
}

// The largest change of a channel between two pixels.
int ChannelChange(uint32_t a, uint32_t b) {
    int most = 0;
    for (int k = 0; k < 24; k += 8) most = std::max(most, std::abs(int(a >> k & 255) - int(b >> k & 255)));
    return most;
}

// A shut lid is the photo's own upper lid brought down over the eye. On the bundled photo and
// on the face with glasses, made at 320 and at 1024 pixels, drawn at their size and (the
// large one) at 640, and with the eye landmarks 2 pixels off, in each eye's shut frame the
// lid (what changed, less 2 pixels at its border):
// - carries the photo's fine texture: at least 0.4 of that of the skin under the eye (rows
//   0.25 to 0.45 eye distances below its centre; the painted face has none to carry);
// - has the brightness of the photo's upper lid (rows 0.06 to 0.20 eye distances above the
//   eye's centre, lashes included), within 40 levels, and steps across its rows at most 1.4
//   times as steep (no streaks, no bars, no lash line hooking up at the corners; its lash
//   line, a larger part of it than of the photo's band, steps most);
// and under 6 % of the band above the lid fold changes.
TEST(FaceRender, AShutLidIsThePhotosOwnUpperLid) {
    const struct {
        Photo photo;
        int photoSide, frameSide;
        Point shift;
        bool painted;  // flat painted skin: no texture to carry (and the rim runs under the eye)
    } cases[] = {
        {kAstronaut, 320, 320, {0, 0}, false},   {kAstronaut, 320, 320, {0, 2}, false},  {kAstronaut, 320, 320, {-2, -2}, false},
        {kAstronaut, 1024, 1024, {0, 0}, false}, {kAstronaut, 1024, 640, {0, 0}, false}, {kAstronaut, 1024, 640, {2, 2}, false},
        {kGlasses, 320, 320, {0, 0}, true},      {kGlasses, 320, 320, {0, 2}, true},     {kGlasses, 320, 320, {-2, -2}, true},
        {kGlasses, 1024, 1024, {0, 0}, true},    {kGlasses, 1024, 640, {0, 0}, true},    {kGlasses, 1024, 640, {2, 2}, true},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.photo.file) + " at " + std::to_string(c.photoSide) + " drawn at " +
                                 std::to_string(c.frameSide) + ", eyes moved " + std::to_string(int(c.shift.x)) + "," +
                                 std::to_string(int(c.shift.y));
        SCOPED_TRACE(name);
        const ScaledPhoto scaled(c.photo, c.photoSide, c.shift);
        ASSERT_TRUE(scaled.made);
        Placed s(scaled.photo, c.frameSide, "data/faces/eyeball.bmp", true);
        facerig::Pose pose;
        pose.eyelids = 256;
        const int side = s.size;
        const std::vector<uint32_t> open = s.Render({}), shut = s.Render(pose);
        const double k = s.Scale(), d = std::hypot(scaled.truth.rightEye.x - scaled.truth.leftEye.x,
                                                     scaled.truth.rightEye.y - scaled.truth.leftEye.y) * k;
        for (const Point& e : {scaled.truth.leftEye, scaled.truth.rightEye}) {
            const double cx = e.x * k, cy = e.y * k;
            const auto rows = [&](int x, int y, double from, double to, double across) {
                return std::abs(x + 0.5 - cx) <= across * d && y + 0.5 - cy >= from * d && y + 0.5 - cy <= to * d;
            };
            const auto lid = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < side && y < side && rows(x, y, -0.3, 0.3, 0.4) &&
                       ChannelChange(open[size_t(y * side + x)], shut[size_t(y * side + x)]) > 10;
            };
            const auto inner = [&](int x, int y) {
                for (int v = -2; v <= 2; ++v)
                    for (int u = -2; u <= 2; ++u)
                        if (!lid(x + u, y + v)) return false;
                return true;
            };
            const auto band = [&](int x, int y) { return rows(x, y, -0.20, -0.06, 0.2); };
            double lidLuma = 0, bandLuma = 0, lidStep = 0, bandStep = 0;
            int lidCount = 0, bandCount = 0, lidSteps = 0, bandSteps = 0, fold = 0, foldChanged = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x + 1 < side; ++x) {
                    if (lid(x, y)) {
                        lidLuma += LumaAt(shut, side, x, y), ++lidCount;
                        if (lid(x + 1, y)) lidStep += std::abs(LumaAt(shut, side, x + 1, y) - LumaAt(shut, side, x, y)), ++lidSteps;
                    }
                    if (band(x, y)) {
                        bandLuma += LumaAt(open, side, x, y), ++bandCount;
                        if (band(x + 1, y)) bandStep += std::abs(LumaAt(open, side, x + 1, y) - LumaAt(open, side, x, y)), ++bandSteps;
                    }
                    if (rows(x, y, -0.30, -0.22, 0.25))
                        ++fold, foldChanged += ChannelChange(open[size_t(y * side + x)], shut[size_t(y * side + x)]) > 10;
                }
            ASSERT_GT(lidCount, int(0.02 * d * d));
            ASSERT_GT(lidSteps, 0);
            ASSERT_GT(bandSteps, 0);
            const double lidTexture = FineTexture(shut, side, inner);
            const double skinTexture = FineTexture(open, side, [&](int x, int y) { return rows(x, y, 0.25, 0.45, 0.2); });
            ASSERT_GT(skinTexture, 0);
            lidLuma /= lidCount, bandLuma /= bandCount, lidStep /= lidSteps, bandStep /= bandSteps;
            if (!c.painted) {
                EXPECT_GE(lidTexture, 0.4 * skinTexture) << "lid " << lidTexture << ", skin under the eye " << skinTexture;
            }
            EXPECT_LE(std::abs(lidLuma - bandLuma), 40) << "lid " << lidLuma << ", upper lid " << bandLuma;
            EXPECT_LE(lidStep, 1.4 * bandStep) << "lid " << lidStep << ", upper lid " << bandStep;
            EXPECT_LT(foldChanged, fold * 6 / 100);
            std::printf("%s, eye at %.0f,%.0f: fine texture %.2f of the skin's, luma %.1f off the upper lid's, steps %.2f of its, "
                        "%.1f %% changed above the fold\n",
                        name.c_str(), cx, cy, lidTexture / skinTexture, lidLuma - bandLuma, lidStep / bandStep,
                        100.0 * foldChanged / fold);
        }
    }
}

// The dark of the photo's lash line runs on a little past an eye's corners; the shut lid takes
// it down with it, so none of it is left standing at the lid's ends (a dark hook rising from
// the shut lash line at the corner). On the bundled photo at 320 and 1024 pixels, beside each
// corner (0.12 to 0.4 eye distances from the eye's centre, rows 0.12 above to 0.06 below it),
// no dark pixel of the photo (darker than 0.4 of the upper lid's band: lashes) is left unchanged
// within 0.03 eye distances of the lid's end along its row, above the lid's edge there.
TEST(FaceRender, AShutLidLeavesNoLashesStandingAtItsCorners) {
    for (const int side : {320, 1024}) {
        SCOPED_TRACE(side);
        const ScaledPhoto scaled(kAstronaut, side);
        ASSERT_TRUE(scaled.made);
        Placed s(scaled.photo, side, "data/faces/eyeball.bmp", true);
        facerig::Pose pose;
        pose.eyelids = 256;
        const std::vector<uint32_t> open = s.Render({}), shut = s.Render(pose);
        const double k = s.Scale(), d = std::hypot(scaled.truth.rightEye.x - scaled.truth.leftEye.x,
                                                     scaled.truth.rightEye.y - scaled.truth.leftEye.y) * k;
        const int near = std::max(int(0.03 * d), 1), soft = int(0.02 * d);  // (the lid's edge is as soft as the photo's)
        const auto changed = [&](int x, int y) {
            return x >= 0 && x < side && y >= 0 && y < side && ChannelChange(open[size_t(y * side + x)], shut[size_t(y * side + x)]) > 10;
        };
        for (const Point& e : {scaled.truth.leftEye, scaled.truth.rightEye}) {
            const double cx = e.x * k, cy = e.y * k;
            double band = 0;
            int bandCount = 0;
            for (int y = int(cy - 0.20 * d); y <= int(cy - 0.06 * d); ++y)
                for (int x = int(cx - 0.2 * d); x <= int(cx + 0.2 * d); ++x) band += LumaAt(open, side, x, y), ++bandCount;
            band /= std::max(bandCount, 1);
            // the lid's lowest changed row in a column
            const auto edge = [&](int x) {
                int low = -1;
                for (int y = int(cy - 0.3 * d); y <= int(cy + 0.3 * d); ++y)
                    if (changed(x, y)) low = y;
                return low;
            };
            int standing = 0, firstX = 0, firstY = 0;
            for (int y = int(cy - 0.12 * d); y <= int(cy + 0.06 * d); ++y)
                for (int x = int(cx - 0.4 * d); x <= int(cx + 0.4 * d); ++x) {
                    if (std::abs(x + 0.5 - cx) < 0.12 * d || changed(x, y) || LumaAt(shut, side, x, y) >= 0.4 * band) continue;
                    // the lid beside it, towards the eye's centre, reaching below it
                    const int inwards = x < cx ? 1 : -1;
                    bool beside = false;
                    for (int u = 1; u <= near && !beside; ++u) beside = changed(x + inwards * u, y) && edge(x + inwards * u) > y + soft;
                    if (beside && standing++ == 0) firstX = x, firstY = y;
                }
            EXPECT_EQ(standing, 0) << "eye at " << cx << "," << cy << ": " << standing << ", first at " << firstX << "," << firstY;
        }
    }
}

// The lid that comes down is the photo's own: a mole on the upper lid, between the fold and
// the lash line, comes down with it as the lid shuts, as dark as the photo has it, on the
// bundled photo at 320 and at 1024 pixels.
TEST(FaceRender, AMoleOnTheUpperLidComesDownWithIt) {
    for (const int side : {320, 1024}) {
        SCOPED_TRACE(side);
        const double pd = 59.0 * side / 256;  // the eye distance in the scaled photo
        const auto mole = [&](const Point& e) { return Point{e.x + 0.06 * pd, e.y - 0.12 * pd}; };
        const ScaledPhoto scaled(kAstronaut, side, {0, 0}, [&](facerig::Canvas& c, const Photo& p) {
            for (const Point& e : {p.leftEye, p.rightEye}) {
                const Point m = mole(e);
                for (int y = int(m.y - 0.05 * pd); y <= int(m.y + 0.05 * pd); ++y)
                    for (int x = int(m.x - 0.05 * pd); x <= int(m.x + 0.05 * pd); ++x) {
                        const double a = std::clamp(0.02 * pd + 0.5 - std::hypot(x + 0.5 - m.x, y + 0.5 - m.y), 0.0, 1.0);
                        uint32_t& q = c.px[size_t(y * c.w + x)];
                        q = facerig::Rgb((q >> 16 & 255) * (1 - a) + 90 * a, (q >> 8 & 255) * (1 - a) + 55 * a, (q & 255) * (1 - a) + 40 * a);
                    }
            }
        });
        ASSERT_TRUE(scaled.made);
        Placed s(scaled.photo, side, "data/faces/eyeball.bmp", true);
        facerig::Pose pose;
        pose.eyelids = 256;
        const std::vector<uint32_t> open = s.Render({}), shut = s.Render(pose);
        for (const Point& e : {scaled.truth.leftEye, scaled.truth.rightEye}) {
            const Point m = mole(e);
            // the mole's darkness: the mean luma of its middle under that of the skin beside it
            const auto darkness = [&](const std::vector<uint32_t>& frame, double y) {
                double in = 0, beside = 0;
                int ins = 0, besides = 0;
                for (int v = int(y - 0.01 * pd); v <= int(y + 0.01 * pd); ++v)
                    for (int u = int(m.x - 0.06 * pd); u <= int(m.x + 0.06 * pd); ++u) {
                        const double off = std::abs(u + 0.5 - m.x);
                        if (off <= 0.01 * pd) in += LumaAt(frame, side, u, v), ++ins;
                        else if (off >= 0.04 * pd) beside += LumaAt(frame, side, u, v), ++besides;
                    }
                return ins > 0 && besides > 0 ? beside / besides - in / ins : 0.0;
            };
            const double before = darkness(open, m.y);
            ASSERT_GT(before, 30);
            // shut: where down the column the mole is darkest, and how dark
            double lowest = m.y, most = 0;
            for (double y = m.y; y <= e.y + 0.2 * pd; y += 0.5)
                if (const double k = darkness(shut, y); k > most) most = k, lowest = y;
            EXPECT_GE(lowest - m.y, 0.03 * pd) << "the mole stays at " << m.y << ", darkest at " << lowest;
            EXPECT_GE(most, 0.5 * before) << "as dark as " << most << " of " << before;
            EXPECT_LT(darkness(shut, m.y), 0.5 * before);
        }
    }
}

// A spectacle rim that crosses the upper lid keeps its place on top of the lid while the lid
// slides down under it, half way and shut: the bundled photo with a thin dark rim painted
// across each upper lid, at 640 and at 1024 pixels (smaller, the lid's skin above its lashes
// is too few pixels high to tell a rim from a crease or a mole).
TEST(FaceRender, ARimAcrossTheLidKeepsItsPlace) {
    for (const int side : {640, 1024}) {
        SCOPED_TRACE(side);
        // per eye: the rim from above the fold's row down to near the lash line, to one side
        const auto ends = [](const Photo& p, const Point& e) {
            const double d = std::hypot(p.rightEye.x - p.leftEye.x, p.rightEye.y - p.leftEye.y);
            return std::pair<Point, Point>{{e.x - 0.13 * d, e.y - 0.24 * d}, {e.x - 0.06 * d, e.y - 0.07 * d}};
        };
        const double thick = 0.012 * 59 * side / 256;  // the rim's half thickness, in pixels (about 0.024 eye distances thick)
        const ScaledPhoto scaled(kAstronaut, side, {0, 0}, [&](facerig::Canvas& c, const Photo& p) {
            for (const Point& e : {p.leftEye, p.rightEye}) {
                const auto [a, b] = ends(p, e);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        const double ex = b.x - a.x, ey = b.y - a.y, t = std::clamp(((x + 0.5 - a.x) * ex + (y + 0.5 - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                        const double off = std::hypot(x + 0.5 - a.x - t * ex, y + 0.5 - a.y - t * ey);
                        if (off < thick + 0.5) {
                            const double cover = std::clamp(thick + 0.5 - off, 0.0, 1.0);
                            uint32_t& q = c.px[size_t(y * c.w + x)];
                            q = facerig::Rgb((q >> 16 & 255) * (1 - cover) + 40 * cover, (q >> 8 & 255) * (1 - cover) + 35 * cover,
                                             (q & 255) * (1 - cover) + 35 * cover);
                        }
                    }
            }
        });
        ASSERT_TRUE(scaled.made);
        Placed s(scaled.photo, side, "data/faces/eyeball.bmp", true);
        const std::vector<uint32_t> open = s.Render({});
        for (const int closure : {128, 256}) {
            SCOPED_TRACE(closure);
            facerig::Pose pose;
            pose.eyelids = closure;
            const std::vector<uint32_t> frame = s.Render(pose);
            if (closure == 256) s.Save("facerender-rim-shut-" + std::to_string(side) + ".png", frame);
            for (const Point& e : {scaled.truth.leftEye, scaled.truth.rightEye}) {
                const auto [a, b] = ends(scaled.truth, e);
                // the rim's middle line, clear of its ends
                int rim = 0, moved = 0, lidMoved = 0;
                for (double t = 0.15; t <= 0.85; t += 0.01) {
                    const int x = int(a.x + t * (b.x - a.x)), y = int(a.y + t * (b.y - a.y));
                    // (a rim pixel blended with the lid by a quarter or more)
                    ++rim, moved += ChannelChange(open[size_t(y * side + x)], frame[size_t(y * side + x)]) > 40;
                    // the lid beside it slides down (a little to the side, towards the eye's middle)
                    const int lx = x + int(0.08 * side * 59 / 256);
                    lidMoved += ChannelChange(open[size_t(y * side + lx)], frame[size_t(y * side + lx)]) > 4;
                }
                EXPECT_LE(moved, rim / 20) << "of " << rim;
                if (closure == 256) {
                    EXPECT_GE(lidMoved, rim / 4) << "of " << rim;
                }
            }
        }
    }
}

// Eyes open wider than the built-in face's, their white a cool grey and their iris a light
// blue, in pale skin about as colourful as they are (a portrait in a cool light): the model's
// openings are fitted to the eyes as the photo shows them, so that shut, the lids cover all of
// each eye (no white, no iris left inside its outline), at the sizes frames are made.
TEST(FaceRender, AShutLidCoversAnEyeOpenWiderThanTheFacesOwn) {
    facerig::FaceLook look;
    look.iris = facerig::Rgb(120, 160, 192), look.lids = 1.5;
    look.skin = facerig::Rgb(226, 204, 204), look.white = facerig::Rgb(158, 166, 180);
    const PaintedPhoto painted(look);
    ASSERT_TRUE(painted.made);
    const Photo& p = painted.photo;
    // bluer than grey (the white, the iris) or dark (the pupil)
    const auto eyeColoured = [](uint32_t c) {
        const double r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255, luma = 0.299 * r + 0.587 * g + 0.114 * b;
        return r - (g + b) / 2 < 0 || luma < 70;
    };
    for (int side : {256, 512}) {
        SCOPED_TRACE(side);
        Placed s(p, side, "data/faces/eyeball.bmp", true);
        const std::vector<uint32_t> open = s.Render({}), shut = s.Shut("facerender-wide-eyes-shut");
        for (const facerig::EyeOpening& e : painted.features.eyes) {
            std::vector<Point> outline{e.corners[0], e.upper[0], e.upper[1], e.upper[2], e.corners[1], e.lower[2], e.lower[1], e.lower[0]};
            for (Point& q : outline) q = q * s.Scale();
            const EyeLeft left = EyePixelsLeft(open, shut, side, {0, 0, side - 1.0, side - 1.0},
                                               [&](int x, int y) { return facerig::InsidePolygon(outline, x + 0.5, y + 0.5); },
                                               eyeColoured);
            EXPECT_GT(left.before, int(0.01 * s.EyeDistance() * s.EyeDistance()));
            EXPECT_EQ(left.after, 0) << left.where;
        }
    }
}

// Where the skin above an eye changes its shade from one side to the other (a shadow's edge
// across the lid), the shut lid carries the shadow's edge as the skin has it: no bar of
// another shade, no step between neighbouring pixels much steeper than the skin's own across
// it (resampled, a step may sharpen a little).
TEST(FaceRender, AShutLidChangesShadeGraduallyUnderAShadowsEdge) {
    const PaintedPhoto painted({}, [](facerig::Canvas& c, const facerig::Landmarks& l) {
        const double d = std::hypot(l.rightEye.x - l.leftEye.x, l.rightEye.y - l.leftEye.y);
        for (const Point& e : {l.leftEye, l.rightEye})
            for (int y = int(e.y - 0.35 * d); y < int(e.y - 0.1 * d); ++y)
                for (int x = int(e.x); x < int(e.x + 0.45 * d); ++x) {
                    uint32_t& p = c.px[size_t(y * c.w + x)];
                    p = facerig::Rgb((p >> 16 & 255) * 0.75, (p >> 8 & 255) * 0.75, (p & 255) * 0.75);
                }
    });
    ASSERT_TRUE(painted.made);
    const Photo& p = painted.photo;
    const auto luma = [](uint32_t c) { return 0.299 * double(c >> 16 & 255) + 0.587 * double(c >> 8 & 255) + 0.114 * double(c & 255); };
    for (int side : {256, 512}) {
        SCOPED_TRACE(side);
        Placed s(p, side, "data/faces/eyeball.bmp", true);
        const std::vector<uint32_t> open = s.Render({}), shut = s.Shut("facerender-shadow-shut");
        const double d = s.EyeDistance();
        for (const Point& e : {p.leftEye, p.rightEye}) {
            const int cx = int(e.x * s.Scale()), cy = int(e.y * s.Scale());
            // the steepest step between neighbouring pixels in a row: of the lid in its middle
            // (its ends fade into the photo), and of the skin it is made of across the shadow's edge
            const auto steepest = [&](const std::vector<uint32_t>& frame, double from, double to, bool lid, std::string& where) {
                double most = 0;
                for (int y = cy + int(from * d); y <= cy + int(to * d); ++y)
                    for (int x = cx - int(0.12 * d); x < cx + int(0.12 * d); ++x) {
                        const size_t at = size_t(y * side + x);
                        const double step = std::abs(luma(frame[at + 1]) - luma(frame[at]));
                        if ((lid && (open[at] == shut[at] || open[at + 1] == shut[at + 1])) || step <= most) continue;
                        most = step, where = std::to_string(x) + "," + std::to_string(y);
                    }
                return most;
            };
            std::string where, skinWhere;
            const double lid = steepest(shut, -0.06, 0.04, true, where), skin = steepest(open, -0.2, -0.08, false, skinWhere);
            EXPECT_GT(skin, 5) << skinWhere;
            EXPECT_LE(lid, 1.25 * skin) << "lid at " << where << ", skin at " << skinWhere;
        }
    }
}

TEST(FaceRender, EachExpressionChangesWhereItsNameSays) {
    Placed s(kSynthetic);
    const std::vector<uint32_t> neutral = s.Render({});
    const double d = s.EyeDistance();
    const Box brows{s.photo.leftEye.x - 0.45 * d, s.photo.leftEye.y - 0.65 * d, s.photo.rightEye.x + 0.45 * d,
                    s.photo.leftEye.y - 0.15 * d};
    const Box mouth{s.photo.mouth.x - 0.7 * d, s.photo.mouth.y - 0.3 * d, s.photo.mouth.x + 0.7 * d,
                    s.photo.mouth.y + 0.35 * d};
    Box face = s.FaceBox(3);
    face.y1 += 0.5 * d;  // an opening jaw goes below the neutral chin
    // expressions whose names promise a region: brows raised or lowered, mouth smiling or open
    const std::map<std::string, std::vector<const Box*>> promised = {
        {"Surprised", {&brows, &mouth}}, {"Sad", {&brows, &mouth}}, {"Angry", {&brows}},
        {"Happy", {&mouth}},             {"Shouting", {&mouth}},   {"Whistle", {&mouth}},
        {"Giggle", {&mouth}},            {"Frightened", {&brows}},
    };
    std::vector<uint32_t> sheet;
    for (int k = 1; k < s.show->ExpressionCount(); ++k) {
        facerig::Pose pose;
        pose.expression = s.show->ExpressionName(k);
        pose.level = 256;
        const std::vector<uint32_t> frame = s.Render(pose);
        sheet.insert(sheet.end(), frame.begin(), frame.end());
        const auto changed = Changed(neutral, frame, s.size);
        EXPECT_GT(changed.size(), 20u) << pose.expression;
        for (const auto& [x, y] : changed) ASSERT_TRUE(face.Contains(x, y)) << pose.expression << " " << x << "," << y;
        const auto it = promised.find(pose.expression);
        if (it == promised.end()) continue;
        for (const Box* b : it->second) {
            const size_t inside = size_t(std::count_if(changed.begin(), changed.end(), [&](const auto& q) {
                return b->Contains(q.first, q.second);
            }));
            EXPECT_GT(inside, 10u) << pose.expression << (b == &brows ? " brows" : " mouth");
        }
    }
    // one tall picture of every expression, for looking at
    const char* build = std::getenv("QV_BUILD_DIR");
    std::string error;
    WriteFrameImage(std::string(build ? build : ".") + "/facerender-expressions.png", sheet.data(), 256,
                    int(sheet.size() / 256), &error);
}

TEST(FaceRender, TheToolWritesAPicture) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("fr"));
    const std::string out = t.file("a.png");
    const std::string cmd = std::string(QV_FACERENDER_PATH) + " '" + Source(kAstronaut.file) + "' '" + out +
                            "' --eyes 99,103.5,158,106.5 --mouth 127,160 --height 200 --size 320,240";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_NE(std::system((std::string(QV_FACERENDER_PATH) + " 2>/dev/null").c_str()), 0);
    const std::string bad = std::string(QV_FACERENDER_PATH) + " '" + t.file("missing.png") + "' '" + t.file("b.bmp") +
                            "' --eyes 1,2,3,4 --mouth 5,6 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(t.file("b.bmp")));
}

// Runs the tool with a time limit; its exit status, what it wrote on stderr, its peak memory
// and the time it took.
struct ToolRun {
    int status = -1;
    std::string stderrText;
    long maxRssKiB = 0;
    double seconds = 0;
};

ToolRun RunTool(std::vector<std::string> args, const std::string& errFile) {
    ToolRun r;
    std::vector<char*> argv;
    args.insert(args.begin(), QV_FACERENDER_PATH);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, 2);
        alarm(60);  // a tool that loops is killed, not waited for
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.maxRssKiB = usage.ru_maxrss;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<uint8_t> text;
    platform::io::ReadFileBytes(errFile, text);
    r.stderrText.assign(text.begin(), text.end());
    return r;
}

// A photo of 8193 x 8193 pixels (one row and column past 2^26 pixels, a sparse file of 201 MB)
// is refused once, from its header: a clear error, quickly and in little memory.
TEST(FaceRender, TheToolRefusesAPhotoTooBigFromItsHeader) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("fr"));
    const std::string photo = t.file("huge.bmp");
    const int32_t side = 8193;
    const uint64_t stride = (uint64_t(side) * 3 + 3) & ~uint64_t(3), size = 54 + stride * side;
    uint8_t h[54] = {'B', 'M'};
    const auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    put(2, uint32_t(size)), put(10, 54), put(14, 40), put(18, side), put(22, side), put(26, 1 | 24 << 16);
    ASSERT_TRUE(platform::io::WriteFileAtomically(photo, {h, sizeof h}));
    std::filesystem::resize_file(photo, size);
    // the same tool stopping at the same place for a photo that is not there
    const ToolRun missing =
        RunTool({t.file("none.bmp"), t.file("out.png"), "--eyes", "99,103,158,106", "--mouth", "127,160"}, t.file("err"));
    EXPECT_EQ(missing.status, 1) << missing.stderrText;
    const ToolRun r = RunTool({photo, t.file("out.png"), "--eyes", "99,103,158,106", "--mouth", "127,160"}, t.file("err"));
    EXPECT_EQ(r.status, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("facerender: cannot read " + photo + ": picture of 8193 x 8193 pixels is out of range"),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_FALSE(std::filesystem::exists(t.file("out.png")));
    // well under 2 s and 100 MB in a release build; here no more memory than for no photo at
    // all (a sanitizer build starts bigger), where reading the pixels would take 201 MB
    EXPECT_LT(r.seconds, 10);
    EXPECT_LT(r.maxRssKiB, missing.maxRssKiB + 20 * 1024);
    std::printf("refused in %.2f s, peak memory %ld KiB (%ld KiB without a photo)\n", r.seconds, r.maxRssKiB,
                missing.maxRssKiB);
}

// Pictures past a side's limit, or past the area: refused with the size, no abort, and no
// temporary folder left behind.
TEST(FaceRender, TheToolRefusesWideAndHugePicturesAndLeavesNoFolder) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("fr"));
    const auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const auto crc = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // A 24-bit BMP header; the pixels are a hole in a sparse file.
    const auto bmp = [&](int32_t w, int32_t h) {
        std::vector<uint8_t> b(54, 0);
        const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
        b[0] = 'B', b[1] = 'M';
        put(b, 2, uint32_t(54 + stride * uint64_t(h)), 4), put(b, 10, 54, 4), put(b, 14, 40, 4);
        put(b, 18, uint32_t(w), 4), put(b, 22, uint32_t(h), 4), put(b, 26, 1, 2), put(b, 28, 24, 2);
        return std::pair{b, 54 + stride * uint64_t(h)};
    };
    const auto tga = [&](uint16_t w, uint16_t h) {
        std::vector<uint8_t> b(18, 0);
        b[2] = 2, put(b, 12, w, 2), put(b, 14, h, 2), b[16] = 24;
        return std::pair{b, 18 + uint64_t(w) * h * 3};
    };
    const auto png = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (uint32_t v : {w, h})
            for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
        for (uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);  // 8-bit RGB
        const uint32_t c = crc(b.data() + 12, 17);
        for (int i = 3; i >= 0; --i) b.push_back(uint8_t(c >> (8 * i)));
        return std::pair{b, uint64_t(b.size()) + uint64_t(w) * h * 3 / 1024};
    };
    struct Case {
        std::string name;
        std::pair<std::vector<uint8_t>, uint64_t> file;  // the header and the file's size
        std::string said;
    } cases[] = {
        {"wide.bmp", bmp(16385, 1), "16385 x 1 pixels is out of range"},
        {"tall.bmp", bmp(1, 16385), "1 x 16385 pixels is out of range"},
        {"huge.tga", tga(16385, 16385), "huge.tga"},
        {"huge.png", png(16385, 16385), "huge.png"},
        {"wide.tga", tga(16385, 1), "16385 x 1 pixels is out of range"},
    };
    const std::string temp = t.file("tmp");
    ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
    // The folder of an earlier run that was killed: its owner file is no longer locked.
    ASSERT_EQ(::mkdir((temp + "/QVR-killed").c_str(), 0700), 0);
    ASSERT_TRUE(platform::io::WriteFileAtomically(temp + "/QVR-killed/" + platform::io::PrivateTempDir::kOwnerFileName,
                                                  std::vector<uint8_t>{'1', '\n'}));
    const char* oldTemp = std::getenv("TMPDIR");
    const std::string savedTemp = oldTemp ? oldTemp : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    for (const Case& c : cases) {
        const std::string photo = t.file(c.name);
        ASSERT_TRUE(platform::io::WriteFileAtomically(photo, c.file.first));
        std::filesystem::resize_file(photo, c.file.second);
        const ToolRun r = RunTool({photo, t.file("out.png"), "--eyes", "99,103,158,106", "--mouth", "127,160"}, t.file("err"));
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.stderrText;
        EXPECT_EQ(r.stderrText.rfind("facerender: cannot read", 0), 0u) << r.stderrText;
        const size_t named = r.stderrText.find(photo);
        EXPECT_NE(named, std::string::npos) << r.stderrText;
        EXPECT_EQ(r.stderrText.find(photo, named + 1), std::string::npos) << "named twice: " << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.said), std::string::npos) << r.stderrText;
        EXPECT_FALSE(std::filesystem::exists(t.file("out.png"))) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(temp)) << c.name << ": a temporary folder is left";
    }
    if (oldTemp) ::setenv("TMPDIR", savedTemp.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// A texture that is missing or not a picture is an error that names it once and says why,
// and no output.
TEST(FaceRender, TheToolRefusesATextureItCannotRead) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("fr"));
    {
        FILE* f = std::fopen(t.file("text.bmp").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    struct Case {
        const char* option;
        std::string texture;
        const char* why;
    };
    const Case cases[] = {
        {"--eye-texture", t.file("missing.bmp"), "No such file or directory"},
        {"--mouth-texture", t.file("missing.bmp"), "No such file or directory"},
        {"--eye-texture", t.file("text.bmp"), "Truncated BMP header"},
        // a PNG: the renderer reads BMP and TGA
        {"--mouth-texture", Source(kAstronaut.file), "the renderer reads BMP and TGA textures"},
    };
    for (const Case& c : cases) {
        const std::string out = t.file("out.bmp"), err = t.file("err.txt");
        const std::string cmd = std::string(QV_FACERENDER_PATH) + " '" + Source(kSynthetic.file) + "' '" + out +
                                "' --eyes 96,113,155,113 --mouth 126,179 " + c.option + " '" + c.texture + "' 2>'" +
                                err + "'";
        EXPECT_NE(std::system(cmd.c_str()), 0) << c.option << " " << c.texture;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.option << " " << c.texture;
        std::string message;
        if (FILE* f = std::fopen(err.c_str(), "r")) {
            char line[512] = {};
            if (std::fgets(line, sizeof line, f)) message = line;
            std::fclose(f);
        }
        EXPECT_NE(message.find(std::string(c.option + 2, std::strchr(c.option + 2, '-')) + " texture"), std::string::npos)
            << message;
        const size_t named = message.find(c.texture);
        EXPECT_NE(named, std::string::npos) << message;
        EXPECT_EQ(message.find(c.texture, named + 1), std::string::npos) << "named twice: " << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
}

// Landmarks the photo cannot have: refused with the reason, nothing written.
TEST(FaceRender, TheToolRefusesLandmarksOutsideThePhoto) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("fr"));
    struct Case {
        const char* eyes;
        const char* mouth;
        const char* reason;
    };
    const Case cases[] = {
        {"300,113,355,113", "326,179", "first eye landmark (300, 113) is outside the photo of 256 x 256 pixels"},
        {"96,113,155,-2", "126,179", "second eye landmark (155, -2) is outside the photo"},
        {"96,113,155,113", "126,400", "mouth landmark (126, 400) is outside the photo"},
        {"nan,113,155,113", "126,179", "first eye landmark (nan, 113) is outside the photo"},
        {"96,113,98,113", "126,179", "the two eye landmarks are less than 4 pixels apart"},
        {"96,113,155,113", "126,115", "the mouth landmark lies on the line through the eyes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyes + std::string(" ") + c.mouth);
        const std::string out = t.file("out.bmp");
        const ToolRun r = RunTool({Source(kSynthetic.file), out, "--eyes", c.eyes, "--mouth", c.mouth}, t.file("err.txt"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.stderrText.find(c.reason), std::string::npos) << r.stderrText;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The open mouth's ends close as lips do: the opening narrows into a rounded end short of the
// lips' corners, where the lips meet as the photo has them, instead of running out in dark
// points that reach the corners.
TEST(FaceRender, TheOpenMouthEndsShortOfTheLipsCorners) {
    const Photo beard{"data/faces/synthetic-face-beard.png", {98.5, 115.0}, {156.2, 116.7}, {125.4, 180.4}};
    for (const Photo& p : {beard, kGlasses}) {
        Placed s(p, 320, "data/faces/eyeball.bmp", true);
        const uint32_t* photo = s.show->Context()->background;
        const Point left = s.pixels[size_t(face::kMouthOutline[0])], right = s.pixels[size_t(face::kMouthOutline[6])];
        const double width = std::hypot(right.x - left.x, right.y - left.y);
        const auto luma = [](uint32_t q) {
            return 0.299 * double((q >> 16) & 255) + 0.587 * double((q >> 8) & 255) + 0.114 * double(q & 255);
        };
        for (int height : {128, 255}) {
            facerig::Pose open;
            open.height = height;
            const std::vector<uint32_t> frame = s.Render(open);
            s.Save("facerender-mouth-corners-" + std::filesystem::path(p.file).stem().string() + "-" + std::to_string(height) + ".png",
                   frame);
            // the dark pixels of the opening nearest to either corner, as a share of the mouth's width
            double nearest = 1e9;
            int dark = 0;
            for (int y = 0; y < s.size; ++y)
                for (int x = 0; x < s.size; ++x) {
                    const size_t i = size_t(y * s.size + x);
                    if (luma(frame[i]) >= 60 || luma(photo[i]) - luma(frame[i]) < 40) continue;
                    ++dark;
                    const double qx = x + 0.5, qy = y + 0.5;
                    nearest = std::min({nearest, std::hypot(qx - left.x, qy - left.y), std::hypot(qx - right.x, qy - right.y)});
                }
            std::printf("%s, height %d: %d dark pixels, the nearest %.3f of the mouth's width from a corner\n", p.file, height,
                        dark, nearest / width);
            EXPECT_GT(dark, 50) << p.file << " height " << height;
            EXPECT_GE(nearest / width, 0.09) << p.file << " height " << height;
        }
    }
}

}  // namespace


