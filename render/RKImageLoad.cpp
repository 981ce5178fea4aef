/*
 * Decodes uncompressed BMP (8 or 24 bits) and true-colour TGA (24 or 32 bits) from memory into
 * unpadded pixel arrays with red first, and loads either kind from disk by file extension. The
 * disk loaders read the whole file and hand its bytes to the matching decoder. Each decoder checks
 * the header fields and every offset against the file size before copying rows. Width, height and
 * bits go through optional out-pointers only on success; any failure logs a message and returns a
 * null image.
 */
#include "render/RKImageLoad.h"

#include <cstring>
#include <utility>
#include <new>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/ByteReader.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "render/RKDebug.h"
#include "render/RKPixels.h"

namespace {

// Files over 1 GiB are refused by the reader.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 30;

bool ReadWhole(const std::string& name, std::vector<uint8_t>& bytes) {
    std::string error;
    if (!platform::io::ReadFileBytes(name, bytes, &error, kMaxFileBytes)) {
        rkDebugPrint("%s", error.c_str());
        return false;
    }
    return true;
}

// The trailing () zero-fills the bytes, and the nothrow form gives a null image when the
// allocation fails.
RKImage Allocate(size_t bytes) {
    RKImage image(new (std::nothrow) uint8_t[bytes]());
    return image;
}

void SetOut(int* out, int value) {
    if (out) *out = value;
}

}  // namespace

// For 8 bits the result is a 1024-byte palette of 256 four-byte entries, followed by one index
// byte per pixel. For 24 bits it is three bytes per pixel. In both cases rows are unpadded, and
// the top row comes first.
RKImage rkDecodeBmp(std::span<const uint8_t> file, const std::string& name, int* outWidth, int* outHeight,
                    int* outBits) {
    platform::io::ByteReader r(file);
    uint32_t pixelOffset = 0, headerSize = 0, compression = 0, colorsUsed = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    // Fields read: pixel offset at byte 10, then header size, width, height, planes, bits and
    // compression in sequence; colours-used is read at byte 46.
    if (!r.seek(10) || !r.u32(pixelOffset) || !r.u32(headerSize) || !r.i32(width) || !r.i32(height) ||
        !r.u16(planes) || !r.u16(bits) || !r.u32(compression) || !r.seek(46) || !r.u32(colorsUsed)) {
        rkDebugPrint("Truncated BMP header : %s", name.c_str());
        return nullptr;
    }
    if (bits != 8 && bits != 24) {
        rkDebugPrint("Depth = %d ! BMP file can only be 24 or 8 bits", bits);
        return nullptr;
    }
    // The info header must be at least 40 bytes and lie within the file, with one plane and no
    // compression.
    if (headerSize < 40 || uint64_t(14) + headerSize > file.size() || planes != 1 || compression != 0) {
        rkDebugPrint("Unsupported BMP header (size %u, planes %u, compression %u) : %s", headerSize, planes,
                     compression, name.c_str());
        return nullptr;
    }
    // A negative height marks rows stored top-down. Otherwise the file is bottom-up and its rows
    // are flipped below.
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (width <= 0 || rows <= 0 || uint64_t(width) > RK_MAX_IMAGE_SIDE || uint64_t(rows) > RK_MAX_IMAGE_SIDE ||
        uint64_t(width) * uint64_t(rows) > RK_MAX_IMAGE_PIXELS) {
        rkDebugPrint("Bad BMP size %d x %d : %s", width, height, name.c_str());
        return nullptr;
    }
    const uint64_t bytesPerPixel = bits / 8;
    const uint64_t rowBytes = uint64_t(width) * bytesPerPixel;
    // File rows are padded to 4 bytes: width 5 at 24 bits gives rowBytes 15 and stride 16.
    const uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
    const uint64_t paletteStart = 14 + uint64_t(headerSize);
    const uint64_t paletteEntries = bits == 8 ? (colorsUsed == 0 ? 256 : colorsUsed) : 0;
    // The last row needs only rowBytes, not a full stride. With 3 rows, stride 16 and rowBytes 15,
    // the file must hold 2 * 16 + 15 = 47 bytes from the pixel offset.
    if (paletteEntries > 256 || paletteStart + 4 * paletteEntries > file.size() || pixelOffset < paletteStart ||
        pixelOffset > file.size() || file.size() - pixelOffset < (uint64_t(rows) - 1) * stride + rowBytes) {
        rkDebugPrint("Truncated BMP file : %s", name.c_str());
        return nullptr;
    }
    const uint64_t pixelBytes = rowBytes * uint64_t(rows);
    const uint64_t paletteBytes = bits == 8 ? 1024 : 0;
    // The palette area is always 1024 bytes. Entries the file does not supply stay zero.
    RKImage image = Allocate(pixelBytes + paletteBytes);
    if (!image) {
        platform::diag::Print("Cannot allocate memory for BMP image\n");
        return nullptr;
    }
    if (bits == 8) {
        std::memcpy(image.get(), file.data() + paletteStart, 4 * paletteEntries);
        // Swaps bytes 0 and 2 of each of the 256 entries, turning the file's B, G, R order into R,
        // G, B.
        for (int i = 0; i < 256; ++i) std::swap(image[4 * i], image[4 * i + 2]);
    }
    uint8_t* pixels = image.get() + paletteBytes;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* src = file.data() + pixelOffset + uint64_t(y) * stride;
        // File row y of a bottom-up image lands at row rows - 1 - y.
        const int64_t dstRow = topDown ? y : rows - 1 - y;
        std::memcpy(pixels + uint64_t(dstRow) * rowBytes, src, rowBytes);
    }
    if (bits == 24) rkSwapRedBlue24(pixels, width, int(rows));
    SetOut(outWidth, width);
    SetOut(outHeight, int(rows));
    SetOut(outBits, bits);
    return image;
}

RKImage rkDecodeTga(std::span<const uint8_t> file, const std::string& name, int* outWidth, int* outHeight,
                    int* outBits) {
    platform::io::ByteReader r(file);
    uint8_t idLength = 0, mapType = 0, imageType = 0, mapEntryBits = 0, bits = 0, descriptor = 0;
    uint16_t mapLength = 0, width = 0, height = 0;
    // Fields read: ID length, map type and image type at 0 to 2, map length at 5, entry bits at 7,
    // and width, height, bits and descriptor from 12.
    if (!r.u8(idLength) || !r.u8(mapType) || !r.u8(imageType) || !r.seek(5) || !r.u16(mapLength) ||
        !r.u8(mapEntryBits) || !r.seek(12) || !r.u16(width) || !r.u16(height) || !r.u8(bits) || !r.u8(descriptor)) {
        rkDebugPrint("Truncated TGA header : %s", name.c_str());
        return nullptr;
    }
    if (imageType != 2) {
        rkDebugPrint("Can only process True Color TAGA (%s)", name.c_str());
        return nullptr;
    }
    if (bits != 24 && bits != 32) {
        rkDebugPrint("Depth = %d ! TGA file can only be 24 or 32 bits", bits);
        return nullptr;
    }
    // Width and height are unsigned 16-bit values, so only zero and the caps need checking.
    if (width == 0 || height == 0 || uint32_t(width) > RK_MAX_IMAGE_SIDE || uint32_t(height) > RK_MAX_IMAGE_SIDE ||
        uint64_t(width) * height > RK_MAX_IMAGE_PIXELS) {
        rkDebugPrint("Bad TGA size %d x %d : %s", width, height, name.c_str());
        return nullptr;
    }
    // The image ID and a colour map (allowed, though unused, in true-colour files) come
    // before the pixels.
    const uint64_t mapBytes = mapType ? uint64_t(mapLength) * ((mapEntryBits + 7u) / 8u) : 0;
    // The header is 18 bytes. With no ID and a map of 256 entries at 24 bits, the map takes 768
    // bytes and the pixels start at 786.
    const uint64_t pixelStart = 18 + uint64_t(idLength) + mapBytes;
    const uint64_t bytesPerPixel = bits / 8;
    const uint64_t rowBytes = bytesPerPixel * width;
    const uint64_t pixelBytes = rowBytes * height;
    if (pixelStart > file.size() || file.size() - pixelStart < pixelBytes) {
        rkDebugPrint("Truncated TGA file : %s", name.c_str());
        return nullptr;
    }
    RKImage image = Allocate(pixelBytes);
    if (!image) {
        rkDebugPrint("Cannot allocate memory for TGA image");
        return nullptr;
    }
    // Only a descriptor of exactly 8 keeps the file's row order. Any other value flips the rows.
    const bool keepOrder = descriptor == 8;
    for (uint64_t y = 0; y < height; ++y) {
        const uint64_t dstRow = keepOrder ? y : height - 1 - y;
        std::memcpy(image.get() + dstRow * rowBytes, file.data() + pixelStart + y * rowBytes, rowBytes);
    }
    // The swaps turn stored B, G, R(, A) into R, G, B(, A).
    if (bits == 32) rkSwapRedBlue32(image.get(), width, height);
    else rkSwapRedBlue24(image.get(), width, height);
    SetOut(outWidth, width);
    SetOut(outHeight, height);
    SetOut(outBits, bits);
    return image;
}

RKImage rkLoadBmp(const std::string& name, int* width, int* height, int* bits) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(name, bytes)) return nullptr;
    return rkDecodeBmp(bytes, name, width, height, bits);
}

RKImage rkLoadTga(const std::string& name, int* width, int* height, int* bits) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(name, bytes)) return nullptr;
    return rkDecodeTga(bytes, name, width, height, bits);
}

// Requires at least 5 characters. Only the last three are compared, without regard to case, and
// the dot is not checked, so "x.BMP" and "abcbmp" both load as BMP.
RKImage rkLoadImage(const std::string& name, int* width, int* height, int* bits) {
    if (name.size() < 5) {
        rkDebugPrint("Bad file name : %s", name.c_str());
        return nullptr;
    }
    const std::string ext = name.substr(name.size() - 3);
    if (platform::io::EqualsNoCase(ext, "bmp")) return rkLoadBmp(name, width, height, bits);
    if (platform::io::EqualsNoCase(ext, "tga")) return rkLoadTga(name, width, height, bits);
    rkDebugPrint("Unsupported file type : %s", ext.c_str());
    return nullptr;
}
