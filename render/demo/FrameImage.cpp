#include "render/demo/FrameImage.h"

#include <magick/MagickCore.h>

#include <mutex>

#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int width, int height) {
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t size = stride * uint32_t(height);
    platform::io::ByteWriter w;
    w.u8('B'); w.u8('M'); w.u32(54 + size); w.u32(0); w.u32(54);
    w.u32(40); w.i32(width); w.i32(height); w.u16(1); w.u16(24); w.u32(0); w.u32(size);
    w.u32(2835); w.u32(2835); w.u32(0); w.u32(0);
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

namespace {
bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out, std::string* error) {
    static std::once_flag once;
    std::call_once(once, [] {
        if (IsMagickCoreInstantiated() == MagickFalse) MagickCoreGenesis(nullptr, MagickFalse);
    });
    ExceptionInfo* ex = AcquireExceptionInfo();
    // Bytes B, G, R, A in memory; alpha is dropped, the picture is opaque.
    Image* image = ConstituteImage(size_t(width), size_t(height), "BGRP", CharPixel, pixels, ex);
    bool ok = false;
    if (image) {
        ImageInfo* info = AcquireImageInfo();
        CopyMagickString(image->magick, "PNG", MaxTextExtent);
        CopyMagickString(info->magick, "PNG", MaxTextExtent);
        size_t length = 0;
        void* blob = ImageToBlob(info, image, &length, ex);
        if (blob) {
            const auto* b = static_cast<const uint8_t*>(blob);
            out.assign(b, b + length);
            RelinquishMagickMemory(blob);
            ok = true;
        }
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    if (!ok && error) *error = ex->reason ? ex->reason : "cannot encode PNG";
    DestroyExceptionInfo(ex);
    return ok;
}
}  // namespace

bool WriteFrameImage(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
    std::vector<uint8_t> bytes;
    const bool png = path.size() > 4 && platform::io::EqualsNoCase(path.substr(path.size() - 4), ".png");
    if (png) {
        if (!EncodePng(pixels, width, height, bytes, error)) return false;
    } else {
        bytes = EncodeBmp24(pixels, width, height);
    }
    return platform::io::WriteFileAtomically(path, bytes, error);
}
