// Models made from photos open their mouths onto an inside that meets the lower lip with
// nothing lighter than both between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/job/RenderContext.h"
#include "kernel/job/tests/TestScript.h"
#include "kernel/player/FaceScene.h"
#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/RKContext.h"
#include "render/RKMath.h"
#include "render/RKShape.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/tjmtool/ModelMaker.h"
#include "tools/tjmtool/tests/SampleFaces.h"

namespace {

std::string Source(const std::string& relative) { return kernel::testing::SourceFile(relative, "../../.."); }

struct Point {
    double x, y;
};

// A model loaded into the player's face scene, drawn into a context of the given size.
class Player {
public:
    Player(const tjm::TjmModel& model, int width, int height) {
        EXPECT_TRUE(temp_.Create("qv-lips-"));
        scene_->SetWorkingFolder(temp_.path() + "/");
        context_ = kernel::CreateRenderContext(width, height);
        scene_->AttachContext(context_);
        EXPECT_EQ(scene_->LoadModel(model, render::DefaultSceneBytes()), 0);
    }
    ~Player() {
        scene_->UnloadModel();
        scene_->AttachContext(nullptr);
        kernel::DestroyRenderContext(context_);
    }
    CShow& Show() { return *scene_->Scene(); }

    // The frame of the mouth opened to `level` (RGB), and the posed lower lip's contour
    // points on the screen; with `lips`, the posed upper and lower lip as the smoothed lips
    // are drawn (their contour points and the points set between them), corner to corner.
    using Lips = std::array<std::vector<Point>, 2>;
    std::vector<uint32_t> Draw(int level, std::vector<Point>* lowerLip, Lips* lips = nullptr) {
        return DrawShape(level, 128, lowerLip, lips);
    }
    // The same with the mouth's height and width as the player poses them.
    std::vector<uint32_t> DrawShape(int height, int width, std::vector<Point>* lowerLip, Lips* lips = nullptr) {
        CShow& s = Show();
        s.ClearMorphs();
        if (height) s.AddFaceMorph("a", height, 1.0f, 1.88f, 0);
        if (width != 128) s.AddFaceMorph("i", width - 128, 1.2f, 0, 0);
        if (width > 128) s.AddFaceMorph("i", width - 128, 0, 2.64f, 0);
        s.ApplyMorphs();
        s.DrawScene(nullptr);
        const RKContext& c = *s.Context();
        float wv[16], m[16];
        rkMatrixMultiply(wv, c.world, c.view);
        rkMatrixMultiply(m, wv, c.projection);
        const auto screen = [&](float x, float y) {
            const float p[3] = {x, y, 0};
            float q[3];
            rkTransformPoint(q, p, m);
            const double hw = c.viewWidth / 2.0, hh = c.viewHeight / 2.0;
            return Point{q[0] * hw + hw + c.viewX, c.viewY + c.viewHeight - (q[1] * hh + hh)};
        };
        lowerLip->clear();
        const RKShape* face = s.FaceShape();
        const face::Contour& lower = face::kContours[5];
        for (int k = 0; k < lower.count; ++k) lowerLip->push_back(screen(face->vertices[lower.vertices[k]].x, face->vertices[lower.vertices[k]].y));
        for (int lip = 0; lips && lip < 2; ++lip) {
            const face::Contour& contour = face::kContours[4 + lip];
            float points[face::kMaxContourPoints][2], between[face::kMaxContourPoints][2];
            for (int k = 0; k < contour.count; ++k)
                points[k][0] = face->vertices[contour.vertices[k]].x, points[k][1] = face->vertices[contour.vertices[k]].y;
            CShow::ContourMidpoints(points, contour.count, between);
            (*lips)[size_t(lip)].clear();
            for (int k = 0; k < contour.count; ++k) {
                (*lips)[size_t(lip)].push_back(screen(points[k][0], points[k][1]));
                if (k + 1 < contour.count) (*lips)[size_t(lip)].push_back(screen(between[k][0], between[k][1]));
            }
        }
        std::vector<uint32_t> frame(c.colorBuffer, c.colorBuffer + size_t(c.width) * size_t(c.height));
        for (uint32_t& p : frame) p &= 0xFFFFFFu;
        s.RestoreMeshes();
        return frame;
    }

private:
    platform::diag::Capture quiet_;
    platform::io::PrivateTempDir temp_;
    std::unique_ptr<kernel::FaceScene> scene_ = kernel::MakeShowFaceScene();
    RKContext* context_ = nullptr;
};

double Luma(uint32_t p) { return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255); }

// The lip line: the Catmull-Rom curve through the contour points, sampled finely.
std::vector<Point> LipCurve(const std::vector<Point>& p) {
    std::vector<Point> out;
    const size_t n = p.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        const Point a = p[k > 0 ? k - 1 : 0], b = p[k], c = p[k + 1], d = p[k + 2 < n ? k + 2 : n - 1];
        for (int i = 0; i < 32; ++i) {
            const double t = i / 32.0, t2 = t * t, t3 = t2 * t;
            const auto at = [&](double a0, double b0, double c0, double d0) {
                return 0.5 * (2 * b0 + (c0 - a0) * t + (2 * a0 - 5 * b0 + 4 * c0 - d0) * t2 + (3 * b0 - a0 - 3 * c0 + d0) * t3);
            };
            out.push_back({at(a.x, b.x, c.x, d.x), at(a.y, b.y, c.y, d.y)});
        }
    }
    out.push_back(p.back());
    return out;
}

// The curve's y at x (the curve runs from left to right).
double CurveY(const std::vector<Point>& curve, double x) {
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
        const Point &a = curve[i], &b = curve[i + 1];
        if ((x >= a.x && x <= b.x) || (x >= b.x && x <= a.x))
            return b.x == a.x ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    return curve.back().y;
}

using tjm::testing::SampleFace;
const SampleFace kSamples[] = {tjm::testing::kGlasses, tjm::testing::kTeeth, tjm::testing::kAstronaut};

tjm::TjmModel MakeFrom(const SampleFace& sample) {
    tjm::TjmModel model;
    std::string why;
    EXPECT_TRUE(tjm::MakeModel(tjm::testing::OptionsFor(sample, Source(sample.photo)), model, &why)) << why;
    return model;
}

// A sample photo as a camera takes it: scaled up to 1024 x 1024 pixels, with a grain of every
// pixel of its own; and the model of that photo scaled down to side x side pixels (a PNG in
// `folder`), its landmarks scaled with it.
tjm::TjmModel MakeAtSize(const SampleFace& sample, int side, const std::string& folder) {
    constexpr int kCamera = 1024;
    tjm::TjmModel model;
    platform::image::Picture photo;
    EXPECT_TRUE(platform::image::ReadPictureFile(Source(sample.photo), "RGB", photo));
    std::vector<uint8_t> camera(size_t(kCamera) * kCamera * 3), scaled(size_t(side) * size_t(side) * 3), png;
    EXPECT_TRUE(platform::image::ResizePixels(photo.pixels.data(), photo.width, photo.height, "RGB", kCamera, kCamera, "RGB",
                                              camera.data()));
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 4);
    for (uint8_t& c : camera) c = uint8_t(std::clamp(std::lround(c + grain(random)), 0l, 255l));
    EXPECT_TRUE(platform::image::ResizePixels(camera.data(), kCamera, kCamera, "RGB", side, side, "RGB", scaled.data()));
    EXPECT_TRUE(platform::image::EncodePicture(scaled.data(), side, side, "RGB", platform::image::PictureFormat::Png, png));
    tjm::MakeOptions options = tjm::testing::OptionsFor(sample, folder + "/photo-" + std::to_string(side) + ".png");
    EXPECT_TRUE(platform::io::WriteFileAtomically(options.photo, png));
    const double sx = double(side) / photo.width, sy = double(side) / photo.height;
    for (int k = 0; k < 4; k += 2) options.eyes[k] *= sx, options.eyes[k + 1] *= sy;
    options.mouth[0] *= sx, options.mouth[1] *= sy;
    std::string why;
    EXPECT_TRUE(tjm::MakeModel(options, model, &why)) << why;
    return model;
}

// The widest-open mouth of a model made from a photo, with its own inner mouth: in the
// middle of the opening, along the lower lip, no band lighter than both the lip below it and
// the inside above it (a seam of light where the inside meets the lip).
TEST(MouthOutline, TheOpenMouthMeetsTheLowerLipWithoutASeam) {
    for (const SampleFace& sample : kSamples) {
        SCOPED_TRACE(sample.photo);
        const tjm::TjmModel model = MakeFrom(sample);
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{320, 240}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            Player player(model, w, h);
            std::vector<Point> lip;
            const std::vector<uint32_t> frame = player.Draw(255, &lip);
            const auto luma = [&](double x, double y) { return Luma(frame[size_t(std::lround(y)) * size_t(w) + size_t(std::lround(x))]); };
            const std::vector<Point> curve = LipCurve(lip);
            // the mouth's height at rest is nothing: how far the lip came down sets the scale
            const double drop = (lip[3].y - std::min(lip.front().y, lip.back().y));
            ASSERT_GT(drop, 8) << "the mouth opens";
            int columns = 0, seams = 0;
            for (double x = std::ceil(lip[1].x); x <= lip[5].x; ++x) {
                const double y = CurveY(curve, x);
                double inside = 0, band = 0;
                for (double dy = 0.3 * drop; dy >= 0.12 * drop; --dy) inside = std::max(inside, luma(x, y - dy));
                for (double dy = -1; dy <= 0.1 * drop; ++dy) band = std::max(band, luma(x, y - dy));
                const double below = luma(x, y + std::max(3.0, 0.1 * drop));
                ++columns;
                seams += band > std::max(inside, below) + 20;
            }
            EXPECT_LT(seams, columns / 10) << seams << " of " << columns << " columns show a light seam";
        }
    }
}


// The widest-open mouth's lower edge, where a vivid inner mouth gives way to the lower lip,
// follows the lip's curve rather than the straight chords between its contour points:
// measured column by column (to a fraction of a pixel, from how much of each pixel shows the
// inside), lines fitted to the edge on either side of each middle point of the lip turn by
// far less than the chords that meet there.
TEST(MouthOutline, TheOpenMouthsLowerEdgeHasNoCorners) {
    std::vector<uint8_t> green;
    {
        std::vector<uint8_t> rgb(size_t(64) * 64 * 3);
        for (size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = 255;
        ASSERT_TRUE(platform::image::EncodePicture(rgb.data(), 64, 64, "RGB", platform::image::PictureFormat::Jpeg, green));
    }
    for (const SampleFace& sample : kSamples) {
        SCOPED_TRACE(sample.photo);
        tjm::TjmModel model = MakeFrom(sample);
        model.mouthJpeg = green;
        Player player(model, 640, 480);
        std::vector<Point> lip;
        const std::vector<uint32_t> frame = player.Draw(255, &lip);
        const int w = 640;
        // how much of the pixel shows the green inside (0 .. 1)
        const auto inside = [&](int x, int y) {
            const uint32_t p = frame[size_t(y) * size_t(w) + size_t(x)];
            const double r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            return std::clamp((g - std::max(r, b)) / 200.0, 0.0, 1.0);
        };
        const std::vector<Point> curve = LipCurve(lip);
        std::vector<Point> edge;
        for (int x = int(std::ceil(lip[1].x)); x <= int(lip[5].x); ++x) {
            const int y = int(CurveY(curve, x + 0.5));
            int top = y - 10;
            while (top < y && inside(x, top) < 1) ++top;
            if (top >= y) continue;
            double e = top;
            for (int k = top; k < y + 8; ++k) e += inside(x, k);
            edge.push_back({x + 0.5, e});
        }
        ASSERT_GT(edge.size(), size_t(lip[5].x - lip[1].x) * 3 / 4) << "the inside shows along the lower lip";
        // at each of the lip's middle points, the turn between lines fitted to the edge on
        // either side of it, against the turn of the chords that meet there
        const auto direction = [&](double x0, double x1) {
            double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (const Point& p : edge)
                if (p.x >= x0 && p.x <= x1) ++n, sx += p.x, sy += p.y, sxx += p.x * p.x, sxy += p.x * p.y;
            return n < 4 ? std::nan("") : std::atan((n * sxy - sx * sy) / (n * sxx - sx * sx));
        };
        const auto angle = [](const Point& a, const Point& b) { return std::atan2(b.y - a.y, b.x - a.x); };
        const double degrees = 180 / 3.14159265358979;
        int measured = 0;
        double ratios = 0;
        std::string turns;
        for (size_t k = 2; k + 2 < lip.size(); ++k) {
            const double chords = std::abs(angle(lip[k], lip[k + 1]) - angle(lip[k - 1], lip[k]));
            if (chords * degrees < 8) continue;  // hardly a corner to see
            const double half = 0.45 * std::min(lip[k].x - lip[k - 1].x, lip[k + 1].x - lip[k].x);
            const double turn = std::abs(direction(lip[k].x + 1, lip[k].x + half) - direction(lip[k].x - half, lip[k].x - 1));
            ASSERT_FALSE(std::isnan(turn)) << "the edge is not found beside point " << k;
            ++measured, ratios += turn / chords;
            char text[40];
            std::snprintf(text, sizeof text, " %.0f of %.0f", turn * degrees, chords * degrees);
            turns += text;
        }
        ASSERT_GT(measured, 0);
        // a polygon turns by all of its chords' turn at its corners; a curve through the
        // points spreads it along the lip
        EXPECT_LT(ratios / measured, 0.75) << "the edge's turns at the lip's points against the chords', in degrees:" << turns;
    }
}

// A nearly closed mouth parts along its lip line from corner to corner: in (nearly) every
// column where the lips part, the darkest drawn pixels near the line between them lie on it
// (within a pixel or so, or between the lips where they part further than that) and are clearly
// darker than the lips on either side, however thin the parting: a parting thinner than a
// pixel shows as a faint line, not as nothing, and nowhere as a straight chord where the
// line bends.
TEST(MouthOutline, ANearlyClosedMouthPartsAlongItsLipLine) {
    const struct {
        const SampleFace* sample;
        int width, height;
    } views[] = {{&tjm::testing::kGlasses, 320, 240},   {&tjm::testing::kGlasses, 512, 512},
                 {&tjm::testing::kGlasses, 256, 256},   {&tjm::testing::kAstronaut, 320, 240},
                 {&tjm::testing::kAstronaut, 512, 512}, {&tjm::testing::kAstronaut, 256, 256}};
    const tjm::TjmModel glasses = MakeFrom(tjm::testing::kGlasses), astronaut = MakeFrom(tjm::testing::kAstronaut);
    for (const auto& view : views) {
        const int w = view.width, h = view.height;
        Player player(view.sample == &tjm::testing::kGlasses ? glasses : astronaut, w, h);
        for (int level : {8, 16, 24, 32, 40}) {
            SCOPED_TRACE(std::string(view.sample->photo) + " " + std::to_string(w) + "x" + std::to_string(h) + " level " +
                         std::to_string(level));
            std::vector<Point> lowerLip, middle;
            Player::Lips lips;
            const std::vector<uint32_t> frame = player.Draw(level, &lowerLip, &lips);
            const auto luma = [&](int x, int y) { return y < 0 || y >= h ? 255.0 : Luma(frame[size_t(y) * size_t(w) + size_t(x)]); };
            for (size_t k = 0; k < lips[0].size(); ++k)
                middle.push_back({(lips[0][k].x + lips[1][k].x) / 2, (lips[0][k].y + lips[1][k].y) / 2});
            const std::vector<Point> line = LipCurve(middle), upper = LipCurve(lips[0]), lower = LipCurve(lips[1]);
            int columns = 0, missed = 0;
            std::string misses;
            // the corners themselves are the photo's (its own shadows there)
            const double margin = 0.04 * (middle.back().x - middle.front().x);
            for (int x = int(std::ceil(middle.front().x + margin)); x + 0.5 < middle.back().x - margin; ++x) {
                const double y = CurveY(line, x + 0.5), gap = CurveY(lower, x + 0.5) - CurveY(upper, x + 0.5);
                if (gap < 0.2) continue;  // the lips hardly part here
                // a column crosses the line well only where it runs more along than down
                if (std::abs(CurveY(line, x + 1.5) - CurveY(line, x - 0.5)) > 2 * 0.6) continue;
                // the darkest pixels near the line (the middle of a run as dark)
                const int top = int(std::floor(y - gap / 2 - 2.5)), bottom = int(std::floor(y + gap / 2 + 2.5));
                double darkest = 1e9, rows = 0, count = 0;
                for (int r = top; r <= bottom; ++r) darkest = std::min(darkest, luma(x, r));
                for (int r = top; r <= bottom; ++r)
                    if (luma(x, r) <= darkest + 4) rows += r + 0.5, ++count;
                const double at = rows / count - y;
                const double lipsLuma = std::min(luma(x, int(std::floor(y - gap / 2)) - 3), luma(x, int(std::floor(y + gap / 2)) + 3));
                ++columns;
                const bool isFaint = darkest > lipsLuma - 20, isOff = std::abs(at) > std::max(1.25, gap / 2 + 0.5);
                if (isFaint || isOff) {
                    ++missed;
                    char text[64];
                    std::snprintf(text, sizeof text, " x %d: %+.1f px, %.0f darker;", x, at, lipsLuma - darkest);
                    misses += text;
                }
            }
            ASSERT_GT(columns, (middle.back().x - middle.front().x) / 2) << "the lips part along half the mouth or more";
            EXPECT_LE(missed, columns / 10) << missed << " of " << columns << " columns show no dark parting on the line:"
                                            << misses;
        }
    }
}

// The mouth moves alike whatever the photo's pixel size: the model of a photo at 1024 pixels
// and that of the same photo at 320, drawn at 320 x 320 through the mouth shapes of speech,
// change the mouth's box from the rest frame alike (PSNR of the two changes).
TEST(MouthOutline, TheMouthMovesAlikeOnModelsOfEveryPhotoSize) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-sizes-"));
    // (height, width) of a spoken sentence's mouth keys, the rest first
    const std::pair<int, int> speech[] = {{0, 128},  {24, 128}, {90, 136},  {170, 128}, {255, 118}, {210, 150},
                                          {60, 176}, {8, 128},  {130, 96},  {240, 128}, {40, 160},  {16, 128}};
    for (const SampleFace* sample : {&tjm::testing::kAstronaut, &tjm::testing::kGlasses}) {
        SCOPED_TRACE(sample->photo);
        const tjm::TjmModel small = MakeAtSize(*sample, 320, dir.path()), large = MakeAtSize(*sample, 1024, dir.path());
        Player a(small, 320, 320), b(large, 320, 320);
        std::vector<Point> lip, other;
        const std::vector<uint32_t> restA = a.DrawShape(0, 128, &lip), restB = b.DrawShape(0, 128, &other);
        // the mouth's box: its corners, widened, from above the upper lip to below the
        // lowest the jaw takes the lower lip
        const double left = lip.front().x, right = lip.back().x, width = right - left, y = (lip.front().y + lip.back().y) / 2;
        ASSERT_GT(width, 20);
        const int x0 = int(left - 0.2 * width), x1 = int(right + 0.2 * width);
        const int y0 = int(y - 0.4 * width), y1 = int(y + 0.8 * width);
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 < 320 && y1 < 320);
        std::string figures;
        double worst = 99;
        for (const auto& [height, wide] : speech) {
            const std::vector<uint32_t> fa = a.DrawShape(height, wide, &other), fb = b.DrawShape(height, wide, &other);
            double sum = 0;
            size_t n = 0;
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const size_t at = size_t(py) * 320 + size_t(px);
                    for (int k = 0; k < 24; k += 8, ++n) {
                        const auto c = [&](const std::vector<uint32_t>& f) { return double((f[at] >> k) & 255); };
                        const double d = (c(fa) - c(restA)) - (c(fb) - c(restB));
                        sum += d * d;
                    }
                }
            const double psnr = sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
            worst = std::min(worst, psnr);
            char text[48];
            std::snprintf(text, sizeof text, " (%d, %d) %.1f dB;", height, wide, psnr);
            figures += text;
        }
        EXPECT_GE(worst, 28) << "the changes of the mouth's box agree by:" << figures;
    }
}

// A nearly closed mouth parts onto the inside of the mouth: what shows through the parting is
// the inner mouth's own shade, never darker than the darkest of the model's mouth picture (a
// black stroke along the lips reads as a drawn line, not as lips apart).
TEST(MouthOutline, ANearlyClosedMouthShowsTheInsidesShadeNotBlack) {
    for (const SampleFace* sample : {&tjm::testing::kAstronaut, &tjm::testing::kGlasses}) {
        const tjm::TjmModel model = MakeFrom(*sample);
        platform::image::Picture inside;
        ASSERT_TRUE(platform::image::DecodePicture(model.mouthJpeg, platform::image::PictureFormat::Jpeg, "RGB", inside));
        double darkest = 255;
        for (size_t i = 0; i + 2 < inside.pixels.size(); i += 3)
            darkest = std::min(darkest, 0.299 * inside.pixels[i] + 0.587 * inside.pixels[i + 1] + 0.114 * inside.pixels[i + 2]);
        Player player(model, 320, 240);
        std::vector<Point> lip;
        const std::vector<uint32_t> rest = player.Draw(0, &lip);
        for (int level : {12, 20, 28, 36}) {
            SCOPED_TRACE(std::string(sample->photo) + " level " + std::to_string(level));
            const std::vector<uint32_t> frame = player.Draw(level, &lip);
            int black = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                black += frame[i] != rest[i] && Luma(frame[i]) < darkest - 4 && Luma(frame[i]) < Luma(rest[i]) - 4;
            EXPECT_EQ(black, 0) << "pixels darker than the inside's darkest, " << darkest;
        }
    }
}

}  // namespace
