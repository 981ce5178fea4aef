/*
 * Reads and writes BMP images as packed bottom-up 24-bit DIBs. ReadBmpLayout checks the file and
 * information headers and works out where the stored rows start and how long each is. DecodeBmp
 * uses that layout to copy or convert rows from a file held in memory. OpenPackedBmp uses it to
 * return a descriptor when the stored rows can be read as they stand. EncodeBmp24 prefixes a DIB
 * with 54 bytes of headers, and MakeDib24 sizes a zeroed DIB with the same stride rule.
 */
#include "platform/media/BmpImage.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/InputFile.h"
#include "platform/media/BitmapInfo.h"

namespace platform::media {

// DibStride at 24 bits: width 5 gives (120 + 31) / 32 * 4 = 16 bytes, so a 5x2 picture holds 32
// zero bytes; sides within kMaxBmpSide keep the size in range.
Dib24 MakeDib24(int32_t width, int32_t height) {
    Dib24 d;
    d.width = width;
    d.height = height;
    d.stride = static_cast<uint32_t>(DibStride(static_cast<uint64_t>(width), 24));
    d.bits.assign(static_cast<size_t>(d.stride) * static_cast<size_t>(height), 0);
    return d;
}

// Each check returns at once with its status and reason, and `out` is written only after all have
// passed; `head` need only cover the headers and masks, since every size is compared with
// `fileSize`.
BmpStatus ReadBmpLayout(std::span<const uint8_t> head, uint64_t fileSize, BmpLayout& out, std::string* why) {
    auto fail = [why](BmpStatus status, const std::string& text) {
        if (why) *why = text;
        return status;
    };
    platform::io::ByteReader r(head);
    uint16_t type = 0;
    uint32_t declaredSize = 0, reserved = 0, offBits = 0;
    // A file under 14 bytes, or a `head` too short to hold the file header, is TooShort.
    if (fileSize < 14 || !r.u16(type) || !r.u32(declaredSize) || !r.u32(reserved) || !r.u32(offBits))
        return fail(BmpStatus::TooShort, std::to_string(fileSize) + " bytes, shorter than a BMP file header");
    if (type != 0x4D42) return fail(BmpStatus::NotBmp, "not a BMP file (no \"BM\" signature)");

    // The information header; larger (V4, V5) headers start the same way.
    BitmapInfoHeader h;
    if (!ReadBitmapInfoHeader(r, h)) return fail(BmpStatus::Truncated, "information header cut short");
    if (h.biSize < 40)
        return fail(BmpStatus::Unsupported, "old " + std::to_string(h.biSize) + "-byte header (only 40 bytes or more are read)");
    // fileSize is at least 14 here, so the subtraction cannot wrap.
    if (h.biSize > fileSize - 14) return fail(BmpStatus::Truncated, "information header larger than the file");
    const bool bottomUp = h.biHeight > 0;
    // Widened before negating, so the most negative biHeight cannot overflow; a negative height
    // marks top-down rows.
    const int64_t height = bottomUp ? h.biHeight : -static_cast<int64_t>(h.biHeight);
    if (h.biWidth <= 0 || height <= 0 || h.biWidth > kMaxBmpSide || height > kMaxBmpSide)
        return fail(BmpStatus::Unsupported, "size " + std::to_string(h.biWidth) + "x" + std::to_string(height) +
                                                " (sides of 1 to " + std::to_string(kMaxBmpSide) + " pixels are read)");
    if (h.biPlanes != 1) return fail(BmpStatus::Unsupported, std::to_string(h.biPlanes) + " planes");
    const bool rgb = h.biCompression == kBiRgb;
    // Bit fields are taken only at 32 bits; 24 bits with compression 3 fails the compression check
    // below.
    const bool fields = h.biCompression == kBiBitfields && h.biBitCount == 32;
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return fail(BmpStatus::Unsupported,
                    std::to_string(h.biBitCount) + " bits per pixel (only 24- and 32-bit frames are read)");
    if (!(rgb || fields))
        return fail(BmpStatus::Unsupported, "compression " + std::to_string(h.biCompression) + " at " +
                                                std::to_string(h.biBitCount) + " bits (only uncompressed frames are read)");

    // Pixels follow the header, the used colours and, with a 40-byte header, the masks.
    uint64_t offset = 14 + uint64_t{h.biSize} + uint64_t{h.biClrUsed} * 4;
    // With a 40-byte header the three masks follow it, so pixels move 12 bytes further: no colours
    // gives 14 + 40 + 12 = 66. A larger header already holds them within biSize.
    if (fields) {
        // The masks sit right after the 40 bytes of the header (inside a V4/V5 header).
        uint32_t masks[3] = {};
        platform::io::ByteReader m(head);
        if (!m.seek(14 + 40) || !m.u32(masks[0]) || !m.u32(masks[1]) || !m.u32(masks[2]))
            return fail(BmpStatus::Truncated, "colour masks cut short");
        if (h.biSize == 40) offset += 12;
        // Only the plain byte order is read: blue, green and red in the low three bytes.
        if (masks[0] != 0x00FF0000 || masks[1] != 0x0000FF00 || masks[2] != 0x000000FF)
            return fail(BmpStatus::Unsupported, "colour masks other than 8-bit red, green and blue");
    }
    const uint64_t srcStride = DibStride(static_cast<uint64_t>(h.biWidth), h.biBitCount);
    const uint64_t need = srcStride * static_cast<uint64_t>(height);
    // The offset is compared first so that fileSize - offset cannot wrap; example: width 100 at 24
    // bits gives stride 300 and, with 100 rows, needs 30000 bytes.
    if (offset > fileSize || need > fileSize - offset) {
        const uint64_t have = offset > fileSize ? 0 : fileSize - offset;
        return fail(BmpStatus::Truncated,
                    "pixels cut short (" + std::to_string(have) + " of " + std::to_string(need) + " bytes)");
    }
    out.width = h.biWidth;
    out.height = static_cast<int32_t>(height);
    out.bitCount = h.biBitCount;
    out.bottomUp = bottomUp;
    out.pixelOffset = offset;
    out.stride = srcStride;
    return BmpStatus::Ok;
}

// Only the first 128 bytes are checked, against the size OpenInputFile reports, and the descriptor
// is returned only for a bottom-up 24-bit layout; -1 carries no reason.
int OpenPackedBmp(const std::string& path, BmpLayout& layout) {
    // Only a regular file is opened here, and without waiting: a pipe or a device is left
    // untouched for the whole-file reading (a pipe's writer must meet one reader only).
    std::string why;
    uint64_t size = 0;
    const int fd = platform::io::OpenInputFile(path, why, &size);
    if (fd < 0) return -1;
    uint8_t head[128];
    // A short read goes on to the layout check, which fails on headers it cannot see.
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got > 0 && ReadBmpLayout({head, static_cast<size_t>(got)}, size, layout) == BmpStatus::Ok &&
        layout.IsDib24())
        return fd;
    ::close(fd);
    return -1;
}

BmpStatus DecodeBmp(std::span<const uint8_t> file, Dib24& out, std::string* why) {
    BmpLayout l;
    if (const BmpStatus status = ReadBmpLayout(file, file.size(), l, why); status != BmpStatus::Ok) return status;

    // Everything is checked: the pixels go into `out`, whose memory is reused (frame after
    // frame of one size, nothing is allocated or cleared) and whose every byte is written.
    Dib24& dib = out;
    dib.width = l.width;
    dib.height = l.height;
    // The output stride is always the 24-bit one: a 32-bit source 10 pixels wide has a 40-byte
    // stride but fills 32-byte rows.
    dib.stride = static_cast<uint32_t>(DibStride(static_cast<uint64_t>(l.width), 24));
    dib.bits.resize(static_cast<size_t>(dib.stride) * static_cast<size_t>(l.height));
    const uint8_t* src = file.data() + l.pixelOffset;
    // A bottom-up 24-bit source already has the output's stride and row order, so one copy moves
    // every row with its stored padding.
    if (l.IsDib24()) {
        std::memcpy(dib.bits.data(), src, dib.bits.size());
    } else {
        const size_t row = static_cast<size_t>(l.width) * 3;
        for (int32_t y = 0; y < l.height; ++y) {
            // Output row y is stored row y when bottom-up, otherwise row height-1-y: with 4
            // top-down rows, output row 0 takes stored row 3.
            const uint8_t* s = src + static_cast<size_t>(l.stride) * static_cast<size_t>(l.bottomUp ? y : l.height - 1 - y);
            uint8_t* d = dib.bits.data() + static_cast<size_t>(dib.stride) * static_cast<size_t>(y);
            if (l.bitCount == 24) {
                std::memcpy(d, s, row);
            } else {
                // The first three bytes of each 32-bit pixel are kept and the fourth is dropped.
                for (int32_t x = 0; x < l.width; ++x) {
                    d[3 * x] = s[4 * x];
                    d[3 * x + 1] = s[4 * x + 1];
                    d[3 * x + 2] = s[4 * x + 2];
                }
            }
            std::memset(d + row, 0, dib.stride - row);  // the row's padding
        }
    }
    return BmpStatus::Ok;
}

// Headers total 54 bytes and there is no colour table, so pixels start at 54: a 5x2 DIB gives a
// file of 54 + 32 = 86 bytes.
std::vector<uint8_t> EncodeBmp24(const Dib24& dib) {
    platform::io::ByteWriter w;
    uint32_t image = dib.imageSize();
    w.u16(0x4D42);
    w.u32(54 + image);
    w.u32(0);
    w.u32(54);
    BitmapInfoHeader h;
    h.biWidth = dib.width;
    h.biHeight = dib.height;
    h.biSizeImage = image;
    WriteBitmapInfoHeader(w, h);
    w.bytes(dib.bits.data(), dib.bits.size());
    return std::move(w.buffer());
}

}  // namespace platform::media
