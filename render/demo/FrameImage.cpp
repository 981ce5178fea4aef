/*
 * Encodes a top-down 0xAARRGGBB picture either as BMP bytes built here or as PNG through the image
 * library, then writes the file.
 */
#include "render/demo/FrameImage.h"

#include "platform/image/ImageLibrary.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int width, int height) {
    // Rows pad to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16. The two headers take
    // 14 + 40 = 54 bytes.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t size = stride * uint32_t(height);
    platform::io::ByteWriter w;
    w.u8('B'); w.u8('M'); w.u32(54 + size); w.u32(0); w.u32(54);
    w.u32(40); w.i32(width); w.i32(height); w.u16(1); w.u16(24); w.u32(0); w.u32(size);
    w.u32(2835); w.u32(2835); w.u32(0); w.u32(0);
    // A positive height marks a bottom-up BMP, so the last picture row is written first, and each
    // pixel's low three bytes go out as B, G, R.
    for (int y = height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            w.u8(uint8_t(row[x]));
            w.u8(uint8_t(row[x] >> 8));
            w.u8(uint8_t(row[x] >> 16));
        }
        w.zeros(stride - uint32_t(width) * 3);
    }
    return w.buffer();
}

bool WriteFrameImage(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
    std::vector<uint8_t> bytes;
    // The extension test ignores case and needs a name longer than four characters; every other
    // name is written as BMP.
    const bool png = path.size() > 4 && platform::io::EqualsNoCase(path.substr(path.size() - 4), ".png");
    if (png) {
        // bytes B, G, R, A in memory; alpha is dropped, the picture is opaque
        if (!platform::image::EncodePicture(reinterpret_cast<const uint8_t*>(pixels), width, height, "BGRP",
                                            platform::image::PictureFormat::Png, bytes, error))
            return false;
    } else {
        bytes = EncodeBmp24(pixels, width, height);
    }
    return platform::io::WriteFileAtomically(path, bytes, error);
}
