#pragma once
// Small JPEG files made by libjpeg itself for tests, in any of its colour models.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace platform::image::test_jpeg {

// A width x height JPEG in `space` (JCS_RGB, JCS_GRAYSCALE or JCS_CMYK) whose left half is
// `left` and right half `right` (colour values in the order of the space).
inline std::vector<uint8_t> MakeJpeg(int width, int height, J_COLOR_SPACE space, std::vector<uint8_t> left,
                              std::vector<uint8_t> right) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = int(left.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * left.size());
    for (int x = 0; x < width; ++x)
        for (size_t k = 0; k < left.size(); ++k) row[size_t(x) * left.size() + k] = (x < width / 2 ? left : right)[k];
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace platform::image::test_jpeg
