// Models made from photos, and from changed copies of them, start every rendering with the
// photo itself; made without a mouth picture, they open their mouths onto an inside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/DigitHelper.h"
#include "kernel/job/FrameWriter.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"
#include "kernel/job/tests/TestScript.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/voice/LipSyncKeys.h"
#include "lipsync/tests/TestWav.h"
#include "platform/diag/Diagnostics.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/wave/WavFile.h"
#include "render/demo/FrameImage.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/facerender/FaceFeatures.h"
#include "tools/facerender/FacePaint.h"
#include "tools/tjmtool/ModelMaker.h"
#include "tools/tjmtool/tests/SampleFaces.h"

namespace {

using kernel::testing::WriteScript;

std::string Source(const std::string& relative) { return kernel::testing::SourceFile(relative, "../../.."); }
using kernel::testing::ReadBytes;

// A sample photo, or a copy of it mirrored, cropped, scaled or rolled (about its centre),
// with the three landmarks carried along.
struct Photo {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    double eyes[4] = {}, mouth[2] = {};
};

struct Change {
    const char* name;
    bool mirror = false;
    double scale = 1, roll = 0;
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;  // the part kept (of the scaled size); 0: all
};

Photo Transformed(const Photo& in, const Change& c) {
    // (sides of a multiple of 4, as the model maker takes them)
    const int sw = 4 * int(std::lround(in.width * c.scale / 4)), sh = 4 * int(std::lround(in.height * c.scale / 4));
    Photo out;
    out.width = c.cropW ? c.cropW : sw, out.height = c.cropH ? c.cropH : sh;
    const double cx = (in.width - 1) / 2.0, cy = (in.height - 1) / 2.0, ox = (sw - 1) / 2.0, oy = (sh - 1) / 2.0;
    const double cs = std::cos(c.roll), sn = std::sin(c.roll);
    // where a point of the photo lands in the copy
    const auto forward = [&](double x, double y, double* X, double* Y) {
        if (c.mirror) x = in.width - 1 - x;
        const double dx = x - cx, dy = y - cy;
        *X = (cs * dx - sn * dy) * c.scale + ox - c.cropX;
        *Y = (sn * dx + cs * dy) * c.scale + oy - c.cropY;
    };
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double dx = (x + c.cropX - ox) / c.scale, dy = (y + c.cropY - oy) / c.scale;
            double sx = cs * dx + sn * dy + cx, sy = -sn * dx + cs * dy + cy;
            if (c.mirror) sx = in.width - 1 - sx;
            sx = std::clamp(sx, 0.0, in.width - 1.0), sy = std::clamp(sy, 0.0, in.height - 1.0);
            const int x0 = std::min(int(sx), in.width - 2), y0 = std::min(int(sy), in.height - 2);
            const double fx = sx - x0, fy = sy - y0;
            for (int k = 0; k < 3; ++k) {
                const auto p = [&](int px, int py) { return double(in.rgb[(size_t(py) * size_t(in.width) + size_t(px)) * 3 + size_t(k)]); };
                const double v = (p(x0, y0) * (1 - fx) + p(x0 + 1, y0) * fx) * (1 - fy) +
                                 (p(x0, y0 + 1) * (1 - fx) + p(x0 + 1, y0 + 1) * fx) * fy;
                out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(k)] = uint8_t(std::lround(v));
            }
        }
    forward(in.eyes[0], in.eyes[1], &out.eyes[0], &out.eyes[1]);
    forward(in.eyes[2], in.eyes[3], &out.eyes[2], &out.eyes[3]);
    forward(in.mouth[0], in.mouth[1], &out.mouth[0], &out.mouth[1]);
    if (c.mirror) {  // the eye on the left of the picture comes first
        std::swap(out.eyes[0], out.eyes[2]);
        std::swap(out.eyes[1], out.eyes[3]);
    }
    return out;
}

// PSNR of frame (a 24-bit BMP, rows bottom-up) against the photo over a box, in dB (99
// when they are equal).
double BoxPsnr(const std::vector<uint8_t>& bmp, const Photo& p, double x0, double y0, double x1, double y1) {
    const int left = std::max(0, int(x0)), top = std::max(0, int(y0));
    const int right = std::min(p.width, int(x1)), bottom = std::min(p.height, int(y1));
    const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
    double sum = 0;
    size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int k = 0; k < 3; ++k, ++n) {
                const double a = bmp[54 + size_t(p.height - 1 - y) * stride + size_t(x) * 3 + size_t(2 - k)];
                const double b = p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(k)];
                sum += (a - b) * (a - b);
            }
    if (n == 0) return 0;
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// Models made from the sample photos and from changed copies of them start every rendering
// with the photo itself: the face, each eye and the mouth as the photo has them.
TEST(RestFrame, TheFirstFrameIsThePhotoForEveryModelMadeFromOne) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-rest-"));
    struct Sample {
        const char* photo;
        double eyes[4], mouth[2];
    };
    const Sample samples[] = {
        {"data/faces/synthetic-face.bmp", {96.7, 113.9, 155.7, 113.9}, {126.2, 179.9}},
        {"data/faces/astronaut.png", {99, 103.5, 158, 106.5}, {127, 160}},
    };
    const Change changes[] = {
        {"as made"},
        {"mirrored", true},
        {"cropped", false, 1, 0, 20, 12, 216, 232},
        {"scaled 0.8", false, 0.8},
        {"scaled 1.25", false, 1.25},
        {"rolled 0.1", false, 1, 0.1},
        {"rolled -0.1, mirrored, scaled 1.1", true, 1.1, -0.1},
    };
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 200, 160}, {300, 0, 128}}, 400);
    for (const Sample& sample : samples) {
        Photo photo;
        platform::image::Picture picture;
        ASSERT_TRUE(platform::image::ReadPictureFile(Source(sample.photo), "RGB", picture)) << sample.photo;
        photo.width = picture.width, photo.height = picture.height, photo.rgb = std::move(picture.pixels);
        std::copy(sample.eyes, sample.eyes + 4, photo.eyes);
        std::copy(sample.mouth, sample.mouth + 2, photo.mouth);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(sample.photo) + ", " + change.name);
            const Photo p = Transformed(photo, change);
            std::vector<uint8_t> bmp;
            ASSERT_TRUE(platform::image::EncodePicture(p.rgb.data(), p.width, p.height, "RGB",
                                                       platform::image::PictureFormat::Bmp, bmp));
            tjm::MakeOptions options;
            options.photo = dir.path() + "/photo.bmp";
            ASSERT_TRUE(platform::io::WriteFileAtomically(options.photo, bmp));
            std::copy(p.eyes, p.eyes + 4, options.eyes);
            std::copy(p.mouth, p.mouth + 2, options.mouth);
            options.mouthTexture = Source("data/faces/mouth.bmp");
            tjm::TjmModel model;
            std::string why;
            ASSERT_TRUE(tjm::MakeModel(options, model, &why)) << why;
            const std::string modelPath = dir.path() + "/m.tjm";
            ASSERT_TRUE(tjm::WriteTjmFile(modelPath, model, &why)) << why;

            kernel::CRenderJob job{0, kernel::MakeJobServices()};
            job.InitPlayer();
            ASSERT_TRUE(job.CreateContext(256, 256));
            ASSERT_EQ(job.LoadTjm(modelPath.c_str()), 1);
            ASSERT_EQ(job.LoadTps(script.c_str()), 1);
            ASSERT_EQ(job.SetAnimation(10, p.width, p.height, 256, 1), 1);
            const std::string frames = dir.path() + "/f.bmp";
            ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);
            const std::vector<uint8_t> first = ReadBytes(FrameFileName(frames, 0));
            ASSERT_EQ(first.size(), 54 + ((size_t(p.width) * 3 + 3) & ~size_t(3)) * size_t(p.height));

            const double d = std::hypot(p.eyes[2] - p.eyes[0], p.eyes[3] - p.eyes[1]);
            const double eyeY = (p.eyes[1] + p.eyes[3]) / 2;
            EXPECT_GE(BoxPsnr(first, p, std::min(p.eyes[0], p.eyes[2]) - 0.5 * d, eyeY - 0.6 * d,
                              std::max(p.eyes[0], p.eyes[2]) + 0.5 * d, p.mouth[1] + 0.6 * d),
                      35) << "face";
            for (int e = 0; e < 2; ++e)
                EXPECT_GE(BoxPsnr(first, p, p.eyes[2 * e] - 0.45 * d, p.eyes[2 * e + 1] - 0.25 * d,
                                  p.eyes[2 * e] + 0.45 * d, p.eyes[2 * e + 1] + 0.25 * d),
                          32) << "eye " << e;
            EXPECT_GE(BoxPsnr(first, p, p.mouth[0] - 0.7 * d, p.mouth[1] - 0.35 * d, p.mouth[0] + 0.7 * d,
                              p.mouth[1] + 0.35 * d),
                      30) << "mouth";
            // the open mouth of the first key shows on the next frame
            EXPECT_LT(BoxPsnr(ReadBytes(FrameFileName(frames, 1)), p, p.mouth[0] - 0.7 * d, p.mouth[1] - 0.35 * d,
                              p.mouth[0] + 0.7 * d, p.mouth[1] + 0.35 * d),
                      30) << "open mouth";
        }
    }
}

// The astronaut photo (square) with its landmarks; empty when it cannot be read.
Photo AstronautPhoto() {
    Photo photo;
    platform::image::Picture picture;
    EXPECT_TRUE(platform::image::ReadPictureFile(Source("data/faces/astronaut.png"), "RGB", picture));
    photo.width = picture.width, photo.height = picture.height, photo.rgb = std::move(picture.pixels);
    const double eyes[4] = {99, 103.5, 158, 106.5}, mouth[2] = {127, 160};
    std::copy(eyes, eyes + 4, photo.eyes);
    std::copy(mouth, mouth + 2, photo.mouth);
    return photo;
}

// A photo larger than a model keeps is fitted at the size kept: its model is the model of its
// copy at that size (the same texture size, the face in the same place) and the features
// found come back in the photo's own pixels; a photo of a width that is no multiple of 4
// pixels makes a model as well.
TEST(RestFrame, ALargePhotoMakesTheModelOfItsCopyAtTheSizeKept) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-kept-"));
    const Photo astronaut = AstronautPhoto();
    ASSERT_GT(astronaut.width, 0);
    using platform::image::PictureFormat;
    struct Case {
        const char* name;
        Change change;
        PictureFormat format;
        int keptWidth, keptHeight;  // the model's face texture
    } cases[] = {
        {"PNG of 1536 x 1536", {"scaled 6", false, 6}, PictureFormat::Png, 1024, 1024},
        {"JPEG of 2048 x 1536", {"scaled 8, cropped", false, 8, 0, 0, 256, 2048, 1536}, PictureFormat::Jpeg, 1024, 768},
        {"BMP of 254 x 256", {"cropped", false, 1, 0, 1, 0, 254, 256}, PictureFormat::Bmp, 256, 256},
    };
    // the model of a photo, and the features it found in the photo's pixels
    const auto make = [&](const Photo& p, PictureFormat format, tjm::TjmModel& model, facerig::FaceFeatures& used) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::image::EncodePicture(p.rgb.data(), p.width, p.height, "RGB", format, bytes, nullptr,
                                                   format == PictureFormat::Jpeg ? 95 : 0));
        tjm::MakeOptions options;
        options.photo = dir.path() + (format == PictureFormat::Jpeg ? "/photo.jpg" : format == PictureFormat::Png ? "/photo.png" : "/photo.bmp");
        ASSERT_TRUE(platform::io::WriteFileAtomically(options.photo, bytes));
        std::copy(p.eyes, p.eyes + 4, options.eyes);
        std::copy(p.mouth, p.mouth + 2, options.mouth);
        options.mouthTexture = Source("data/faces/mouth.bmp");
        std::string why;
        ASSERT_TRUE(tjm::MakeModel(options, model, &why, &used)) << why;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Photo large = Transformed(astronaut, c.change);
        tjm::TjmModel model;
        facerig::FaceFeatures used;
        make(large, c.format, model, used);
        ASSERT_EQ(model.face.info.width, c.keptWidth);
        ASSERT_EQ(model.face.info.height, c.keptHeight);
        // the same photo made at the size kept, by the test (a lossless copy)
        Photo kept = large;
        kept.width = c.keptWidth, kept.height = c.keptHeight;
        kept.rgb.resize(size_t(kept.width) * size_t(kept.height) * 3);
        ASSERT_TRUE(platform::image::ResizePixels(large.rgb.data(), large.width, large.height, "RGB", kept.width,
                                                  kept.height, "RGB", kept.rgb.data()));
        const double sx = double(kept.width) / large.width, sy = double(kept.height) / large.height;
        for (int k = 0; k < 3; ++k) {
            double* point = k < 2 ? kept.eyes + 2 * k : kept.mouth;
            point[0] *= sx, point[1] *= sy;
        }
        tjm::TjmModel reference;
        facerig::FaceFeatures referenceUsed;
        make(kept, PictureFormat::Bmp, reference, referenceUsed);
        // every vertex where the copy's model has it, within a pixel of the copy
        const double pixel = 2 * 700.0 * std::tan(0.785397 / 2) / std::min(kept.width, kept.height);
        double worst = 0;
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            ASSERT_EQ(model.meshes[m].size(), reference.meshes[m].size());
            for (size_t i = 0; i < model.meshes[m].size(); ++i)
                worst = std::max({worst, std::abs(double(model.meshes[m][i].x) - reference.meshes[m][i].x),
                                  std::abs(double(model.meshes[m][i].y) - reference.meshes[m][i].y)});
        }
        EXPECT_LT(worst, pixel) << "scene units, a pixel being " << pixel;
        // the features in the large photo's pixels: the copy's, scaled back
        for (int e = 0; e < 2; ++e)
            for (int k = 0; k < 2; ++k) {
                const facerig::Point a = used.eyes[size_t(e)].corners[size_t(k)], b = referenceUsed.eyes[size_t(e)].corners[size_t(k)];
                EXPECT_NEAR(a.x, b.x / sx, 1 / sx) << "eye " << e << " corner " << k;
                EXPECT_NEAR(a.y, b.y / sy, 1 / sy) << "eye " << e << " corner " << k;
            }
        for (int k = 0; k < 2; ++k) {
            const facerig::Point a = used.mouth.corners[size_t(k)], b = referenceUsed.mouth.corners[size_t(k)];
            EXPECT_NEAR(a.x, b.x / sx, 1 / sx) << "mouth corner " << k;
            EXPECT_NEAR(a.y, b.y / sy, 1 / sy) << "mouth corner " << k;
        }
    }
}

// The astronaut photo (square) as a model made the way a user makes one, without a mouth
// picture.
std::string AstronautModel(const std::string& folder, Photo& photo) {
    photo = AstronautPhoto();
    tjm::MakeOptions options;
    options.photo = Source("data/faces/astronaut.png");
    std::copy(photo.eyes, photo.eyes + 4, options.eyes);
    std::copy(photo.mouth, photo.mouth + 2, options.mouth);
    tjm::TjmModel model;
    std::string why;
    EXPECT_TRUE(tjm::MakeModel(options, model, &why)) << why;
    const std::string path = folder + "/astronaut.tjm";
    EXPECT_TRUE(tjm::WriteTjmFile(path, model, &why)) << why;
    return path;
}

std::vector<std::vector<uint8_t>> RenderedFrames(kernel::CRenderJob& job, const std::string& path) {
    EXPECT_EQ(job.RenderBmp(path.c_str(), 0), 1);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; ::access(FrameFileName(path, i).c_str(), R_OK) == 0; ++i) frames.push_back(ReadBytes(FrameFileName(path, i)));
    return frames;
}

// The mouth box about the photo's mouth, by the distance between the eyes.
double MouthPsnr(const std::vector<uint8_t>& bmp, const Photo& p) {
    const double d = std::hypot(p.eyes[2] - p.eyes[0], p.eyes[3] - p.eyes[1]);
    return BoxPsnr(bmp, p, p.mouth[0] - 0.7 * d, p.mouth[1] - 0.35 * d, p.mouth[0] + 0.7 * d, p.mouth[1] + 0.35 * d);
}

bool HaveLipSyncData() { return ::access((std::string(QV_OSCULA_DATA) + "/DtC6dal.dat").c_str(), R_OK) == 0; }

// 16-bit little-endian samples.
std::vector<int32_t> Samples16(const std::vector<uint8_t>& bytes) {
    std::vector<int32_t> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8)));
    return samples;
}

// A job with the lip-sync engine on the assembled data folder (and espeak-ng for text
// scripts) that renders `source` with the model at `fps` and the photo's size.
struct SourceRender {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int32_t> voice;  // what the frames follow, 16-bit mono
    uint32_t rate = 0;
};
SourceRender RenderSource(const std::string& modelPath, const std::string& source, const Photo& p, int fps,
                          const std::string& frames) {
    kernel::JobServices services = kernel::MakeJobServices();
    services.lipSync = kernel::MakeEngineLipSyncKeys(kernel::MakeMurmexEngine(), QV_OSCULA_DATA);
    kernel::CRenderJob job{0, std::move(services)};
    job.InitPlayer();
    SourceRender out;
    EXPECT_TRUE(job.CreateContext(256, 256));
    EXPECT_EQ(job.LoadTjm(modelPath.c_str()), 1);
    const bool wave = source.size() > 4 && source.compare(source.size() - 4, 4, ".wav") == 0;
    EXPECT_EQ(wave ? job.LoadWav(source.c_str()) : job.LoadTps(source.c_str()), 1) << source;
    EXPECT_EQ(job.SetAnimation(fps, p.width, p.height, 256, 1), 1);
    out.frames = RenderedFrames(job, frames);
    out.rate = job.Voice().format.nSamplesPerSec;
    out.voice = Samples16(job.Voice().pcm);
    return out;
}

// The samples of a 16-bit mono WAV file.
std::vector<int32_t> WavSamples(const std::string& path) {
    platform::wave::WavData wav;
    EXPECT_TRUE(platform::wave::ReadWavFile(path, wav)) << path;
    EXPECT_EQ(wav.format.wBitsPerSample, 16);
    EXPECT_EQ(wav.format.nChannels, 1);
    return Samples16(wav.data);
}

// Over silence and steady noise (nobody speaks) the mouth stays where the photo has it in
// every frame, whatever the noise's level.
TEST(RestFrame, SilenceAndSteadyNoiseLeaveTheMouthAtRest) {
    if (!HaveLipSyncData()) GTEST_SKIP() << "no assembled lip-sync data in " << QV_OSCULA_DATA;
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-quiet-"));
    Photo p;
    const std::string modelPath = AstronautModel(dir.path(), p);
    struct Case {
        const char* what;
        double db;  // RMS, below full scale
        bool pink;
    };
    const Case cases[] = {
        {"white noise at -60 dB", -60, false}, {"pink noise at -60 dB", -60, true}, {"pink noise at -50 dB", -50, true},
        {"pink noise at -45 dB", -45, true},   {"pink noise at -40 dB", -40, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // one second of digital silence, then three of the noise
        std::vector<int32_t> samples(22050, 0);
        std::vector<int32_t> noise = PinkNoise(3 * 22050, c.db, 5);
        if (!c.pink) {
            std::mt19937 random(5);
            std::normal_distribution<double> normal;
            for (int32_t& s : noise) s = int32_t(std::lround(32768 * std::pow(10.0, c.db / 20) * normal(random)));
        }
        samples.insert(samples.end(), noise.begin(), noise.end());
        const std::string wav = dir.path() + "/quiet.wav";
        WriteTestWav(wav, samples, 22050);
        const SourceRender r = RenderSource(modelPath, wav, p, 25, dir.path() + "/f" + std::to_string(n++) + ".bmp");
        ASSERT_GE(r.frames.size(), 100u);
        int opened = 0;
        for (size_t i = 0; i < r.frames.size(); ++i) opened += MouthPsnr(r.frames[i], p) < 30;
        EXPECT_EQ(opened, 0) << "frames of " << r.frames.size() << " that open the mouth";
    }
}

// The mouth follows the voice: of a recording (also with steady noise under it) and of a
// text script spoken by espeak-ng, it opens in most frames of the voice, most widely in the
// frame that shows the loud moment itself (neither a frame before nor one after it), and
// is the photo's again once the last sound is over.
TEST(RestFrame, TheMouthFollowsTheVoiceInStepAndRestsAfterIt) {
    if (!HaveLipSyncData()) GTEST_SKIP() << "no assembled lip-sync data in " << QV_OSCULA_DATA;
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-step-"));
    Photo p;
    const std::string modelPath = AstronautModel(dir.path(), p);
    // the bundled speech with pink noise at -50 dB (RMS) added under it
    std::vector<int32_t> noisy = WavSamples(Source("data/samples/speech.wav"));
    const std::vector<int32_t> noise = PinkNoise(noisy.size(), -50, 9);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = std::clamp(noisy[i] + noise[i], -32767, 32767);
    WriteTestWav(dir.path() + "/noisy.wav", noisy, 22050);

    const std::string cases[] = {Source("data/samples/speech.wav"), dir.path() + "/noisy.wav",
                                 Source("data/samples/greeting.tps")};
    constexpr int kFps = 25;
    int n = 0;
    for (const std::string& source : cases) {
        SCOPED_TRACE(source);
        const SourceRender r = RenderSource(modelPath, source, p, kFps, dir.path() + "/f" + std::to_string(n++) + ".bmp");
        ASSERT_GE(r.frames.size(), 50u);
        ASSERT_GT(r.rate, 0u);
        // Each frame: how far the mouth is from the photo's, and how loud the voice is
        // about the moment it shows (half a frame either side), in dB.
        std::vector<double> mouth, loud;
        int voiced = 0, opened = 0;
        double lastSoundMs = -1;
        for (size_t i = 0; i < r.frames.size(); ++i) {
            const double psnr = MouthPsnr(r.frames[i], p);
            mouth.push_back(255 * std::pow(10.0, -psnr / 20));
            const int64_t from = std::max<int64_t>(0, int64_t((double(i) - 0.5) * r.rate / kFps));
            const int64_t to = std::min<int64_t>(int64_t(r.voice.size()), int64_t((double(i) + 0.5) * r.rate / kFps));
            double power = 0;
            for (int64_t k = from; k < to; ++k) power += double(r.voice[size_t(k)]) * r.voice[size_t(k)];
            power = to > from ? power / double(to - from) / (32768.0 * 32768.0) : 0;
            loud.push_back(std::max(-60.0, 10 * std::log10(power + 1e-12)));
            if (loud.back() > -40) ++voiced, opened += psnr < 30;
        }
        // the end of the last 10 ms of the voice above -40 dB
        for (size_t k = 0; k + r.rate / 100 <= r.voice.size(); k += r.rate / 100) {
            double power = 0;
            for (size_t j = k; j < k + r.rate / 100; ++j) power += double(r.voice[j]) * r.voice[j];
            if (10 * std::log10(power / double(r.rate / 100) / (32768.0 * 32768.0) + 1e-12) > -40)
                lastSoundMs = double(k + r.rate / 100) * 1000 / r.rate;
        }
        EXPECT_GE(opened, voiced * 6 / 10) << "frames with voice: " << voiced;

        // correlation of the mouth at frame i + lag with the voice at frame i
        const auto correlation = [&](int lag) {
            std::vector<double> a, b;
            for (size_t i = 0; i < loud.size(); ++i)
                if (int64_t(i) + lag >= 0 && int64_t(i) + lag < int64_t(mouth.size()))
                    a.push_back(mouth[size_t(int64_t(i) + lag)]), b.push_back(loud[i]);
            double ma = 0, mb = 0;
            for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
            ma /= double(a.size()), mb /= double(b.size());
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 0; i < a.size(); ++i)
                ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
            return ab / std::sqrt(aa * bb);
        };
        const double before = correlation(-1), at = correlation(0), after = correlation(1);
        EXPECT_GT(at, before) << "lag -1 " << before << ", 0 " << at << ", +1 " << after;
        EXPECT_GT(at, after) << "lag -1 " << before << ", 0 " << at << ", +1 " << after;

        // After the last sound (and its 120 ms of fading end) the mouth is the photo's.
        ASSERT_GT(lastSoundMs, 0);
        int rested = 0;
        for (size_t i = 0; i < r.frames.size(); ++i) {
            const double ms = double(i) * 1000 / kFps;
            if (ms < lastSoundMs + 120) continue;
            ++rested;
            EXPECT_GE(MouthPsnr(r.frames[i], p), 45) << "frame " << i << " at " << ms << " ms, the last sound ending at "
                                                     << lastSoundMs << " ms";
        }
        EXPECT_GE(rested, 2) << "frames after the last sound";
    }
}

// Frame i shows the moment i x 1000 / fps: the mouth rests until the first key that opens
// it and through a pause between words (keys at rest, as the lip-sync gives over silence),
// and opens between them.
TEST(RestFrame, NoFrameShowsAKeysMouthBeforeItsTimeOrThroughAPause) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-pause-"));
    Photo p;
    const std::string modelPath = AstronautModel(dir.path(), p);
    // first sound at 300 ms; a pause from 870 ms to 1060 ms, its first key 16 ms after the
    // last open one and within 25 ms of the one before
    const std::string script = WriteScript(dir.path() + "/s.tps",
                                           {{0, 0, 128}, {300, 102, 127}, {428, 89, 140}, {454, 216, 153},
                                            {822, 89, 140}, {854, 68, 152}, {870, 0, 128}, {899, 0, 128},
                                            {1030, 0, 128}, {1060, 166, 171}, {1142, 51, 140}, {1400, 0, 128}},
                                           1500);
    struct Case {
        int fps;
    };
    for (const Case c : {Case{25}, Case{30}, Case{12}}) {
        SCOPED_TRACE(c.fps);
        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(modelPath.c_str()), 1);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        ASSERT_EQ(job.SetAnimation(c.fps, p.width, p.height, 256, 1), 1);
        const std::vector<std::vector<uint8_t>> frames =
            RenderedFrames(job, dir.path() + "/f" + std::to_string(c.fps) + ".bmp");
        ASSERT_GE(frames.size(), size_t(c.fps));
        const double d = std::hypot(p.eyes[2] - p.eyes[0], p.eyes[3] - p.eyes[1]);
        int open = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const double ms = double(i) * 1000 / c.fps;
            const double psnr = BoxPsnr(frames[i], p, p.mouth[0] - 0.7 * d, p.mouth[1] - 0.35 * d,
                                        p.mouth[0] + 0.7 * d, p.mouth[1] + 0.35 * d);
            if (ms < 300 || (ms >= 870 && ms < 1060)) {
                EXPECT_GE(psnr, 30) << "frame " << i << " at " << ms << " ms";
            }
            if ((ms >= 400 && ms < 850) || (ms >= 1100 && ms < 1400)) open += psnr < 30;
        }
        EXPECT_GE(open, c.fps * 6 / 10) << "the frames between the rests open the mouth";
    }
}

// A frame of another shape than the photo shows the whole photo in its own proportions,
// centred between black bars, drawn as a frame of the photo's shape would be.
TEST(RestFrame, AFrameOfAnotherShapeShowsThePhotoFittedNotStretched) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-fit-"));
    Photo p;
    const std::string modelPath = AstronautModel(dir.path(), p);
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 200, 160}, {300, 0, 128}}, 400);
    const auto render = [&](int width, int height, const std::string& name) {
        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        EXPECT_TRUE(job.CreateContext(256, 256));
        EXPECT_EQ(job.LoadTjm(modelPath.c_str()), 1);
        EXPECT_EQ(job.LoadTps(script.c_str()), 1);
        EXPECT_EQ(job.SetAnimation(10, width, height, 256, 1), 1);
        return RenderedFrames(job, dir.path() + "/" + name + ".bmp");
    };
    // The photo's own shape, at the size it takes in the frames below.
    const std::vector<std::vector<uint8_t>> square = render(240, 240, "square");
    ASSERT_GE(square.size(), 3u);
    Photo fitted;
    fitted.width = fitted.height = 240;
    fitted.rgb.resize(240 * 240 * 3);
    ASSERT_TRUE(platform::image::ResizePixels(p.rgb.data(), p.width, p.height, "RGB", 240, 240, "RGB", fitted.rgb.data()));
    EXPECT_GE(BoxPsnr(square[0], fitted, 0, 0, 240, 240), 35) << "the first frame is the photo";

    struct Case {
        int width, height, left, top;
    };
    for (const Case& c : {Case{320, 240, 40, 0}, Case{240, 320, 0, 40}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::vector<uint8_t>> frames = render(c.width, c.height, "wide");
        ASSERT_EQ(frames.size(), square.size());
        EXPECT_EQ(frames, render(c.width, c.height, "again")) << "two renders of one job differ";
        const size_t stride = (size_t(c.width) * 3 + 3) & ~size_t(3), squareStride = 240 * 3;
        for (size_t f = 0; f < frames.size(); ++f) {
            size_t bars = 0, differ = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint8_t* px = &frames[f][54 + size_t(c.height - 1 - y) * stride + size_t(x) * 3];
                    const int sx = x - c.left, sy = y - c.top;
                    if (sx < 0 || sy < 0 || sx >= 240 || sy >= 240) {
                        bars += px[0] != 0 || px[1] != 0 || px[2] != 0;
                        continue;
                    }
                    const uint8_t* q = &square[f][54 + size_t(239 - sy) * squareStride + size_t(sx) * 3];
                    differ += !std::equal(px, px + 3, q);
                }
            EXPECT_EQ(bars, 0u) << "frame " << f << ": pixels of the bars that are not black";
            EXPECT_EQ(differ, 0u) << "frame " << f << ": pixels that differ from the frame of the photo's shape";
        }
    }
}

// Models made without a mouth picture open onto the built-in inner mouth: where the widest
// open frame differs from the photo around the mouth, hardly a pixel is near black (a hole),
// and the mouth does open.
TEST(RestFrame, AnOpenMouthShowsAnInsideNotAHole) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-open-"));
    using tjm::testing::SampleFace;
    const SampleFace samples[] = {
        tjm::testing::kAstronaut, tjm::testing::kBeard, tjm::testing::kTeeth, tjm::testing::kLong,
        // the eyes given the other way round
        {"data/faces/astronaut.png", {158, 106.5, 99, 103.5}, {127, 160}},
    };
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {100, 255, 128}, {300, 120, 150}, {500, 0, 128}}, 600);
    for (const SampleFace& sample : samples) {
        SCOPED_TRACE(sample.photo);
        platform::image::Picture picture;
        ASSERT_TRUE(platform::image::ReadPictureFile(Source(sample.photo), "RGB", picture));
        Photo p;
        p.width = picture.width, p.height = picture.height, p.rgb = std::move(picture.pixels);
        const tjm::MakeOptions options = tjm::testing::OptionsFor(sample, Source(sample.photo));
        tjm::TjmModel model;
        std::string why;
        ASSERT_TRUE(tjm::MakeModel(options, model, &why)) << why;
        EXPECT_FALSE(model.mouthJpeg.empty());
        const std::string modelPath = dir.path() + "/m.tjm";
        ASSERT_TRUE(tjm::WriteTjmFile(modelPath, model, &why)) << why;

        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(modelPath.c_str()), 1);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        ASSERT_EQ(job.SetAnimation(25, p.width, p.height, 256, 1), 1);
        const std::string frames = dir.path() + "/f.bmp";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);

        const double d = std::hypot(sample.eyes[2] - sample.eyes[0], sample.eyes[3] - sample.eyes[1]);
        const int x0 = int(sample.mouth[0] - 0.7 * d), x1 = int(sample.mouth[0] + 0.7 * d);
        const int y0 = int(sample.mouth[1] - 0.35 * d), y1 = int(sample.mouth[1] + 0.6 * d);
        const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
        int widest = 0, darkest = 0;
        for (int f = 1; f < 15; ++f) {
            const std::vector<uint8_t> bmp = ReadBytes(FrameFileName(frames, f));
            ASSERT_EQ(bmp.size(), 54 + stride * size_t(p.height));
            int changed = 0, dark = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* q = &bmp[54 + size_t(p.height - 1 - y) * stride + size_t(x) * 3];
                    const uint8_t* o = &p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
                    int most = 0;
                    for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(int(q[2 - k]) - int(o[k])));
                    if (most <= 16) continue;
                    ++changed;
                    dark += 0.299 * q[2] + 0.587 * q[1] + 0.114 * q[0] < 12;
                }
            if (changed > widest) widest = changed, darkest = dark;
        }
        EXPECT_GT(widest, int(0.05 * d * d)) << "the mouth opens";
        EXPECT_LT(darkest, widest / 10) << "near-black pixels of " << widest << " changed";
        // the face placed the right way up: nothing moves on the forehead above the brows
        const double eyeY = std::min(sample.eyes[1], sample.eyes[3]);
        for (int f = 1; f < 15; ++f) {
            const std::vector<uint8_t> bmp = ReadBytes(FrameFileName(frames, f));
            int moved = 0;
            for (int y = std::max(0, int(eyeY - 0.75 * d)); y < int(eyeY - 0.4 * d); ++y)
                for (int x = int(sample.mouth[0] - 0.5 * d); x < int(sample.mouth[0] + 0.5 * d); ++x)
                    for (int k = 0; k < 3; ++k)
                        moved += std::abs(int(bmp[54 + size_t(p.height - 1 - y) * stride + size_t(x) * 3 + size_t(2 - k)]) -
                                          int(p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(k)])) > 16;
            EXPECT_EQ(moved, 0) << "frame " << f;
        }
    }
}

// Painted faces longer and shorter below the mouth than the built-in face: the jaw of a
// model made from them opens down to the chin's edge, with no crease across the skin
// between the lips and the chin, and leaves the neck and background under the chin as the
// photo has them.
TEST(RestFrame, TheJawOpensDownToTheChinsEdgeAndLeavesWhatIsUnderIt) {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-chin-"));
    using Mouth = facerig::FaceLook::Mouth;
    struct Sample {
        const char* name;
        double scale, roll, tx, ty, sx, sy;
        facerig::FaceLook look;
    };
    const Sample samples[] = {
        // as data/faces/synthetic-face-long.png
        {"long", 0.8, 0.0, 0, -6, 0.95, 1.12, {{}, 0.85, Mouth::kClosed, false, 0.45}},
        {"short", 0.85, 0.06, 2, 0, 1, 1, {{}, 0.8, Mouth::kParted, false, -0.25}},
    };
    const std::string script = WriteScript(dir.path() + "/s.tps", {{0, 0, 128}, {100, 255, 128}, {300, 120, 150}, {500, 0, 128}}, 600);
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        CShow show;
        show.SetSceneBytes(render::DefaultSceneBytes());
        ASSERT_EQ(show.InitScene(), 1);
        facerig::Canvas canvas(256, 256, 0);
        facerig::FaceFeatures painted;
        const facerig::Similarity t{sample.scale * std::cos(sample.roll), sample.scale * std::sin(sample.roll), sample.tx,
                                    sample.ty};
        const facerig::Landmarks l = facerig::PaintFace(show, t, sample.sx, sample.sy, canvas, sample.look, &painted);
        show.UnloadScene();
        facerig::Soften(canvas);
        ASSERT_TRUE(painted.chin.found);
        Photo p;
        p.width = canvas.w, p.height = canvas.h;
        for (uint32_t px : canvas.px) p.rgb.insert(p.rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(platform::image::EncodePicture(p.rgb.data(), p.width, p.height, "RGB", platform::image::PictureFormat::Bmp, bmp));
        tjm::MakeOptions options;
        options.photo = dir.path() + "/photo.bmp";
        ASSERT_TRUE(platform::io::WriteFileAtomically(options.photo, bmp));
        const double eyes[4] = {l.leftEye.x, l.leftEye.y, l.rightEye.x, l.rightEye.y};
        std::copy(eyes, eyes + 4, options.eyes);
        options.mouth[0] = l.mouth.x, options.mouth[1] = l.mouth.y;
        tjm::TjmModel model;
        std::string why;
        ASSERT_TRUE(tjm::MakeModel(options, model, &why)) << why;
        const std::string modelPath = dir.path() + "/m.tjm";
        ASSERT_TRUE(tjm::WriteTjmFile(modelPath, model, &why)) << why;

        kernel::CRenderJob job{0, kernel::MakeJobServices()};
        job.InitPlayer();
        ASSERT_TRUE(job.CreateContext(256, 256));
        ASSERT_EQ(job.LoadTjm(modelPath.c_str()), 1);
        ASSERT_EQ(job.LoadTps(script.c_str()), 1);
        ASSERT_EQ(job.SetAnimation(25, p.width, p.height, 256, 1), 1);
        const std::string frames = dir.path() + "/f.bmp";
        ASSERT_EQ(job.RenderBmp(frames.c_str(), 0), 1);

        const double d = std::hypot(l.rightEye.x - l.leftEye.x, l.rightEye.y - l.leftEye.y);
        const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
        const auto luma = [](const uint8_t* rgb, int r, int g, int b) { return 0.299 * rgb[r] + 0.587 * rgb[g] + 0.114 * rgb[b]; };
        // the widest-open frame: the most pixels changed around the mouth
        std::vector<uint8_t> widest;
        int most = -1;
        for (int f = 1; f < 15; ++f) {
            std::vector<uint8_t> frame = ReadBytes(FrameFileName(frames, f));
            ASSERT_EQ(frame.size(), 54 + stride * size_t(p.height));
            int changed = 0;
            for (int y = int(l.mouth.y - 0.3 * d); y < int(painted.chin.at.y); ++y)
                for (int x = int(l.mouth.x - 0.6 * d); x < int(l.mouth.x + 0.6 * d); ++x)
                    changed += std::abs(luma(&frame[54 + size_t(p.height - 1 - y) * stride + size_t(x) * 3], 2, 1, 0) -
                                        luma(&p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3], 0, 1, 2)) > 16;
            if (changed > most) most = changed, widest = std::move(frame);
        }
        ASSERT_GT(most, int(0.05 * d * d)) << "the mouth opens";
        // the photo and the widest-open frame, for looking at
        std::string error;
        const char* build = std::getenv("QV_BUILD_DIR");
        std::vector<uint32_t> look(size_t(p.width) * size_t(p.height));
        const auto at = [&](int x, int y) { return &widest[54 + size_t(p.height - 1 - y) * stride + size_t(x) * 3]; };
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                look[size_t(y) * size_t(p.width) + size_t(x)] = 0xFF000000u | uint32_t(at(x, y)[2]) << 16 | uint32_t(at(x, y)[1]) << 8 | at(x, y)[0];
        WriteFrameImage(std::string(build ? build : ".") + "/chin-" + sample.name + "-open.png", look.data(), p.width, p.height, &error);
        WriteFrameImage(std::string(build ? build : ".") + "/chin-" + sample.name + "-photo.png", canvas.px.data(), p.width, p.height, &error);
        // under the chin: the neck or the background as the photo has them
        int under = 0;
        for (int y = int(painted.chin.at.y) + 2; y < std::min(p.height, int(painted.chin.at.y + 0.4 * d)); ++y)
            for (int x = int(l.mouth.x - 0.6 * d); x < int(l.mouth.x + 0.6 * d); ++x)
                for (int k = 0; k < 3; ++k)
                    under += std::abs(int(at(x, y)[2 - k]) - int(p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(k)])) > 3;
        EXPECT_EQ(under, 0) << "pixels changed under the chin at y " << painted.chin.at.y;
        // from below the opened lips to the chin the skin is squeezed smoothly: no step from
        // one row to the next much larger than the photo has there
        double photoStep = 0, frameStep = 0, where = 0;
        for (int x = int(l.mouth.x - 0.15 * d); x <= int(l.mouth.x + 0.15 * d); ++x)
            for (int y = int(l.mouth.y + 0.6 * d); y + 1 < int(painted.chin.at.y) - 1; ++y) {
                const auto photo = [&](int row) { return luma(&p.rgb[(size_t(row) * size_t(p.width) + size_t(x)) * 3], 0, 1, 2); };
                photoStep = std::max(photoStep, std::abs(photo(y + 1) - photo(y)));
                const double step = std::abs(luma(at(x, y + 1), 2, 1, 0) - luma(at(x, y), 2, 1, 0));
                if (step > frameStep) frameStep = step, where = y;
            }
        EXPECT_LT(frameStep, photoStep + 8) << "a crease at y " << where << " (the chin at " << painted.chin.at.y << ")";
    }
}

}  // namespace
