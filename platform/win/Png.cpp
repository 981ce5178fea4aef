/*
 * Converts between surfaces and PNG files through libpng's simplified API. Writing
 * un-premultiplies each ARGB pixel into byte rows, encodes in memory in two passes (size, then
 * data), and hands the bytes to an atomic file write. Reading loads the file under a byte cap,
 * checks the pixel count, decodes to RGBA and premultiplies into a new surface.
 */
#include "platform/win/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/io/FileIO.h"

namespace platform::win {

bool WritePng(const std::string& path, const Surface& s, bool opaque, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(s.width());
    img.height = png_uint_32(s.height());
    img.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    int channels = opaque ? 3 : 4;
    // Sizes are multiplied as size_t so large dimensions cannot overflow int arithmetic.
    std::vector<uint8_t> rows(size_t(s.width()) * size_t(s.height()) * size_t(channels));
    size_t k = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            uint32_t p = s.at(x, y);
            uint32_t a = p >> 24;
            // Un-premultiplies with c*255/a, clamped to 255: a=128, c=64 gives 127. Alpha 0 or 255
            // and opaque output keep the channel as stored.
            auto un = [&](uint32_t c) { return uint8_t(opaque || a == 255 || a == 0 ? c : std::min<uint32_t>(255, c * 255 / a)); };
            rows[k++] = un((p >> 16) & 0xFF);
            rows[k++] = un((p >> 8) & 0xFF);
            rows[k++] = un(p & 0xFF);
            if (!opaque) rows[k++] = uint8_t(a);
        }
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the encoded size in `size`.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rows.data(), 0, nullptr)) {
        if (error) *error = img.message;
        return false;
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rows.data(), 0, nullptr)) {
        if (error) *error = img.message;
        return false;
    }
    // The second call sets `size` to the bytes actually written, so the buffer is cut to that.
    out.resize(size);
    return platform::io::WriteFileAtomically(path, out, error);
}

std::unique_ptr<Surface> ReadPng(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    // Files over 2^28 bytes are refused before decoding.
    if (!platform::io::ReadFileBytes(path, bytes, error, uint64_t(1) << 28)) return nullptr;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        if (error) *error = img.message;
        return nullptr;
    }
    // At most 2^26 pixels: 8192x8192 is exactly the limit and passes.
    if (uint64_t(img.width) * img.height > (uint64_t(1) << 26)) {
        png_image_free(&img);
        if (error) *error = "image too large";
        return nullptr;
    }
    img.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE is evaluated after the format is set to RGBA, so it counts four bytes per
    // pixel.
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        if (error) *error = img.message;
        return nullptr;
    }
    auto s = std::make_unique<Surface>(int(img.width), int(img.height));
    size_t k = 0;
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x, k += 4) {
            uint32_t a = rgba[k + 3];
            // Premultiplies with truncation: c=255, a=128 gives 128.
            auto pre = [&](uint32_t c) { return c * a / 255; };
            s->at(x, y) = (a << 24) | (pre(rgba[k]) << 16) | (pre(rgba[k + 1]) << 8) | pre(rgba[k + 2]);
        }
    return s;
}

}  // namespace platform::win
