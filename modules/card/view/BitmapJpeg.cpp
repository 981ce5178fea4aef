/*
 * Turns a GDI bitmap into a JPEG file. Its pixels are read as a 24-bit bottom-up DIB, reordered by
 * FlipDibRows into packed top-down BGR rows, encoded by the image library and written atomically.
 * Every failure returns 0 and, when the caller asks, a message that names the path.
 */
#include "modules/card/view/BitmapJpeg.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"

namespace card::view {

using namespace platform::win;

int FlipDibRows(const char* bottomUpRows, char* packedRows, int width, int height) {
    size_t packed = size_t(width) * 3;
    // DIB rows are padded to a multiple of four bytes: a width of 5 gives 15 packed bytes and a
    // stride of 16.
    size_t stride = (packed + 3) & ~size_t(3);
    for (int y = 0; y < height; ++y)
        std::memcpy(packedRows + size_t(y) * packed, bottomUpRows + size_t(height - 1 - y) * stride, packed);
    return 1;
}

int SaveBitmapAsJpeg(const char* path, HBITMAP bitmap, int quality, std::string* error) {
    // fail returns 0, so each check can return it directly. error is written only when the caller
    // passed one.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 0;
    };
    if (!path || !*path) return fail("no file name for the picture");
    BITMAP bm;
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return fail(std::string(path) + ": no picture to write");
    int width = bm.bmWidth, height = bm.bmHeight;
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<char> dib, packed;
    // Both buffers are sized from the bitmap's dimensions, so a very large picture ends in an
    // error message instead of an exception.
    try {
        dib.resize(stride * size_t(height));
        packed.resize(size_t(width) * 3 * size_t(height));
    } catch (const std::bad_alloc&) {
        return fail(std::string(path) + ": out of memory for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height));
    }
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    // 24 bits with BI_RGB give three bytes a pixel in blue, green, red order, which is why the
    // encoder is told "BGR".
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    int rows = GetDIBits(dc, bitmap, 0, UINT(height), dib.data(), &info, DIB_RGB_COLORS);
    // The memory DC is deleted before the result is checked, so no return path leaves it behind.
    DeleteDC(dc);
    // Anything short of every row counts as a failure.
    if (rows != height) return fail(std::string(path) + ": cannot read the picture's pixels");
    FlipDibRows(dib.data(), packed.data(), width, height);
    std::vector<uint8_t> jpeg;
    std::string why;
    if (!platform::image::EncodePicture(reinterpret_cast<const uint8_t*>(packed.data()), width, height, "BGR",
                                        platform::image::PictureFormat::Jpeg, jpeg, &why, quality))
        return fail(std::string(path) + ": " + why);
    if (!platform::io::WriteFileAtomically(path, jpeg, &why)) return fail(why);
    return 1;
}

}  // namespace card::view
