// Models made from photos, rendered in motion at 640 x 480: blinks close the lids over the
// eyes without moving the skin above them and pass through frames in between, what does not
// move (hair, forehead, cheeks, the face's outline) stays as the first frame has it, and the
// rendering ends with the eyes at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/DigitHelper.h"
#include "kernel/job/FrameWriter.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"
#include "kernel/job/tests/TestScript.h"
#include "kernel/model/TjmWriter.h"
#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "tools/tjmtool/ModelMaker.h"

namespace {

using kernel::testing::ReadBytes;
using kernel::testing::WriteScript;

std::string Source(const std::string& relative) { return kernel::testing::SourceFile(relative, "../../.."); }

// A 24-bit BMP frame (rows bottom-up).
struct Frame {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    int At(int x, int y, int k) const {
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        return bytes[54 + size_t(height - 1 - y) * stride + size_t(x) * 3 + size_t(k)];
    }
    bool Differs(const Frame& o, int x, int y, int threshold) const {
        for (int k = 0; k < 3; ++k)
            if (std::abs(At(x, y, k) - o.At(x, y, k)) > threshold) return true;
        return false;
    }
};

struct Box {
    double x0, y0, x1, y1;
    bool Contains(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The pixels of the box that differ by more than `threshold` in a channel, and how many
// pixels it holds.
std::pair<int, int> Changed(const Frame& a, const Frame& b, const Box& box, int threshold) {
    int changed = 0, all = 0;
    for (int y = std::max(0, int(box.y0)); y < std::min(a.height, int(box.y1)); ++y)
        for (int x = std::max(0, int(box.x0)); x < std::min(a.width, int(box.x1)); ++x, ++all)
            changed += a.Differs(b, x, y, threshold);
    return {changed, all};
}

TEST(MovingFrames, BlinksCloseTheLidsOnlyAndNothingOutsideTheMovingPartsChanges) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-moving-"));
    // 4:3 crops of the sample photos (256 x 192), so that every way of fitting the photo to
    // a 640 x 480 frame scales it by 2.5
    struct Sample {
        const char* photo;
        int top;  // the crop's first row
        double eyes[4], mouth[2];
    };
    const Sample samples[] = {
        {"data/faces/astronaut.png", 20, {99, 103.5, 158, 106.5}, {127, 160}},
        {"data/faces/synthetic-face.bmp", 40, {96.7, 113.9, 155.7, 113.9}, {126.2, 179.9}},
        // the rims of glasses run through the skin above the eyes: they stay still through a blink
        {"data/faces/synthetic-face-glasses.png", 40, {101.8, 115.4, 156.8, 118.2}, {126.1, 180.9}},
    };
    // the mouth opening and closing for eight seconds
    std::vector<kernel::testing::Key> keys;
    for (int t = 0; t < 8000; t += 200) keys.push_back({t, t % 400 ? 0 : 150, 128});
    const std::string script = WriteScript(dir.path() + "/s.tps", keys, 8000);
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.photo);
        platform::image::Picture picture;
        ASSERT_TRUE(platform::image::ReadPictureFile(Source(sample.photo), "RGB", picture));
        const int w = 256, h = 192;
        std::vector<uint8_t> crop(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            std::copy_n(picture.pixels.begin() + long((size_t(y + sample.top) * size_t(picture.width)) * 3), w * 3,
                        crop.begin() + long(size_t(y) * w * 3));
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(platform::image::EncodePicture(crop.data(), w, h, "RGB", platform::image::PictureFormat::Bmp, bmp));
        tjm::MakeOptions options;
        options.photo = dir.path() + "/photo.bmp";
        ASSERT_TRUE(platform::io::WriteFileAtomically(options.photo, bmp));
        for (int k = 0; k < 4; ++k) options.eyes[k] = sample.eyes[k] - (k % 2 ? sample.top : 0);
        options.mouth[0] = sample.mouth[0], options.mouth[1] = sample.mouth[1] - sample.top;
        tjm::TjmModel model;
        std::string why;
        ASSERT_TRUE(tjm::MakeModel(options, model, &why)) << why;
        const std::string modelPath = dir.path() + "/m.tjm";
        ASSERT_TRUE(tjm::WriteTjmFile(modelPath, model, &why)) << why;

        const auto render = [&](int width, int height, const std::string& name) {
            kernel::CRenderJob job{0, kernel::MakeJobServices()};
            job.InitPlayer();
            EXPECT_TRUE(job.CreateContext(256, 256));
            EXPECT_EQ(job.LoadTjm(modelPath.c_str()), 1);
            EXPECT_EQ(job.LoadTps(script.c_str()), 1);
            EXPECT_EQ(job.SetAnimation(25, width, height, 256, 1), 1);
            const std::string frames = dir.path() + "/" + name + ".bmp";
            EXPECT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
            std::vector<Frame> out;
            for (int i = 0;; ++i) {
                Frame f{{}, width, height};
                if (!platform::io::ReadFileBytes(FrameFileName(frames, i), f.bytes)) break;
                out.push_back(std::move(f));
            }
            return out;
        };
        const std::vector<Frame> frames = render(640, 480, "big");
        ASSERT_GT(frames.size(), 190u);
        // two renders of one job are the same, frame by frame
        const std::vector<Frame> small = render(320, 240, "a"), again = render(320, 240, "b");
        ASSERT_EQ(small.size(), again.size());
        for (size_t i = 0; i < small.size(); ++i) ASSERT_TRUE(small[i].bytes == again[i].bytes) << "frame " << i;

        const double s = 2.5;  // frame pixels per photo pixel
        const double ex[2] = {options.eyes[0] * s, options.eyes[2] * s}, ey[2] = {options.eyes[1] * s, options.eyes[3] * s};
        const double mx = options.mouth[0] * s, my = options.mouth[1] * s;
        const double d = std::hypot(ex[1] - ex[0], ey[1] - ey[0]), eyeY = (ey[0] + ey[1]) / 2;
        // what moves: the eyes and brows, the mouth and the jaw with the cheeks beside them
        const Box eyes{ex[0] - 0.7 * d, eyeY - 0.9 * d, ex[1] + 0.7 * d, eyeY + 0.4 * d};
        const Box mouth{mx - 1.25 * d, my - 0.8 * d, mx + 1.25 * d, my + 1.1 * d};
        int closedFrame = -1, mostClosed = 0;
        std::vector<int> eyeChanges;
        for (size_t i = 1; i < frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Frame &now = frames[i], &before = frames[i - 1], &first = frames[0];
            // the skin above each eye: at most a few pixels change from frame to frame
            for (int e = 0; e < 2; ++e) {
                const Box band{ex[e] - 0.25 * d, ey[e] - 0.30 * d, ex[e] + 0.25 * d, ey[e] - 0.22 * d};
                const auto [changed, all] = Changed(now, before, band, 24);
                EXPECT_LT(changed, all * 6 / 100) << "above eye " << e;
            }
            // nothing outside the moving parts changes at all
            int outside = 0;
            Box where{1e9, 1e9, -1, -1};
            for (int y = 0; y < now.height; ++y)
                for (int x = 0; x < now.width; ++x)
                    if (!eyes.Contains(x, y) && !mouth.Contains(x, y) && now.Differs(first, x, y, 0)) {
                        ++outside;
                        where = {std::min(where.x0, double(x)), std::min(where.y0, double(y)), std::max(where.x1, double(x)),
                                 std::max(where.y1, double(y))};
                    }
            EXPECT_EQ(outside, 0) << "in x " << where.x0 << ".." << where.x1 << ", y " << where.y0 << ".." << where.y1
                                  << " (eyes at y " << eyeY << ", mouth at " << mx << ", " << my << ")";
            int closed = 0;
            for (int e = 0; e < 2; ++e)
                closed += Changed(now, first, {ex[e] - 0.25 * d, ey[e] - 0.1 * d, ex[e] + 0.25 * d, ey[e] + 0.1 * d}, 24).first;
            eyeChanges.push_back(closed);
            if (closed > mostClosed) mostClosed = closed, closedFrame = int(i);
        }
        // the rendering ends with the eyes open and at rest, as the photo has them
        for (int e = 0; e < 2; ++e)
            EXPECT_EQ(Changed(frames.back(), frames[0], {ex[e] - 0.3 * d, ey[e] - 0.15 * d, ex[e] + 0.3 * d, ey[e] + 0.15 * d}, 24).first, 0)
                << "last frame, eye " << e;
        // a blink: the lids come down over a few frames and go up again over a few more
        ASSERT_GT(closedFrame, 2) << "no blink";
        const auto change = [&](int frame) { return eyeChanges[size_t(frame - 1)]; };
        int shutUntil = closedFrame;  // the lids stay shut for a frame or two
        while (shutUntil + 1 < int(frames.size()) && change(shutUntil + 1) == mostClosed) ++shutUntil;
        int down = 0, up = 0;
        for (int k = closedFrame - 1; k >= 1 && change(k) > 0 && change(k) < mostClosed; --k) ++down;
        for (int k = shutUntil + 1; k < int(frames.size()) && change(k) > 0 && change(k) < mostClosed; ++k) ++up;
        EXPECT_GE(down + up, 3) << "frame " << closedFrame;
        EXPECT_GE(up, 1) << "frame " << closedFrame;
    }
}

}  // namespace
