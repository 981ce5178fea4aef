/*
 * Reads and writes Windows bitmap files. ParseBmp checks the headers, bit-field masks and colour
 * table against the bytes present. It hands the decoder the header, a table of 4-byte colour
 * entries and the pixel offset. ReadBmp decodes at once, while LoadBitmapFromFile checks the
 * layout now and decodes on first use. EncodeBmp and EncodeIndexedBmp write bottom-up BI_RGB files
 * with a 40-byte info header and rows padded to 4 bytes.
 */
#include "platform/win/Bmp.h"

#include <algorithm>
#include <cstring>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/win/Gdi.h"
#include "platform/win/GdiInternal.h"

namespace platform::win {

namespace {

// Always returns false, so a caller can write return Fail(...).
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A bitmap file's headers and colour table, checked against its size.
struct ParsedBmp {
    BITMAPINFOHEADER h;
    // Four bytes per entry whatever the file uses; for bit-field images it holds the 12 bytes of
    // masks instead.
    std::vector<uint8_t> colors;
    size_t pixelOffset = 0;
};

bool ParseBmp(std::span<const uint8_t> bytes, ParsedBmp& out, std::string* error) {
    platform::io::ByteReader r(bytes);
    uint16_t magic = 0;
    uint32_t fileSize = 0, pixelOffset = 0, headerSize = 0;
    if (!r.u16(magic) || magic != 0x4D42) return Fail(error, "not a bitmap file (no BM signature)");
    // The 4 bytes skipped are reserved; the file size is read but not used.
    if (!r.u32(fileSize) || !r.skip(4) || !r.u32(pixelOffset)) return Fail(error, "bitmap file header truncated");
    if (!r.u32(headerSize)) return Fail(error, "bitmap info header truncated");
    // 12 is the core header with 16-bit fields and 40 the info header. The other sizes are longer
    // headers that begin with the same 40 bytes.
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        return Fail(error, "unknown bitmap header size " + std::to_string(headerSize));
    // After this test every header field read below lies within the file, so those reads' results
    // are not checked.
    if (uint64_t(14) + headerSize > bytes.size()) return Fail(error, "bitmap info header truncated");

    BITMAPINFOHEADER h;
    h.biSize = headerSize;
    size_t entrySize = 4;
    // Core headers have 16-bit unsigned width and height, 3-byte colour entries and no compression
    // field.
    if (headerSize == 12) {
        uint16_t w = 0, hh = 0, planes = 0, bpp = 0;
        r.u16(w), r.u16(hh), r.u16(planes), r.u16(bpp);
        h.biWidth = w;
        h.biHeight = hh;
        h.biPlanes = planes;
        h.biBitCount = bpp;
        entrySize = 3;
    } else {
        uint32_t comp = 0, sizeImage = 0, clrUsed = 0, clrImportant = 0;
        int32_t xppm = 0, yppm = 0;
        r.i32(h.biWidth), r.i32(h.biHeight), r.u16(h.biPlanes), r.u16(h.biBitCount);
        r.u32(comp), r.u32(sizeImage), r.i32(xppm), r.i32(yppm), r.u32(clrUsed), r.u32(clrImportant);
        h.biCompression = comp;
        h.biSizeImage = sizeImage;
        h.biClrUsed = clrUsed;
    }
    // Masks: inside v2+ headers, or after a 40-byte header.
    size_t afterHeader = 14 + headerSize;
    std::vector<uint8_t> masks;
    if (h.biCompression == BI_BITFIELDS) {
        // Headers of 52 bytes or more hold the masks right after their first 40 bytes. A 40-byte
        // header is followed by them, which moves its colour table 12 bytes later.
        size_t at = headerSize >= 52 ? 14 + 40 : afterHeader;
        if (at + 12 > bytes.size()) return Fail(error, "bit field masks truncated");
        masks.assign(bytes.begin() + long(at), bytes.begin() + long(at + 12));
        if (headerSize == 40) afterHeader += 12;
    }
    std::vector<uint8_t> colors;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return Fail(error, "unsupported bits per pixel");
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return Fail(error, "unsupported compression (run-length and embedded images are not read)");
    if (h.biBitCount <= 8) {
        // biClrUsed of 0 means a full table; e.g. 4 bits gives 1 << 4 = 16 entries.
        uint64_t count = h.biClrUsed ? h.biClrUsed : (uint64_t(1) << h.biBitCount);
        if (count > 256) return Fail(error, "colour table too large");
        // count is at most 256, so count * entrySize cannot overflow; e.g. 256 core entries need
        // 768 bytes after the header.
        if (afterHeader + count * entrySize > bytes.size()) return Fail(error, "colour table truncated");
        colors.resize(size_t(count) * 4);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = bytes.data() + afterHeader + i * entrySize;
            // The fourth byte of each entry stays 0 from resize, so 3- and 4-byte entries give the
            // same table.
            colors[4 * i] = e[0], colors[4 * i + 1] = e[1], colors[4 * i + 2] = e[2];
        }
        // The table's real count is recorded for the decoder.
        h.biClrUsed = uint32_t(count);
    } else if (!masks.empty()) {
        // Bit-field images pass their 12 bytes of masks in the colour table's place.
        colors = masks;
    }
    // Pixels may not start inside the headers; an offset equal to the file size passes, leaving
    // the decoder zero bytes to check.
    if (pixelOffset < 14 + headerSize || pixelOffset > bytes.size())
        return Fail(error, "pixel data offset outside the file");
    (void)fileSize;  // writers disagree about it; the real size counts
    out.h = h;
    out.colors = std::move(colors);
    out.pixelOffset = pixelOffset;
    return true;
}

}  // namespace

bool ReadBmp(std::span<const uint8_t> bytes, BmpImage& out, std::string* error) {
    ParsedBmp p;
    if (!ParseBmp(bytes, p, error)) return false;
    std::string why;
    std::unique_ptr<Surface> s;
    // The decoder gets only the bytes from the pixel offset on, an offset ParseBmp has checked
    // lies within the file.
    if (!detail::DecodeDib(p.h, p.colors.data(), p.colors.size(), bytes.data() + p.pixelOffset,
                           bytes.size() - p.pixelOffset, s, &why))
        return Fail(error, why);
    out.pixels = std::move(s);
    out.bitsPerPixel = p.h.biBitCount;
    return true;
}

bool ReadBmpFile(const std::string& path, BmpImage& out, std::string* error) {
    ByteBuffer bytes;  // (read in full: nothing to clear first)
    if (!platform::io::ReadFileBytes(path, bytes, error, uint64_t(1) << 30)) return false;
    std::string why;
    if (!ReadBmp(bytes, out, &why)) return Fail(error, path + ": " + why);
    return true;
}

std::vector<uint8_t> EncodeBmp(const Surface& s, int bpp) {
    // Any depth other than 32 is written as 24.
    if (bpp != 32) bpp = 24;
    // Rows are padded to whole 32-bit words; e.g. width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    uint32_t stride = ((uint32_t(s.width()) * uint32_t(bpp) + 31) / 32) * 4;
    uint32_t imageSize = stride * uint32_t(s.height());
    platform::io::ByteWriter w;
    w.u16(0x4D42);
    w.u32(14 + 40 + imageSize);
    w.u32(0);
    w.u32(14 + 40);
    w.u32(40);
    w.i32(s.width());
    w.i32(s.height());
    w.u16(1);
    w.u16(uint16_t(bpp));
    w.u32(BI_RGB);
    w.u32(imageSize);
    w.i32(2835);
    w.i32(2835);
    w.u32(0);
    w.u32(0);
    std::vector<uint8_t> row(stride, 0);
    // Bottom-up: the file's first row is the surface's last.
    for (int y = s.height() - 1; y >= 0; --y) {
        // Cleared for each row, so the padding and the fourth byte of 32-bit pixels are written as
        // 0.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < s.width(); ++x) {
            uint32_t p = s.at(x, y);
            uint8_t* px = row.data() + size_t(x) * size_t(bpp / 8);
            // The pixel's low three bytes go out lowest first; its top byte is not written.
            px[0] = uint8_t(p), px[1] = uint8_t(p >> 8), px[2] = uint8_t(p >> 16);
        }
        w.bytes(row.data(), row.size());
    }
    return std::move(w.buffer());
}

std::vector<uint8_t> EncodeIndexedBmp(int width, int height, std::span<const uint8_t> indices,
                                      std::span<const uint32_t> palette) {
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
        indices.size() != size_t(width) * size_t(height))
        return {};
    // 8-bit rows are padded to a multiple of 4; e.g. width 5 gives 8.
    const uint32_t stride = (uint32_t(width) + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(height);
    // The pixels follow the two headers and 4 bytes per palette colour.
    const uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    platform::io::ByteWriter w;
    w.u16(0x4D42);
    w.u32(offset + imageSize);
    w.u32(0);
    w.u32(offset);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(8);
    w.u32(BI_RGB);
    w.u32(imageSize);
    w.i32(2835);
    w.i32(2835);
    w.u32(uint32_t(palette.size()));
    w.u32(0);
    for (uint32_t c : palette) w.u32(c & 0xFFFFFFu);  // blue, green, red, 0
    std::vector<uint8_t> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        // copy_n writes only width bytes, so the padding stays 0 from the row's construction.
        std::copy_n(indices.begin() + ptrdiff_t(y) * width, width, row.begin());
        w.bytes(row.data(), row.size());
    }
    return std::move(w.buffer());
}

bool WriteBmpFile(const std::string& path, const Surface& s, int bpp, std::string* error) {
    return platform::io::WriteFileAtomically(path, EncodeBmp(s, bpp), error);
}

// Every size is checked now, the rows are decoded when first used (skins of pages not yet
// shown are never decoded at start).
HBITMAP LoadBitmapFromFile(const std::string& path, std::string* error) {
    // Shared, so the decoder below keeps the file's bytes alive after this function returns.
    auto bytes = std::make_shared<ByteBuffer>();  // (read in full: nothing to clear first)
    if (!platform::io::ReadFileBytes(path, *bytes, error, uint64_t(1) << 30)) return nullptr;
    ParsedBmp p;
    detail::DibLayout layout;
    std::string why;
    if (!ParseBmp(*bytes, p, &why) ||
        !detail::CheckDib(p.h, p.colors.data(), p.colors.size(), bytes->size() - p.pixelOffset, layout, &why)) {
        Fail(error, path + ": " + why);
        return nullptr;
    }
    const size_t offset = p.pixelOffset;
    // The lambda holds the shared buffer, the layout and the offset by value, so it stays valid
    // whenever the decoder runs.
    return detail::BitmapFromDecoder(layout.width, layout.height, [bytes, layout, offset] {
        return detail::DecodeCheckedDib(layout, bytes->data() + offset);
    });
}

}  // namespace platform::win
