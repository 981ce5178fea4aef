// Sizes and scans read from a JPEG's marker segments.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "platform/image/JpegHeader.h"
#include "platform/image/ReducedJpeg.h"
#include "platform/image/tests/TestJpeg.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

using namespace platform::image;

namespace {

std::vector<uint8_t> Jpeg(int width, int height) {
    const std::vector<uint8_t> grey(size_t(width) * size_t(height) * 3, 0x80);
    std::vector<uint8_t> out;
    EXPECT_TRUE(EncodePicture(grey.data(), width, height, "RGB", PictureFormat::Jpeg, out));
    return out;
}

TEST(JpegHeader, SizesFromTheFrameHeaderOnly) {
    const std::vector<uint8_t> real = Jpeg(37, 11);
    size_t sof = 0;
    for (size_t i = 2; i + 1 < real.size() && !sof; ++i)
        if (real[i] == 0xFF && real[i + 1] == 0xC0) sof = i;
    ASSERT_NE(sof, 0u);
    std::vector<uint8_t> claims = real;  // 15876 x 3373, with the pixels of 37 x 11
    claims[sof + 5] = 0x0D, claims[sof + 6] = 0x2D, claims[sof + 7] = 0x3E, claims[sof + 8] = 0x04;
    std::vector<uint8_t> filled = {0xFF, 0xD8, 0xFF, 0xFF};  // fill bytes before a marker
    filled.insert(filled.end(), real.begin() + 3, real.end());
    // Bytes between segments that the decoder skips with a warning: one stray byte, or a
    // stuffed 0xFF 0x00 and more, before the frame header.
    const auto before = [](std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> stray) {
        bytes.insert(bytes.begin() + long(at), stray.begin(), stray.end());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;  // 0: no size
    } cases[] = {
        {"a JPEG", real, 37, 11},
        {"a header that claims more than the picture holds", claims, 15876, 3373},
        {"fill bytes", filled, 37, 11},
        {"a stray byte before the frame header", before(real, sof, {0x00}), 37, 11},
        {"a stray byte before a header that claims more", before(claims, sof, {0x41}), 15876, 3373},
        {"0xFF 0x00 and stray bytes before the frame header", before(real, sof, {0xFF, 0x00, 0x12, 0xFF}), 37, 11},
        {"cut inside the frame header", std::vector<uint8_t>(real.begin(), real.begin() + long(sof) + 6), 0, 0},
        {"cut before it", std::vector<uint8_t>(real.begin(), real.begin() + long(sof)), 0, 0},
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}, 0, 0},
        {"empty", {}, 0, 0},
        {"a segment longer than the file", {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0, 0}, 0, 0},
        {"the scan before any frame header", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 2, 3, 4, 5, 6}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = -1, height = -1;
        EXPECT_EQ(ReadJpegSize(c.bytes, width, height), c.width != 0);
        if (c.width) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
        }
    }
}

}  // namespace

namespace {

// The markers of a JPEG and nothing behind them: a frame header of width x height with the
// given components (id, sampling), then one scan a component list (with a few bytes of
// "data", stuffed 0xFF 0x00 and a restart marker among them), then the end. The frame is
// progressive unless another start-of-frame marker is given.
std::vector<uint8_t> Markers(int width, int height, std::vector<std::pair<int, int>> components,
                             std::vector<std::vector<int>> scans, uint8_t startOfFrame = 0xC2) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    const auto segment = [&](uint8_t marker, std::vector<uint8_t> body) {
        out.insert(out.end(), {0xFF, marker, uint8_t((body.size() + 2) >> 8), uint8_t(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    };
    std::vector<uint8_t> frame = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
                                  uint8_t(components.size())};
    for (const auto& [id, sampling] : components) frame.insert(frame.end(), {uint8_t(id), uint8_t(sampling), 0});
    segment(startOfFrame, frame);
    for (const std::vector<int>& scan : scans) {
        std::vector<uint8_t> body = {uint8_t(scan.size())};
        for (int id : scan) body.insert(body.end(), {uint8_t(id), 0});
        body.insert(body.end(), {0, 63, 0});
        segment(0xDA, body);
        out.insert(out.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56});
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::vector<std::vector<int>> Repeated(size_t count, std::vector<int> scan) { return {count, scan}; }

// The scans of a JPEG are counted, with the blocks each reads, from its markers alone, and
// decoding is refused past a bound on either: a small file of many scans makes the decoder
// read every block of the picture once a scan.
TEST(JpegHeader, ScansAreCountedAndBoundedBeforeAnythingDecodes) {
    using test_jpeg::MakeProgressiveJpeg;
    const std::vector<std::pair<int, int>> grey = {{1, 0x11}}, colour = {{1, 0x22}, {2, 0x11}, {3, 0x11}};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int scans;
        uint64_t blocks;
        const char* refusal;  // empty: decoded
        bool encoded = false;  // a whole picture, by libjpeg (else markers only)
    } cases[] = {
        // (4:2:0 colour: units of 2 x 2 luma blocks and one of each chroma)
        {"baseline colour", test_jpeg::MakeJpeg(40, 24, JCS_RGB, {1, 2, 3}, {4, 5, 6}), 1, 6 * 6, "", true},
        {"libjpeg's progression, grey", MakeProgressiveJpeg(16, 16, JCS_GRAYSCALE, false), 6, 6 * 4, "", true},
        {"libjpeg's progression, colour", MakeProgressiveJpeg(16, 16, JCS_RGB, false), 10, 2 * 6 + 4 * 4 + 4 * 1,
         "", true},
        {"two scans of every coefficient, grey", MakeProgressiveJpeg(16, 16, JCS_GRAYSCALE, true), 127, 127 * 4,
         "it has 127 scans, more than the 100", true},
        {"two scans of every coefficient, colour", MakeProgressiveJpeg(16, 16, JCS_RGB, true), 379,
         6 + 126 * 4 + 2 * 126 * 1, "it has 379 scans", true},
        {"4:2:0 units: the chroma blocks padded as the luma's", Markers(17, 9, colour, {{1, 2, 3}, {1}, {2}}), 3,
         8 + 2 + 2 + 8 + 2, ""},
        {"100 scans", Markers(64, 64, grey, Repeated(100, {1})), 100, 6400, ""},
        {"101 scans", Markers(64, 64, grey, Repeated(101, {1})), 101, 6464, "it has 101 scans, more than the 100"},
        {"8192 x 8192 grey, 32 scans", Markers(8192, 8192, grey, Repeated(32, {1})), 32, uint64_t(32) << 20, ""},
        {"8192 x 8192 grey, 33 scans", Markers(8192, 8192, grey, Repeated(33, {1})), 33, uint64_t(33) << 20,
         "its 33 scans read 34603008 blocks of 8 x 8 pixels together, more than the 33554432"},
        {"16384 x 4096 colour, 21 scans", Markers(16384, 4096, colour, Repeated(21, {1, 2, 3})), 21,
         uint64_t(21) * 1536 * 1024, "needs 192 MiB of coefficients held at once"},
        {"16384 x 4096 colour, 21 baseline scans", Markers(16384, 4096, colour, Repeated(21, {1, 2, 3}), 0xC0), 21,
         uint64_t(21) * 1536 * 1024, ""},
        {"16384 x 4096 colour, 22 scans", Markers(16384, 4096, colour, Repeated(22, {1, 2, 3})), 22,
         uint64_t(22) * 1536 * 1024, "its 22 scans read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegScans scans;
        ASSERT_TRUE(ReadJpegScans(c.bytes, scans));
        EXPECT_EQ(scans.scans, c.scans);
        EXPECT_EQ(scans.blocks, c.blocks);
        std::string why;
        EXPECT_EQ(CheckJpegWork(c.bytes, &why), *c.refusal == 0) << why;
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        // the decoders refuse it before they start, with that reason
        if (c.encoded) {
            Picture picture;
            std::string error;
            EXPECT_EQ(DecodePicture(c.bytes, PictureFormat::Jpeg, "RGB", picture, &error), *c.refusal == 0) << error;
        }
        if (*c.refusal && c.encoded) {
            Picture picture;
            std::string error;
            EXPECT_FALSE(DecodePicture(c.bytes, PictureFormat::Jpeg, "RGB", picture, &error, "mouth.jpg"));
            EXPECT_NE(error.find("mouth.jpg: not a readable JPEG picture: " + why), std::string::npos) << error;
            ReducedJpeg reduced;
            error.clear();
            EXPECT_EQ(DecodeReducedJpeg(c.bytes, 2, 2, reduced, &error), ReducedJpegResult::Failed);
            EXPECT_NE(error.find(why), std::string::npos) << error;
        }
    }
}

// A progressive picture, or one whose first scan leaves out a component, makes the decoder
// hold every coefficient of the picture at once, however small it is decoded and however few
// its scans: that memory is bounded from the markers before anything decodes, with a reason
// that names it, also where the picture would go to the full decoder (four components).
TEST(JpegHeader, CoefficientsHeldAtOnceAreBoundedBeforeAnythingDecodes) {
    const std::vector<std::pair<int, int>> grey = {{1, 0x11}}, colour = {{1, 0x22}, {2, 0x11}, {3, 0x11}},
                                           full = {{1, 0x11}, {2, 0x11}, {3, 0x11}},
                                           four = {{1, 0x11}, {2, 0x11}, {3, 0x11}, {4, 0x11}};
    constexpr uint64_t MiB = uint64_t(1) << 20;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t coefficientBytes;
        const char* refusal;  // empty: decoded
    } cases[] = {
        {"progressive 8192 x 8192 grey, one DC scan", Markers(8192, 8192, grey, {{1}}), 128 * MiB, ""},
        {"progressive 8192 x 8192 colour, one DC scan", Markers(8192, 8192, colour, {{1, 2, 3}}), 192 * MiB,
         "as a progressive or multi-scan picture of 8192 x 8192 pixels it needs 192 MiB of coefficients held at "
         "once, more than the 128 MiB"},
        {"progressive 8192 x 8192 in four components", Markers(8192, 8192, four, {{1, 2, 3, 4}}), 512 * MiB,
         "needs 512 MiB of coefficients"},
        {"progressive 4000 x 3000 colour (a camera's)", Markers(4000, 3000, colour, {{1, 2, 3}}),
         250 * 188 * 6 * uint64_t(128), ""},
        {"baseline 8192 x 8192 colour in one scan", Markers(8192, 8192, full, {{1, 2, 3}}, 0xC0), 0, ""},
        {"baseline 8192 x 8192 colour, a scan a component", Markers(8192, 8192, full, {{1}, {2}, {3}}, 0xC0),
         384 * MiB, "needs 384 MiB of coefficients"},
    };
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("jpeg-coefficients-"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegScans scans;
        ASSERT_TRUE(ReadJpegScans(c.bytes, scans));
        EXPECT_EQ(scans.coefficientBytes, c.coefficientBytes);
        std::string why;
        EXPECT_EQ(CheckJpegWork(c.bytes, &why), *c.refusal == 0) << why;
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        if (!*c.refusal) continue;
        // every decoder gives that reason before it starts
        Picture picture;
        std::string error;
        EXPECT_FALSE(DecodePicture(c.bytes, PictureFormat::Jpeg, "RGB", picture, &error, "photo.jpg"));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        ReducedJpeg reduced;
        error.clear();
        EXPECT_EQ(DecodeReducedJpeg(c.bytes, 2, 2, reduced, &error), ReducedJpegResult::Failed);
        EXPECT_NE(error.find(why), std::string::npos) << error;
        const std::string photo = temp.file("photo.jpg");
        ASSERT_TRUE(platform::io::WriteFileAtomically(photo, c.bytes));
        error.clear();
        EXPECT_FALSE(ReadPictureFileAtSize(photo, [](int w, int h) { return SizeWithin(w, h, 1024); }, reduced, &error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

// Scans whose markers cannot be read pass to the decoder, which says what is wrong.
TEST(JpegHeader, UnreadableScansAreLeftToTheDecoder) {
    std::vector<uint8_t> unknownComponent = Markers(16, 16, {{1, 0x11}}, {{1}, {7}});
    const std::vector<uint8_t> real = test_jpeg::MakeProgressiveJpeg(16, 16, JCS_GRAYSCALE, false);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a scan of a component the frame does not have", unknownComponent},
        {"a scan before the frame header", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0}},
        {"not a JPEG", {'B', 'M', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JpegScans scans;
        EXPECT_FALSE(ReadJpegScans(c.bytes, scans));
        EXPECT_TRUE(CheckJpegWork(c.bytes));
    }
    // cut short: the scans that are there
    JpegScans scans;
    ASSERT_TRUE(ReadJpegScans(std::span(real).first(real.size() / 2), scans));
    EXPECT_GT(scans.scans, 0);
    EXPECT_LT(scans.scans, 6);
}

}  // namespace
