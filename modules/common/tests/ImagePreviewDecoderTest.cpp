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
#include "platform/io/TempDir.h"

using namespace modules;

namespace {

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

class PreviewFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.Create("qv-preview-")); }
    std::string WriteJpeg(const std::string& name, int w, int h) {
        std::vector<uint8_t> pixels(size_t(w) * h * 3);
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
    ASSERT_TRUE(DecodePreview(path, 100, p, &error)) << error;
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 75);
    EXPECT_EQ(p.sourceWidth, 400);
    EXPECT_EQ(p.sourceHeight, 300);
    EXPECT_EQ(p.bgr.size(), 100u * 75u * 3u);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(p.fileBytes, uint64_t(in.tellg()));
}

TEST_F(PreviewFiles, FilesThatAreNoPicturesAreRefused) {
    std::ofstream(dir_.path() + "/notes.jpg") << "not a picture";
    std::ofstream(dir_.path() + "/notes.txt") << "text";
    for (const char* name : {"notes.jpg", "notes.txt", "missing.jpg"}) {
        PreviewPicture p;
        std::string error;
        EXPECT_FALSE(DecodePreview(dir_.path() + "/" + name, 100, p, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(p.width, 0) << name;
    }
}

// A decode that waits at a gate, so the test decides when it finishes.
class Gate {
public:
    bool Decode(const std::string& path, int side, PreviewPicture& out) {
        std::unique_lock lock(m_);
        started.push_back(path);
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
    bool WaitFor(size_t started_, size_t delivered_) {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return started.size() >= started_ && delivered.size() >= delivered_; });
    }
    std::vector<std::string> started, delivered;

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool open_ = false;
};

TEST(ImagePreviewDecoder, OnlyTheNewestRequestIsTakenAndTheSameFileDecodesOnce) {
    Gate gate;
    {
        ImagePreviewDecoder decoder(
            64, [&](std::unique_ptr<PreviewPicture> p, const std::string& path) { gate.Delivered(std::move(p), path); },
            [&](const std::string& path, int side, PreviewPicture& out) { return gate.Decode(path, side, out); });
        decoder.Request("/p/a.jpg");
        ASSERT_TRUE(gate.WaitFor(1, 0));
        // While a.jpg decodes, two more choices: only the newest is taken.
        decoder.Request("/p/b.jpg");
        decoder.Request("/p/c.jpg");
        gate.Open();
        ASSERT_TRUE(gate.WaitFor(2, 2));
        // The same file again, in another case too: nothing new.
        decoder.Request("/p/c.jpg");
        decoder.Request("/P/C.JPG");
        decoder.Request("/p/bad.jpg");
        ASSERT_TRUE(gate.WaitFor(3, 3));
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
