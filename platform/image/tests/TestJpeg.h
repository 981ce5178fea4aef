#pragma once
// Small JPEG files made by libjpeg itself for tests, in any of its colour models.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace platform::image::test_jpeg {

// A width x height JPEG in `space` (JCS_RGB, JCS_GRAYSCALE or JCS_CMYK) whose left half is
// `left` and right half `right` (colour values in the order of the space); `settings`, when
// given, changes the encoder's settings last (its scans, for one).
inline std::vector<uint8_t> MakeJpeg(int width, int height, J_COLOR_SPACE space, std::vector<uint8_t> left,
                              std::vector<uint8_t> right,
                              const std::function<void(jpeg_compress_struct&)>& settings = {}) {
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
    if (settings) settings(info);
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

// A progressive JPEG in grey (JCS_GRAYSCALE) or colour (JCS_RGB): libjpeg's own progression
// (6 scans in grey, 10 in colour), or, `perCoefficient`, its DC scan and then two scans for
// each AC coefficient of each component, a first pass and its refinement (127 scans in grey,
// 379 in colour): a valid picture that makes the decoder read every block that often.
inline std::vector<uint8_t> MakeProgressiveJpeg(int width, int height, J_COLOR_SPACE space, bool perCoefficient) {
    const int components = space == JCS_GRAYSCALE ? 1 : 3;
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < components; ++c)
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 1; k < 64; ++k) {
                jpeg_scan_info ac{};
                ac.comps_in_scan = 1;
                ac.component_index[0] = c;
                ac.Ss = ac.Se = k;
                ac.Ah = pass, ac.Al = 1 - pass;
                scans.push_back(ac);
            }
    return MakeJpeg(width, height, space, std::vector<uint8_t>(size_t(components), 40),
                    std::vector<uint8_t>(size_t(components), 200), [&](jpeg_compress_struct& info) {
                        if (!perCoefficient) return jpeg_simple_progression(&info);
                        info.scan_info = scans.data();
                        info.num_scans = int(scans.size());
                    });
}

}  // namespace platform::image::test_jpeg
