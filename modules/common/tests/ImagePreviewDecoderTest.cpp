// The image preview's window-free part: fitting a picture into the box, decoding a file,
// and the decoder thread taking only the newest request and never the same file twice.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

#include "modules/common/ImagePreviewDecoder.h"
#include "modules/common/PreviewPicture.h"
#include "platform/image/ImageLibrary.h"
#include "platform/image/tests/TestJpeg.h"
#include "platform/io/TempDir.h"

using namespace modules;

namespace {

// Each case fits a picture into a square box: the longer side becomes the box's side and the other
// is scaled and rounded down. For example, 16384 by 16383 in 97 gives 97 by 96, because 16383 * 97
// / 16384 is about 96.99. Any side that is zero or negative, in the picture or the box, gives 0 by
// 0.
TEST(PreviewFit, PicturesFitTheBox) {
    struct Case {
        int w, h, side;
        PreviewSize fit;
    };
    const Case cases[] = {
        {400, 300, 100, {100, 75}},  // wider than high: the box's width
        {300, 400, 100, {75, 100}},
        {500, 500, 120, {120, 120}},  // square: the whole box
        {1, 4000, 100, {1, 100}},     // never below one pixel
        {4000, 1, 100, {100, 1}},
        {50, 20, 200, {200, 80}},     // small pictures grow to the box
        {0, 10, 100, {0, 0}},
        {10, 10, 0, {0, 0}},
        {-5, 10, 100, {0, 0}},
        {16384, 16383, 97, {97, 96}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitIntoBox(c.w, c.h, c.side), c.fit) << c.w << "x" << c.h << " in " << c.side;
}

// BitmapPercent tries 100, 50, 25 and then 12 percent, halving with integer division, and stops at
// the first size the callback accepts. If none is accepted it returns 0, since the next step, 6,
// is below ten. Each size is AtPercent: at 25, 200 by 150 gives 50 by 37 (37.5 rounded down), and
// at 12 it gives 24 by 18. A source with a zero side is never tried.
TEST(PreviewBitmap, MadeAtTheLargestPercentTheScreenAllowsHalvingDownToTen) {
    struct Case {
        int w, h;
        int64_t mostPixels;  // the largest bitmap the screen makes
        int percent;
        PreviewSize size;
        std::vector<PreviewSize> tried;
    };
    const Case cases[] = {
        {200, 150, 200 * 150, 100, {200, 150}, {{200, 150}}},
        {200, 150, 200 * 150 - 1, 50, {100, 75}, {{200, 150}, {100, 75}}},
        {200, 150, 50 * 37, 25, {50, 37}, {{200, 150}, {100, 75}, {50, 37}}},
        {200, 150, 24 * 18, 12, {24, 18}, {{200, 150}, {100, 75}, {50, 37}, {24, 18}}},  // 12 is the last try
        {200, 150, 24 * 18 - 1, 0, {}, {{200, 150}, {100, 75}, {50, 37}, {24, 18}}},
        {3, 200, 1 * 100, 50, {1, 100}, {{3, 200}, {1, 100}}},  // never below one pixel
        {0, 200, 1000, 0, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<PreviewSize> tried;
        const int percent = BitmapPercent(c.w, c.h, [&](int w, int h) {
            tried.push_back({w, h});
            // The callback stands for the screen's limit, expressed here as a largest pixel count.
            return int64_t(w) * h <= c.mostPixels;
        });
        EXPECT_EQ(percent, c.percent) << c.w << "x" << c.h << " up to " << c.mostPixels;
        EXPECT_EQ(tried, c.tried) << c.w << "x" << c.h << " up to " << c.mostPixels;
        // AtPercent is checked only when some percent was accepted.
        if (percent) {
            EXPECT_EQ(AtPercent(c.w, c.h, percent), c.size) << c.w << "x" << c.h;
        }
    }
}

class PreviewFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Create("qv-preview-")); }
    std::string WriteJpeg(const std::string& name, int w, int h) {
        std::vector<uint8_t> pixels(size_t(w) * h * 3);
        // The i * 7 byte pattern gives the JPEG varied content, not a flat colour.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
        std::vector<uint8_t> jpeg;
        EXPECT_TRUE(platform::image::EncodePicture(pixels.data(), w, h, "BGR", platform::image::PictureFormat::Jpeg,
                                                   jpeg, nullptr, 90));
        const std::string path = dir_.path() + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        return path;
    }
    platform::io::PrivateTempDir dir_;
};

TEST_F(PreviewFiles, ADecodedFileKeepsItsOwnSizeAndBytes) {
    const std::string path = WriteJpeg("photo.jpg", 400, 300);
    PreviewPicture p;
    std::string error;
    // 400 by 300 fitted into 100 gives 100 by 75. The source size is kept, bgr holds three bytes
    // per fitted pixel, and fileBytes is the file's length.
    ASSERT_TRUE(DecodePreview(path, 100, p, &error)) << error;
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 75);
    EXPECT_EQ(p.sourceWidth, 400);
    EXPECT_EQ(p.sourceHeight, 300);
    EXPECT_EQ(p.bgr.size(), 100u * 75u * 3u);
    // Opening with ate places the read position at the end, so tellg gives the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(p.fileBytes, uint64_t(in.tellg()));
}

TEST_F(PreviewFiles, FilesThatAreNoPicturesAreRefused) {
    std::ofstream(dir_.path() + "/notes.jpg") << "not a picture";
    std::ofstream(dir_.path() + "/notes.txt") << "text";
    for (const char* name : {"notes.jpg", "notes.txt", "missing.jpg"}) {
        PreviewPicture p;
        std::string error;
        // Three failures are covered: text under a picture's name, a plain text file, and a
        // missing file. Each sets error and leaves width at 0.
        EXPECT_FALSE(DecodePreview(dir_.path() + "/" + name, 100, p, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(p.width, 0) << name;
    }
}

// A picture whose name says another format shows all the same: its bytes decide.
TEST_F(PreviewFiles, APictureUnderAnotherFormatsNameIsShown) {
    struct Case {
        platform::image::PictureFormat format;
        const char* name;
    } cases[] = {{platform::image::PictureFormat::Png, "drawing.jpg"},
                 {platform::image::PictureFormat::Jpeg, "photo.png"},
                 {platform::image::PictureFormat::Bmp, "scan.gif"},
                 {platform::image::PictureFormat::Gif, "icon.bmp"}};
    // 80 by 60 fitted into a side of 40 gives a width of 40, whatever format the bytes hold.
    std::vector<uint8_t> pixels(size_t(80) * 60 * 3, 0x80);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::image::EncodePicture(pixels.data(), 80, 60, "BGR", c.format, bytes, nullptr, 90));
        const std::string path = dir_.path() + "/" + c.name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        PreviewPicture p;
        std::string error;
        ASSERT_TRUE(DecodePreview(path, 40, p, &error)) << c.name << ": " << error;
        EXPECT_EQ(p.sourceWidth, 80) << c.name;
        EXPECT_EQ(p.width, 40) << c.name;
    }
}

// JPEG files are decoded at a reduced size and scaled the rest of the way; the preview still
// gives the fitted size, the file's own size and the colours, whatever the reduction.
TEST_F(PreviewFiles, JpegPhotosOfEverySizeFitTheBox) {
    // left and right are the colours of the two halves in the file's own colour space. leftBgr and
    // rightBgr are the expected results in BGR order, so RGB {255, 0, 0} is expected as {0, 0,
    // 255}.
    struct Case {
        int w, h, side;
        J_COLOR_SPACE space;
        std::vector<uint8_t> left, right;
        PreviewSize fit;
        uint8_t leftBgr[3], rightBgr[3];
    } cases[] = {
        {1600, 1200, 100, JCS_RGB, {255, 0, 0}, {0, 0, 255}, {100, 75}, {0, 0, 255}, {255, 0, 0}},    // 1/8
        {1200, 1600, 120, JCS_RGB, {0, 255, 0}, {0, 0, 255}, {90, 120}, {0, 255, 0}, {255, 0, 0}},    // 1/8
        {404, 300, 101, JCS_RGB, {255, 0, 0}, {0, 0, 255}, {101, 75}, {0, 0, 255}, {255, 0, 0}},      // 1/4
        {80, 60, 100, JCS_RGB, {255, 0, 0}, {0, 0, 255}, {100, 75}, {0, 0, 255}, {255, 0, 0}},        // grows
        {640, 480, 100, JCS_GRAYSCALE, {40}, {200}, {100, 75}, {40, 40, 40}, {200, 200, 200}},        // grey
        // four colours: read whole by the image library (inverted CMYK, as Adobe writes it)
        {320, 240, 100, JCS_CMYK, {255, 0, 0, 255}, {0, 0, 255, 255}, {100, 75}, {0, 0, 255}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto jpeg = platform::image::test_jpeg::MakeJpeg(c.w, c.h, c.space, c.left, c.right);
        const std::string path = dir_.path() + "/photo.jpg";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        PreviewPicture p;
        std::string error;
        ASSERT_TRUE(DecodePreview(path, c.side, p, &error)) << c.w << "x" << c.h << ": " << error;
        EXPECT_EQ((PreviewSize{p.width, p.height}), c.fit) << c.w << "x" << c.h;
        EXPECT_EQ(p.sourceWidth, c.w);
        EXPECT_EQ(p.sourceHeight, c.h);
        EXPECT_EQ(p.fileBytes, jpeg.size());
        ASSERT_EQ(p.bgr.size(), size_t(c.fit.width) * size_t(c.fit.height) * 3);
        // The middle row is sampled a quarter and three quarters of the way across, away from the
        // edge between the halves where JPEG blurs colours. Each channel may differ by up to 12.
        const size_t row = size_t(p.height / 2) * size_t(p.width) * 3;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p.bgr[row + size_t(p.width / 4) * 3 + size_t(k)], c.leftBgr[k], 12) << c.w << " channel " << k;
            EXPECT_NEAR(p.bgr[row + size_t(p.width * 3 / 4) * 3 + size_t(k)], c.rightBgr[k], 12) << c.w << " channel " << k;
        }
    }
}

TEST_F(PreviewFiles, ATruncatedJpegIsRefusedWithItsName) {
    const auto jpeg = platform::image::test_jpeg::MakeJpeg(800, 600, JCS_RGB, {255, 0, 0}, {0, 0, 255});
    const std::string path = dir_.path() + "/cut.jpg";
    // Only the first half of the encoded bytes is written.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size() / 2));
    PreviewPicture p;
    std::string error;
    EXPECT_FALSE(DecodePreview(path, 100, p, &error));
    // The error message names the file's full path.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(p.width, 0);
}

// A decode that waits at a gate, so the test decides when it finishes.
class Gate {
public:
    // Gate::Decode runs on the decoder's thread: it records the start, blocks until Open, reports
    // a side-by-side size, and fails for any path containing "bad".
    bool Decode(const std::string& path, int side, PreviewPicture& out) {
        std::unique_lock lock(m_);
        started.push_back(path);
        // The notification comes before the wait, so WaitFor on the test thread sees the start
        // while this decode is still held.
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        out.width = out.height = side;
        return path.find("bad") == std::string::npos;
    }
    void Open() {
        std::lock_guard lock(m_);
        open_ = true;
        changed_.notify_all();
    }
    void Delivered(std::unique_ptr<PreviewPicture> p, const std::string& path) {
        std::lock_guard lock(m_);
        delivered.push_back(path + (p ? ":ok" : ":empty"));
        changed_.notify_all();
    }
    // WaitFor waits up to 10 seconds for at least the given numbers of starts and deliveries, and
    // returns false on timeout.
    bool WaitFor(size_t started_, size_t delivered_) {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return started.size() >= started_ && delivered.size() >= delivered_; });
    }
    // The test reads these lists directly only after the decoder's block has ended.
    std::vector<std::string> started, delivered;

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(ImagePreviewDecoder, OnlyTheNewestRequestIsTakenAndTheSameFileDecodesOnce) {
    Gate gate;
    {
        // 64 is the box side. The delivery callback and the decode function are passed in, so the
        // gate controls timing and results.
        ImagePreviewDecoder decoder(
            64, [&](std::unique_ptr<PreviewPicture> p, const std::string& path) { gate.Delivered(std::move(p), path); },
            [&](const std::string& path, int side, PreviewPicture& out) { return gate.Decode(path, side, out); });
        decoder.Request("/p/a.jpg");
        // The test waits until a.jpg has started, so the next two requests arrive while the
        // decoder is busy.
        ASSERT_TRUE(gate.WaitFor(1, 0));
        // While a.jpg decodes, two more choices: only the newest is taken.
        decoder.Request("/p/b.jpg");
        // c.jpg replaces b.jpg as the waiting request, so b.jpg is never started.
        decoder.Request("/p/c.jpg");
        gate.Open();
        // At this point a.jpg and c.jpg have both started and been delivered.
        ASSERT_TRUE(gate.WaitFor(2, 2));
        // The same file again, in another case too: nothing new.
        decoder.Request("/p/c.jpg");
        // The same path in different case counts as the same file, so neither request starts a
        // decode.
        decoder.Request("/P/C.JPG");
        // bad.jpg fails in the gate, is delivered as an empty picture, and still counts as
        // decoded.
        decoder.Request("/p/bad.jpg");
        ASSERT_TRUE(gate.WaitFor(3, 3));
        // The three decodes are a.jpg, c.jpg and bad.jpg.
        EXPECT_EQ(decoder.decodedCount(), 3);
    }
    EXPECT_EQ(gate.started, (std::vector<std::string>{"/p/a.jpg", "/p/c.jpg", "/p/bad.jpg"}));
    EXPECT_EQ(gate.delivered, (std::vector<std::string>{"/p/a.jpg:ok", "/p/c.jpg:ok", "/p/bad.jpg:empty"}));
}

TEST(ImagePreviewDecoder, EndsPromptlyWhenNothingWasAsked) {
    const auto start = std::chrono::steady_clock::now();
    { ImagePreviewDecoder decoder(64, [](std::unique_ptr<PreviewPicture>, const std::string&) {}); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
