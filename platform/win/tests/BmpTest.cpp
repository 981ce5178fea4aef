// The bitmap file reader against files written by ImageMagick, the writer's round trip,
// and a table of damaged files that must be refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Bmp.h"
#include "platform/win/ImageFile.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace {

// Each depth is checked twice: ReadBmpFile against bmp/<name>.rgba, then LoadBitmapFromFile
// against what ReadBmpFile gave, so both paths must decode to the same pixels.
TEST(Bmp, ReadsFilesOfEveryDepth) {
    struct Case {
        const char* name;
        int bpp;
    } cases[] = {{"mono1", 1}, {"pal4", 4}, {"pal8", 8}, {"rgb565", 16}, {"rgb24", 24}, {"argb32", 32}};
    for (const Case& c : cases) {
        BmpImage img;
        std::string err;
        ASSERT_TRUE(ReadBmpFile(std::string("bmp/") + c.name + ".bmp", img, &err)) << c.name << ": " << err;
        EXPECT_EQ(img.bitsPerPixel, c.bpp) << c.name;
        std::vector<uint8_t> want;
        ASSERT_TRUE(platform::io::ReadFileBytes(std::string("bmp/") + c.name + ".rgba", want));
        // The .rgba file holds four bytes per pixel, so this size check keeps every read of want
        // below in bounds; a 5 x 3 image, for example, needs 60 bytes.
        ASSERT_EQ(want.size(), size_t(img.pixels->width() * img.pixels->height() * 4)) << c.name;
        int bad = 0;
        for (int y = 0; y < img.pixels->height(); ++y)
            for (int x = 0; x < img.pixels->width(); ++x) {
                // Pixels are stored row by row with red, green and blue first in each four bytes;
                // pixel (2, 1) of a 5-wide image starts at byte 4 * (1 * 5 + 2) = 28.
                const uint8_t* w = want.data() + 4 * (y * img.pixels->width() + x);
                uint32_t p = img.pixels->at(x, y);
                // Colour channels only: this layer's bitmaps are opaque.
                int dr = std::abs(int((p >> 16) & 0xFF) - w[0]), dg = std::abs(int((p >> 8) & 0xFF) - w[1]),
                    db = std::abs(int(p & 0xFF) - w[2]);
                // A 16-bit pixel has at most 16 bits for three channels, so widening each to 8
                // bits may round; up to 4 off per channel is allowed there, and every other depth
                // must match exactly.
                if (std::max({dr, dg, db}) > (c.bpp == 16 ? 4 : 0)) ++bad;
            }
        EXPECT_EQ(bad, 0) << c.name;
        // A bitmap loaded from the file decodes its rows when first used, to the same pixels.
        HBITMAP h = LoadBitmapFromFile(std::string("bmp/") + c.name + ".bmp", &err);
        ASSERT_TRUE(h) << c.name << ": " << err;
        BITMAP bm{};
        ASSERT_TRUE(GetObject(h, sizeof bm, &bm)) << c.name;
        EXPECT_EQ(bm.bmWidth, img.pixels->width()) << c.name;
        EXPECT_EQ(bm.bmHeight, img.pixels->height()) << c.name;
        const Surface* loaded = BitmapSurface(h);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->pixels(), img.pixels->pixels()) << c.name;
        DeleteObject(h);
    }
}

// Builds a width x 3 opaque surface: red is x * 40 % 256, green y * 90, blue 7 + x * 13 % 256 (the
// modulo binds before the addition). Pixel (2, 1) is 0xFF505A21: red 80, green 90, blue 33. Alpha
// is always 0xFF, so a 24-bit file, which keeps no alpha, can still read back equal.
std::unique_ptr<Surface> Sample(int width = 5) {
    auto s = std::make_unique<Surface>(width, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
            s->at(x, y) = 0xFF000000u | uint32_t(x * 40 % 256) << 16 | uint32_t(y * 90) << 8 | uint32_t(7 + x * 13 % 256);
    return s;
}

TEST(Bmp, WriterRoundTrip) {
    auto sample = Sample();
    const Surface& s = *sample;
    // Both depths must report the depth written and give back every pixel exactly, alpha included.
    for (int bpp : {24, 32}) {
        auto bytes = EncodeBmp(s, bpp);
        BmpImage img;
        ASSERT_TRUE(ReadBmp(bytes, img));
        EXPECT_EQ(img.bitsPerPixel, bpp);
        EXPECT_EQ(img.pixels->pixels(), s.pixels());
    }
    // 24-bit rows are read four pixels at a time: every width's last pixels, up to the row's
    // padding, come back too
    for (int width = 1; width <= 9; ++width) {
        // Widths 1 to 9 give every remainder of width modulo 4 at least twice; a 24-bit row takes
        // 3 * width bytes padded to a multiple of 4, so width 5 gives 15 bytes plus 1 of padding.
        const auto wide = Sample(width);
        BmpImage img;
        ASSERT_TRUE(ReadBmp(EncodeBmp(*wide, 24), img)) << width;
        EXPECT_EQ(img.pixels->pixels(), wide->pixels()) << width;
    }
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("bmp"));
    // The same image through a real file: GetObject must report the 5 x 3 of Sample().
    ASSERT_TRUE(WriteBmpFile(dir.file("a.bmp"), s));
    HBITMAP h = LoadBitmapFromFile(dir.file("a.bmp"));
    ASSERT_TRUE(h);
    BITMAP bm;
    GetObject(h, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    DeleteObject(h);
    std::string err;
    // A file that is not there gives a null bitmap and a non-empty reason.
    EXPECT_EQ(LoadBitmapFromFile(dir.file("missing.bmp"), &err), nullptr);
    EXPECT_FALSE(err.empty());
}

TEST(Bmp, IndexedWriterRoundTrip) {
    // 5 x 3 (rows padded to 8 bytes), three colours, every row different.
    const std::vector<uint32_t> palette = {0xFFFFFF, 0x102030, 0xA0B0C0};
    const std::vector<uint8_t> indices = {0, 1, 2, 1, 0,  //
                                          2, 2, 2, 2, 2,  //
                                          1, 0, 0, 0, 1};
    auto bytes = EncodeIndexedBmp(5, 3, indices, palette);
    // 14 bytes of file header, 40 of info header, three four-byte palette entries and three 8-byte
    // rows make 90 bytes, so the palette holds only the colours given.
    ASSERT_EQ(bytes.size(), 14u + 40 + 3 * 4 + 8 * 3);
    BmpImage img;
    ASSERT_TRUE(ReadBmp(bytes, img));
    EXPECT_EQ(img.bitsPerPixel, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.pixels->at(x, y) & 0xFFFFFFu, palette[indices[size_t(y * 5 + x)]]) << x << "," << y;
    // Fourteen indices for 15 pixels, or an empty palette, give no bytes at all.
    EXPECT_TRUE(EncodeIndexedBmp(5, 3, std::span(indices).first(14), palette).empty());
    EXPECT_TRUE(EncodeIndexedBmp(5, 3, indices, {}).empty());
}

TEST(ImageFile, ReadsOtherFormatsThroughImageMagick) {
    std::string err;
    auto s = ReadImageFile("bmp/solid.jpg", &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->width(), 8);
    EXPECT_EQ(s->height(), 6);
    uint32_t p = s->at(4, 3);
    // A tolerance of 3 per channel, since JPEG is lossy; alpha must still be fully opaque.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x33, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x66, 3);
    EXPECT_NEAR(int(p & 0xFF), 0xCC, 3);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_FALSE(ReadImageFile("bmp/none.jpg", &err));
    EXPECT_FALSE(err.empty());
}

TEST(ImageFile, ReadsEachFileByTheFormatItsNameSays) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-imagefile-"));
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::io::ReadFileBytes("bmp/solid.jpg", jpeg));
    // The SVG draws the JPEG by its absolute path, so the reference does not depend on the folder
    // the SVG is written to.
    const std::string solid = std::filesystem::absolute("bmp/solid.jpg").string();
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"8\" height=\"6\"><image xlink:href=\"" + solid + "\" width=\"8\" height=\"6\"/></svg>";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool reads;
    } cases[] = {
        {"photo.JPEG", jpeg, true},
        {"photo.png", jpeg, false},
        {"drawing.jpg", {svg.begin(), svg.end()}, false},
        {"drawing.svg", {svg.begin(), svg.end()}, false},
    };
    // JPEG bytes read under a .JPEG name, so the extension's case does not matter, but not under
    // .png; the SVG is refused under .jpg and .svg alike, and each refusal's reason names the
    // file.
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file(c.name), c.bytes));
        std::string err;
        EXPECT_EQ(ReadImageFile(dir.file(c.name), &err) != nullptr, c.reads) << c.name << ": " << err;
        if (!c.reads) {
            EXPECT_NE(err.find(c.name), std::string::npos) << err;
        }
    }
}

// Overwrite a 32- or 16-bit header field in place; memcpy needs no alignment at offsets such as
// 18.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

TEST(Bmp, RefusesDamagedFiles) {
    const std::vector<uint8_t> good = EncodeBmp(*Sample(), 24);
    std::vector<uint8_t> pal;
    ASSERT_TRUE(platform::io::ReadFileBytes("bmp/pal8.bmp", pal));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Takes the bytes by value and returns the edited copy, so good and pal stay intact for every
    // case.
    auto with = [](std::vector<uint8_t> b, auto edit) {
        edit(b);
        return b;
    };
    // Offsets follow the BMP layout: pixel offset 10, header size 14, width 18, height 22, planes
    // 26, bits per pixel 28, compression 30, colour count 46. Cutting at 10 or 30 ends inside the
    // 14-byte file header or the 40-byte info header; 0x80000000 is the one height whose negation
    // does not fit in 32 bits.
    std::vector<Case> cases = {
        {"empty", {}, "signature"},
        {"wrong signature", with(good, [](auto& b) { b[0] = 'X'; }), "signature"},
        {"truncated file header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "truncated"},
        {"truncated info header", std::vector<uint8_t>(good.begin(), good.begin() + 30), "truncated"},
        {"unknown header size", with(good, [](auto& b) { Put32(b, 14, 20); }), "header size"},
        {"zero width", with(good, [](auto& b) { Put32(b, 18, 0); }), "width"},
        {"negative width", with(good, [](auto& b) { Put32(b, 18, uint32_t(-5)); }), "width"},
        {"zero height", with(good, [](auto& b) { Put32(b, 22, 0); }), "height"},
        {"most negative height", with(good, [](auto& b) { Put32(b, 22, 0x80000000u); }), "height"},
        {"two planes", with(good, [](auto& b) { Put16(b, 26, 2); }), "plane"},
        {"seven bits", with(good, [](auto& b) { Put16(b, 28, 7); }), "bits per pixel"},
        {"run-length compression", with(good, [](auto& b) { Put32(b, 30, 1); }), "compression"},
        {"bit fields at 24 bits", with(good, [](auto& b) { Put32(b, 30, 3); }), "bit fields"},
        {"pixel offset past the end", with(good, [](auto& b) { Put32(b, 10, 100000); }), "offset"},
        {"pixel offset inside the header", with(good, [](auto& b) { Put32(b, 10, 20); }), "offset"},
        {"pixel data short", std::vector<uint8_t>(good.begin(), good.end() - 1), "shorter"},
        {"huge dimensions", with(good, [](auto& b) { Put32(b, 18, 60000), Put32(b, 22, 60000); }), "too large"},
        {"colour count above 256", with(pal, [](auto& b) { Put32(b, 46, 257); }), "colour table"},
        {"colour table past the end", std::vector<uint8_t>(pal.begin(), pal.begin() + 60), "colour table"},
        {"scattered mask",
         with(good,
              [](auto& b) {
                  // With bit fields at 32 bits the masks follow the 40-byte header at 54;
                  // 0x00FF00FF has two separate runs of set bits.
                  Put16(b, 28, 32);
                  Put32(b, 30, 3);
                  Put32(b, 54, 0x00FF00FF);
              }),
         "contiguous"},
    };
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("bmp"));
    for (const Case& c : cases) {
        BmpImage img;
        std::string err;
        // Every case must fail with a reason containing its word and leave img.pixels empty.
        EXPECT_FALSE(ReadBmp(c.bytes, img, &err)) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        EXPECT_FALSE(img.pixels) << c.name;
        // Loading the file as a bitmap refuses it at once, though its rows decode later.
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir.file("damaged.bmp"), c.bytes)) << c.name;
        err.clear();
        EXPECT_EQ(LoadBitmapFromFile(dir.file("damaged.bmp"), &err), nullptr) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

}  // namespace
