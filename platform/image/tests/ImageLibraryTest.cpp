// Pictures through the image library: every allowed format decodes by the coder it is named
// as, bytes of another kind (an SVG or MVG that draws other files, a PNG named JPEG) are
// refused without reading anything else, and sizes are checked from the header.
#include <gtest/gtest.h>

#include <magick/MagickCore.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace {
using namespace platform::image;

// 4 x 2 pixels, R, G, B, rows top-down: red, green, blue, white / black, grey, yellow, cyan.
const std::vector<uint8_t> kRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,
                                   0, 0, 0, 128, 128, 128, 255, 255, 0, 0, 255, 255};

std::vector<uint8_t> Encoded(PictureFormat format) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(EncodePicture(kRgb.data(), 4, 2, "RGB", format, out, &error, 100)) << error;
    return out;
}

// An uncompressed true-colour TGA, rows top-down, B, G, R.
std::vector<uint8_t> Tga(int width, int height) {
    platform::io::ByteWriter w;
    w.u8(0), w.u8(0), w.u8(2), w.zeros(9), w.u16(uint16_t(width)), w.u16(uint16_t(height)), w.u8(24), w.u8(0x20);
    for (int i = 0; i < width * height; ++i) w.u8(uint8_t(kRgb[3 * (i % 8) + 2])), w.u8(kRgb[3 * (i % 8) + 1]), w.u8(kRgb[3 * (i % 8)]);
    return w.buffer();
}

// The header of a 24-bit BMP of the given size with no pixels after it.
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height) {
    platform::io::ByteWriter w;
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint64_t size = uint64_t(stride) * uint32_t(height);
    w.u8('B'), w.u8('M'), w.u32(uint32_t(54 + size)), w.u32(0), w.u32(54);
    w.u32(40), w.i32(width), w.i32(height), w.u16(1), w.u16(24), w.u32(0), w.u32(uint32_t(size)), w.u32(2835),
        w.u32(2835), w.u32(0), w.u32(0);
    return w.buffer();
}

// A version 3 BMP (40-byte header) of the sample, rows bottom-up, B, G, R, padded to four bytes.
std::vector<uint8_t> Bmp3() {
    std::vector<uint8_t> b = BmpHeader(4, 2);
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 4; ++x)
            for (int k = 2; k >= 0; --k) b.push_back(kRgb[size_t(3 * (y * 4 + x) + k)]);
    return b;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ImageLibrary, EveryAllowedFormatDecodesByItsCoder) {
    struct Case {
        const char* name;
        PictureFormat format;
        std::vector<uint8_t> bytes;
        int tolerance;
    } cases[] = {
        {"png", PictureFormat::Png, Encoded(PictureFormat::Png), 0},
        {"bmp", PictureFormat::Bmp, Encoded(PictureFormat::Bmp), 0},
        {"bmp3", PictureFormat::Bmp, Bmp3(), 0},
        {"gif", PictureFormat::Gif, Encoded(PictureFormat::Gif), 0},
        {"jpeg", PictureFormat::Jpeg, Encoded(PictureFormat::Jpeg), 60},
        {"tga", PictureFormat::Tga, Tga(4, 2), 0},
    };
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        ASSERT_TRUE(DecodePicture(c.bytes, c.format, "RGB", p, &error)) << c.name << ": " << error;
        ASSERT_EQ(p.width, 4) << c.name;
        ASSERT_EQ(p.height, 2) << c.name;
        ASSERT_EQ(p.pixels.size(), kRgb.size()) << c.name;
        int worst = 0;
        for (size_t i = 0; i < kRgb.size(); ++i) worst = std::max(worst, std::abs(int(p.pixels[i]) - int(kRgb[i])));
        EXPECT_LE(worst, c.tolerance) << c.name;
    }
}

TEST(ImageLibrary, BytesOfAnotherKindAreRefusedAndReadNoOtherFile) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-image-"));
    // a picture the hostile files point at: it must never be read
    const std::string secret = dir.path() + "/secret.png";
    ASSERT_TRUE(platform::io::WriteFileAtomically(secret, Encoded(PictureFormat::Png)));
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"4\" height=\"2\"><image xlink:href=\"" + secret +
                            "\" width=\"4\" height=\"2\"/></svg>\n";
    const std::string relative = "<svg width=\"4\" height=\"2\"><image href=\"../" + secret.substr(secret.rfind('/', secret.size()) + 1) +
                                 "\" width=\"4\" height=\"2\"/></svg>\n";
    const std::string mvg = "push graphic-context\nviewbox 0 0 4 2\nimage over 0,0 4,2 '" + secret + "'\npop graphic-context\n";
    struct Case {
        const char* name;
        PictureFormat format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"svg as jpeg", PictureFormat::Jpeg, Text(svg)},
        {"relative svg as jpeg", PictureFormat::Jpeg, Text(relative)},
        {"svg as png", PictureFormat::Png, Text(svg)},
        {"svg as bmp", PictureFormat::Bmp, Text(svg)},
        {"svg as gif", PictureFormat::Gif, Text(svg)},
        {"svg as tga", PictureFormat::Tga, Text(svg)},
        {"svg as ico", PictureFormat::Ico, Text(svg)},
        {"mvg as jpeg", PictureFormat::Jpeg, Text(mvg)},
        {"msl as jpeg", PictureFormat::Jpeg, Text("<?xml version=\"1.0\"?><image><read filename=\"" + secret + "\"/></image>")},
        {"file list as jpeg", PictureFormat::Jpeg, Text("@" + secret)},
        {"png as jpeg", PictureFormat::Jpeg, Encoded(PictureFormat::Png)},
        {"gif as bmp", PictureFormat::Bmp, Encoded(PictureFormat::Gif)},
        {"empty", PictureFormat::Png, {}},
        {"cut-off png", PictureFormat::Png, [] { auto b = Encoded(PictureFormat::Png); b.resize(30); return b; }()},
    };
    for (const Case& c : cases) {
        Picture p;
        p.width = 7;
        std::string error;
        EXPECT_FALSE(DecodePicture(c.bytes, c.format, "RGB", p, &error, c.name)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(p.width, 7) << c.name << ": the picture is only written on success";
    }
}

TEST(ImageLibrary, PictureSizesAreCheckedFromTheHeader) {
    struct Case {
        const char* name;
        int32_t width, height;
    } cases[] = {{"over the area", 8193, 8193}, {"over a side", 16385, 1}, {"negative width", -4, 2}};
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(DecodePicture(BmpHeader(c.width, c.height), PictureFormat::Bmp, "RGB", p, &error, c.name)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
}

// Scaling past the library's limits, either picture, is refused with the size (the library
// itself aborts on some of these).
TEST(ImageLibrary, ScalingChecksBothSizesFirst) {
    struct Case {
        int width, height, toWidth, toHeight;
        const char* said;  // in the refusal; empty: scaled
    } cases[] = {
        {4, 1, 32768, 1, "32768 x 1"},  // the power of two above a side past the limit
        {16385, 1, 16384, 1, "16385 x 1"},
        {1, 16385, 1, 16, "1 x 16385"},
        {4, 4, 8193, 8192, "8193 x 8192"},  // the area
        {4, 4, 0, 4, "0 x 4"},
        {4, 4, 8192, 1, ""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> in(size_t(c.width) * size_t(c.height) * 3, 0x80);
        // a refusal writes nothing: room for one pixel is enough then
        std::vector<uint8_t> out(*c.said ? 3 : size_t(c.toWidth) * size_t(c.toHeight) * 3);
        std::string error;
        const bool ok = ResizePixels(in.data(), c.width, c.height, "RGB", c.toWidth, c.toHeight, "RGB", out.data(), &error);
        EXPECT_EQ(ok, *c.said == 0) << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight << ": "
                                    << error;
        if (*c.said) {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

// An animated GIF: each frame's size is checked before the library makes it (past its limits
// it aborts), and the frames come out as one GIF of their size.
TEST(ImageLibrary, AnimatedGifFramesAreCheckedThenEncoded) {
    const std::vector<uint8_t> pixels(size_t(16) * 8 * 3, 0x40);
    const std::vector<uint8_t> tall(size_t(16385) * 3, 0x40);
    struct Case {
        std::vector<GifFrame> frames;
        const char* said;  // in the refusal; empty: encoded
    } cases[] = {
        {{}, "no frames"},
        {{{pixels.data(), 16, 8, 10}, {nullptr, 16, 8, 10}}, "no pixels"},
        {{{pixels.data(), 16, 8, 10}, {pixels.data(), 0, 8, 10}}, "0 x 8"},
        {{{tall.data(), 1, 16385, 10}}, "1 x 16385"},
        {{{pixels.data(), 16, 8, 10}, {pixels.data(), 16, 8, 10}}, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> gif;
        std::string error;
        const bool ok = EncodeAnimatedGif(c.frames, 16, gif, &error);
        EXPECT_EQ(ok, *c.said == 0) << c.said << ": " << error;
        if (*c.said) {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
            continue;
        }
        Picture first;
        ASSERT_TRUE(DecodePicture(gif, PictureFormat::Gif, "RGB", first, &error)) << error;
        EXPECT_EQ(first.width, 16);
        EXPECT_EQ(first.height, 8);
    }
}

TEST(ImageLibrary, ThePolicyAllowsOnlyThePictureCoders) {
    StartImageLibrary();
    for (const char* coder : {"SVG", "MVG", "MSL", "TEXT", "TXT", "URL", "HTTP", "EPHEMERAL", "LABEL", "PS", "XPS"})
        EXPECT_EQ(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder), MagickFalse) << coder;
    for (const char* coder : {"JPEG", "JPG", "BMP", "GIF", "PNG", "TGA", "ICO"})
        EXPECT_EQ(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder), MagickTrue) << coder;
    EXPECT_EQ(IsRightsAuthorized(PathPolicyDomain, ReadPolicyRights, "@list"), MagickFalse);
    EXPECT_LE(GetMagickResourceLimit(AreaResource), kMaxPicturePixels);
    EXPECT_LE(GetMagickResourceLimit(WidthResource), kMaxPictureSide);
}

// The library's own temporary files (its pixel cache on the disk) are made in an owned
// temporary folder of the process, which the sweep removes once the process is killed.
TEST(ImageLibrary, ItsTemporaryFilesGoIntoTheProcessesOwnFolder) {
    StartImageLibrary();
    char path[MaxTextExtent] = {};
    const int fd = AcquireUniqueFileResource(path);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
    const std::string file = path, folder = file.substr(0, file.rfind('/'));
    RelinquishUniqueFileResource(path);
    EXPECT_EQ(folder.substr(0, folder.rfind('/')), platform::io::SystemTempPath()) << file;
    EXPECT_EQ(folder.substr(folder.rfind('/') + 1, 6), platform::io::kProcessTempPrefix) << file;
    EXPECT_EQ(::access((folder + "/" + platform::io::PrivateTempDir::kOwnerFileName).c_str(), F_OK), 0) << file;
}

TEST(ImageLibrary, FormatsAreNamedByTheExtensionOnly) {
    struct Case {
        const char* path;
        std::optional<PictureFormat> format;
    } cases[] = {
        {"face.jpg", PictureFormat::Jpeg}, {"a/b.JPEG", PictureFormat::Jpeg}, {"x.Bmp", PictureFormat::Bmp},
        {"x.gif", PictureFormat::Gif},     {"x.png", PictureFormat::Png},     {"x.tga", PictureFormat::Tga},
        {"x.ico", PictureFormat::Ico},     {"x.svg", std::nullopt},           {"x.jpg.svg", std::nullopt},
        {"a.jpg/b", std::nullopt},         {"noext", std::nullopt},           {"svg:x.jpg", PictureFormat::Jpeg},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFromName(c.path), c.format) << c.path;
}

// A picture whose data stops early is refused with what is wrong, also where the image
// library gives no reason of its own.
TEST(ImageLibrary, ACutPictureSaysSo) {
    for (PictureFormat format : {PictureFormat::Png}) {
        const std::vector<uint8_t> whole = Encoded(format);
        for (size_t keep : {whole.size() / 2, whole.size() - 12}) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
            Picture p;
            std::string error;
            EXPECT_FALSE(DecodePicture(cut, format, "RGB", p, &error, "face")) << keep;
            EXPECT_EQ(error.rfind("face: not a readable ", 0), 0u) << error;
            EXPECT_EQ(error.find("picture: no picture"), std::string::npos) << error;
        }
    }
}

// A JPEG whose data stops early (a header that claims 8000 x 3373 over the scan of 8 x 8
// pixels, a file cut in its scan or before its end marker) or that is damaged comes back
// from the decoder whole, the rest grey, with a warning: it is refused with that warning.
TEST(ImageLibrary, ACutOrDamagedJpegIsRefusedWithTheDecodersReason) {
    std::vector<uint8_t> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 37 % 251);
    std::vector<uint8_t> whole;
    ASSERT_TRUE(EncodePicture(noise.data(), 64, 64, "RGB", PictureFormat::Jpeg, whole, nullptr, 90));
    size_t sof = 0, sos = 0;
    for (size_t i = 2; i + 1 < whole.size(); ++i) {
        if (!sof && whole[i] == 0xFF && whole[i + 1] == 0xC0) sof = i;
        if (!sos && whole[i] == 0xFF && whole[i + 1] == 0xDA) sos = i;
    }
    ASSERT_TRUE(sof && sos);
    std::vector<uint8_t> claims = whole;
    claims[sof + 5] = 3373 >> 8, claims[sof + 6] = 3373 & 0xFF, claims[sof + 7] = 8000 >> 8, claims[sof + 8] = 8000 & 0xFF;
    std::vector<uint8_t> damaged = whole;
    for (size_t i = sos + 20; i < sos + 60; ++i) damaged[i] = 0xFF, damaged[++i] = 0xD3;  // markers inside the scan
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"a header claiming 8000 x 3373", claims, "premature end of data segment"},
        {"cut in the scan", std::vector<uint8_t>(whole.begin(), whole.begin() + long(sos + (whole.size() - sos) / 2)),
         "Premature end of JPEG file"},
        {"without its end marker", std::vector<uint8_t>(whole.begin(), whole.end() - 2), "Premature end of JPEG file"},
        {"restart markers in the scan", damaged, "Corrupt JPEG data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p;
        std::string error;
        EXPECT_FALSE(DecodePicture(c.bytes, PictureFormat::Jpeg, "RGB", p, &error, "photo"));
        EXPECT_EQ(error.rfind("photo: not a readable JPEG picture: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(p.pixels.empty());
    }
    Picture p;
    std::string error;
    EXPECT_TRUE(DecodePicture(whole, PictureFormat::Jpeg, "RGB", p, &error)) << error;
    EXPECT_EQ(p.width, 64);
}

TEST(ImageLibrary, ReadPictureFileSaysWhatAndWhere) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-image-"));
    const std::string svg = dir.path() + "/face.svg", jpg = dir.path() + "/face.jpg";
    ASSERT_TRUE(platform::io::WriteFileAtomically(svg, Encoded(PictureFormat::Png)));
    ASSERT_TRUE(platform::io::WriteFileAtomically(jpg, Encoded(PictureFormat::Png)));
    Picture p;
    std::string error;
    EXPECT_FALSE(ReadPictureFile(svg, "RGB", p, &error));
    EXPECT_NE(error.find(svg), std::string::npos) << error;
    EXPECT_FALSE(ReadPictureFile(jpg, "RGB", p, &error));
    EXPECT_NE(error.find(jpg), std::string::npos) << error;
    EXPECT_FALSE(ReadPictureFile(dir.path() + "/none.png", "RGB", p, &error));
    const size_t named = error.find("none.png");
    EXPECT_NE(named, std::string::npos) << error;
    EXPECT_EQ(error.find("none.png", named + 1), std::string::npos) << "named twice: " << error;
}

}  // namespace
