// PNG photos read at a reduced size: every kind of PNG (bit depth, colour type, interlacing,
// transparency) gives the pixels the image library gives, at its own size and reduced; files
// cut short, damaged or too large are refused with the reason; a large photo is never held
// whole on the way.
#include <gtest/gtest.h>

#include <png.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/ReducedPng.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

// The sanitizer runtime's allocation hooks, where the tests run with one.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                              void (*)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));
}

namespace {
using namespace platform::image;

struct Kind {
    const char* name;
    int colourType, depth;
    bool transparentColour;  // a tRNS chunk: one grey or RGB colour, or alpha of palette entries
};

const Kind kKinds[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
    {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
    {"grey 4 tRNS", PNG_COLOR_TYPE_GRAY, 4, true},
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
    {"grey 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, true},
    {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
    {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false},
    {"palette 2 tRNS", PNG_COLOR_TYPE_PALETTE, 2, true},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, true},
    {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false},
    {"RGB 8 tRNS", PNG_COLOR_TYPE_RGB, 8, true},
    {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false},
    {"RGB 16 tRNS", PNG_COLOR_TYPE_RGB, 16, true},
    {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
};

// A sample of channel k at (x, y), 16 bits.
using Samples = std::function<uint32_t(int x, int y, int k)>;

// A pattern that repeats every 7 x 5 pixels (so the colour of (1, 1), made transparent by a
// tRNS chunk, comes back), with alpha from 0 to full.
uint32_t Pattern(int x, int y, int k) {
    const uint32_t h = uint32_t((x % 7) * 7919 + (y % 5) * 104729 + k * 1299709) * 2654435761u;
    return h >> 16;
}

// Smooth: ramps across and down, alpha high everywhere but over a darker band.
uint32_t Smooth(int x, int y, int k) {
    const double v = 0.5 + 0.35 * std::sin(x * 0.013 + k) * std::cos(y * 0.011 - k) + 0.1 * std::sin((x + y) * 0.002);
    if (k == 3) return uint32_t(65535 * (y % 300 < 40 ? 0.3 : 1.0));
    return uint32_t(std::lround(65535 * std::clamp(v, 0.0, 1.0)));
}

void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void Flush(png_structp) {}

// A width x height PNG of `kind` made by libpng; rows come from `samples` (the top bits of
// each sample for fewer bits, the palette index from the first channel).
std::vector<uint8_t> MakePng(int width, int height, const Kind& kind, bool interlaced, const Samples& samples,
                             int level = 6) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteBytes, Flush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind.depth, kind.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int depth = kind.depth, shift = 16 - depth;
    const int channels = kind.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : png_get_channels(png, info);
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < (1 << depth); ++i)
            palette.push_back({png_byte(i * 255 / ((1 << depth) - 1)), png_byte(255 - i * 255 / ((1 << depth) - 1)),
                               png_byte(64 + i * 127 / ((1 << depth) - 1))});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (kind.transparentColour) {
            for (int i = 0; i < std::min(int(palette.size()), 3); ++i) paletteAlpha.push_back(png_byte(i * 100));
            png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
        }
    } else if (kind.transparentColour) {
        png_color_16 colour{};
        colour.gray = png_uint_16(samples(1, 1, 0) >> shift);
        colour.red = png_uint_16(samples(1, 1, 0) >> shift);
        colour.green = png_uint_16(samples(1, 1, 1) >> shift);
        colour.blue = png_uint_16(samples(1, 1, 2) >> shift);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < channels; ++k) {
                    const uint32_t v = samples(x, y, k) >> shift;
                    const size_t bit = (size_t(x) * size_t(channels) + size_t(k)) * size_t(depth);
                    if (depth == 16) row[bit / 8] = uint8_t(v >> 8), row[bit / 8 + 1] = uint8_t(v);
                    else row[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

struct Dir {
    platform::io::PrivateTempDir dir;
    Dir() { EXPECT_TRUE(dir.Create("qv-png-")); }
    std::string Write(const std::vector<uint8_t>& bytes) {
        const std::string path = dir.path() + "/photo.png";
        EXPECT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        return path;
    }
};

WantedSizeOf Fixed(int width, int height) {
    return [=](int, int) { return WantedSize{width, height}; };
}

TEST(ReducedPng, TheReducedSizeIsHalfAsLargeAgainAsTheSizeWanted) {
    struct Case {
        int width, height, minWidth, minHeight, reducedWidth, reducedHeight;
    } cases[] = {
        {4000, 4000, 1024, 1024, 1536, 1536},
        {4000, 3000, 1024, 768, 1536, 1152},
        {4001, 2999, 1024, 768, 1537, 1152},  // the picture's proportions, each side rounded
        {3000, 4000, 768, 1024, 1152, 1536},
        {1536, 1536, 1024, 1024, 1536, 1536},  // not larger: the picture's own size
        {1000, 1000, 1024, 1024, 1000, 1000},
        {16384, 16, 1, 1, 1536, 2},  // the side that limits it
        {0, 100, 10, 10, 0, 100},
    };
    for (const Case& c : cases) {
        const WantedSize size = ReducedPngSize(c.width, c.height, c.minWidth, c.minHeight);
        EXPECT_EQ(size.width, c.reducedWidth) << c.width << "x" << c.height << " for " << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(size.height, c.reducedHeight) << c.width << "x" << c.height << " for " << c.minWidth << "x" << c.minHeight;
    }
}

// Every kind, plain and interlaced, at its own size: the image library's pixels exactly
// (colours under a transparent alpha too), also for the sizes whose interlace passes are
// partly empty; and reduced to a third: the image library's scaling of the same file within
// 40 dB.
TEST(ReducedPng, EveryKindGivesTheImageLibrarysPixels) {
    const struct {
        int width, height;
    } sizes[] = {{37, 23}, {1, 1}, {2, 3}, {5, 1}, {9, 10}};
    for (const Kind& kind : kKinds)
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (interlaced ? " interlaced" : ""));
            for (const auto& size : sizes) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
                const std::vector<uint8_t> png = MakePng(size.width, size.height, kind, interlaced, Pattern);
                Picture library;
                std::string error;
                ASSERT_TRUE(DecodePicture(png, PictureFormat::Png, "BGRA", library, &error)) << error;
                ReducedJpeg ours;
                std::string map;
                ASSERT_TRUE(DecodeReducedPng(png, Fixed(size.width, size.height), ours, map, &error)) << error;
                EXPECT_EQ(ours.sourceWidth, size.width);
                EXPECT_EQ(ours.sourceHeight, size.height);
                ASSERT_EQ(ours.picture.width, size.width);
                ASSERT_EQ(ours.picture.height, size.height);
                const bool alpha = kind.colourType & PNG_COLOR_MASK_ALPHA || kind.transparentColour;
                ASSERT_EQ(map, alpha ? "BGRA" : "BGR");
                std::vector<uint8_t> expected;
                for (size_t i = 0; i < library.pixels.size(); i += 4)
                    expected.insert(expected.end(), &library.pixels[i], &library.pixels[i + map.size()]);
                ASSERT_EQ(ours.picture.pixels, expected);
            }
            // reduced, through the photo reader, against the image library's scaling (of a
            // smooth picture: one transparent colour makes hard edges, which the two scale
            // differently)
            if (kind.transparentColour) continue;
            Dir dir;
            const std::string path = dir.Write(MakePng(600, 450, kind, interlaced, Smooth));
            ReducedJpeg read;
            std::string error;
            ASSERT_TRUE(ReadPictureFileAtSize(path, Fixed(200, 150), read, &error)) << error;
            ASSERT_EQ(read.picture.width, 200);
            ASSERT_EQ(read.picture.height, 150);
            Picture library;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(platform::io::ReadFileBytes(path, bytes));
            ASSERT_TRUE(DecodePicture(bytes, PictureFormat::Png, "BGR", library, &error, "photo", Fixed(200, 150)))
                << error;
            EXPECT_GE(Psnr(read.picture.pixels, library.pixels), 40);
        }
}

// The checksum of the chunk at `at` (its length, name, data) made again after a change.
std::vector<uint8_t> Rechecked(std::vector<uint8_t> b, size_t at) {
    const size_t length = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at + 4; i < at + 8 + length; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc = ~crc;
    for (int k = 0; k < 4; ++k) b[at + 8 + length + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    return b;
}

TEST(ReducedPng, CutDamagedAndOversizedFilesAreRefusedWithTheReason) {
    const Kind rgb{"RGB 8", PNG_COLOR_TYPE_RGB, 8, false};
    const std::vector<uint8_t> good = MakePng(300, 200, rgb, false, Pattern);
    const std::vector<uint8_t> goodInterlaced = MakePng(300, 200, rgb, true, Pattern);
    // the picture data's chunk (the first after the header)
    const size_t idat = 33;
    ASSERT_TRUE(std::equal(good.begin() + idat + 4, good.begin() + idat + 8, "IDAT"));
    const size_t idatLength = size_t(good[idat]) << 24 | size_t(good[idat + 1]) << 16 | size_t(good[idat + 2]) << 8 | good[idat + 3];
    const auto cut = [](std::vector<uint8_t> b, size_t n) { return b.resize(n), b; };
    const auto changed = [](std::vector<uint8_t> b, size_t at, uint8_t v) { return b[at] ^= v, b; };
    // a header of another size, whole otherwise
    const auto sized = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k)
            b[16 + size_t(k)] = uint8_t(width >> (24 - 8 * k)), b[20 + size_t(k)] = uint8_t(height >> (24 - 8 * k));
        return Rechecked(b, 8);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // in the error
    } cases[] = {
        {"empty", {}, "empty"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "does not start as a PNG"},
        {"cut in the header", cut(good, 20), "ends before the picture"},
        {"cut in the picture data", cut(good, good.size() / 2), "ends before the picture"},
        {"cut in the interlaced picture data", cut(goodInterlaced, goodInterlaced.size() * 3 / 4),
         "ends before the picture"},
        {"cut before its end chunk", cut(good, good.size() - 12), "ends before the picture"},
        {"a damaged checksum", changed(good, idat + 8 + idatLength, 0x55), "IDAT: CRC error"},
        {"damaged compressed data", Rechecked(changed(good, idat + 10, 0xFF), idat), "IDAT"},
        {"a side over 16384", sized(16385, 1), "picture of 16385 x 1 pixels is out of range"},
        {"over 2^26 pixels", sized(16384, 4097), "picture of 16384 x 4097 pixels is out of range"},
        {"a side over the header's range", sized(0x80000000u, 1), "out of range"},
        {"no width", sized(0, 200), "picture of 0 x 200 pixels is out of range"},
    };
    Dir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.bytes);
        ReducedJpeg read;
        std::string error;
        EXPECT_FALSE(ReadPictureFileAtSize(path, Fixed(100, 100), read, &error));
        EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(read.picture.width, 0);
        // the decoder alone says the same
        std::string map;
        EXPECT_FALSE(DecodeReducedPng(c.bytes, Fixed(100, 100), read, map, &error, "photo.png"));
        EXPECT_NE(error.find("photo.png: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The allocations of this process while `peak` is watched: the most bytes held at once above
// what was held when the watch began.
std::atomic<bool> watching{false};
std::atomic<int64_t> held{0}, peak{0};

void OnMalloc(const volatile void*, size_t size) {
    if (!watching) return;
    const int64_t now = held += int64_t(size);
    for (int64_t p = peak; now > p && !peak.compare_exchange_weak(p, now);) {}
}
void OnFree(const volatile void* pointer) {
    if (watching) held -= int64_t(__sanitizer_get_allocated_size(pointer));
}

// A photo of 1000 x 16000 RGBA pixels (64 MB whole, the image library holds twice that) read
// at the size a model keeps holds no more than an eighth of that at once, its file included.
TEST(ReducedPng, ALargePhotoIsNeverHeldWhole) {
    if (!__sanitizer_install_malloc_and_free_hooks || !__sanitizer_get_allocated_size)
        GTEST_SKIP() << "needs the sanitizer runtime's allocation hooks";
    const Kind rgba{"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false};
    const int width = 1000, height = 16000;
    Dir dir;
    const std::string path =
        dir.Write(MakePng(width, height, rgba, false, [](int x, int y, int k) { return uint32_t((x + y + k * 50) * 256) & 0xFFFF; }));
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed);
    // the image library started before the watch, as in a program that has read a picture
    Picture none;
    (void)DecodePicture(std::vector<uint8_t>{1}, PictureFormat::Png, "BGR", none);
    ReducedJpeg read;
    std::string error;
    held = 0, peak = 0, watching = true;
    const bool ok = ReadPictureFileAtSize(path, [](int w, int h) { return SizeWithin(w, h, 1024); }, read, &error);
    watching = false;
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(read.picture.width, 64);
    EXPECT_EQ(read.picture.height, 1024);
    const int64_t whole = int64_t(width) * height * 4;
    EXPECT_LT(peak.load(), whole / 8) << "bytes held at most";
}

}  // namespace
