// Sizes read from a JPEG's frame header by walking its marker segments.
#include <gtest/gtest.h>

#include <vector>

#include "platform/image/ImageLibrary.h"
#include "platform/image/JpegHeader.h"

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
