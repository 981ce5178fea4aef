/*
 * Turns a captured frame into the bytes of a 24-bit BMP file and writes it, and sizes frame files
 * ahead of a rendering; FrameBytesNeeded counts each frame at the size BmpFileSize gives, which is
 * also the size BuildBmp24 makes, so the room check matches what WriteBmp24 writes.
 */
#include "kernel/job/FrameWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/DigitHelper.h"

#include "platform/io/FileIO.h"

namespace kernel {

uint64_t BmpFileSize(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // The 54 header bytes (14 of file header, 40 of info header) plus each row rounded up to four
    // bytes: a 5x2 frame has 15-byte rows padded to 16, giving 54 + 32 = 86.
    return 54 + ((uint64_t(width) * 3 + 3) & ~uint64_t(3)) * uint64_t(height);
}

int64_t FrameBytesNeeded(const std::string& path, int64_t frames, int width, int height) {
    const int64_t frameBytes = int64_t(BmpFileSize(width, height));
    int64_t needed = 0;
    for (int64_t i = 0; i < frames; ++i) {
        struct stat st {};
        // Only an existing regular file of the frame's name counts as replaced; an old file larger
        // than a frame adds zero, never a negative amount.
        const bool old = ::stat(FrameFileName(path, int(i)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        needed += std::max<int64_t>(0, frameBytes - (old ? int64_t(st.st_size) : 0));
    }
    return needed;
}

std::vector<uint8_t> BuildBmp24(std::span<const uint8_t> bgr, int width, int height) {
    if (width <= 0 || height <= 0 || bgr.size() < size_t(width) * size_t(height) * 3) return {};
    const size_t row = size_t(width) * 3, stride = (row + 3) & ~size_t(3);
    const size_t image = stride * size_t(height);
    std::vector<uint8_t> out(54 + image, 0);
    auto put16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, uint32_t(image));
    // Rows are stored bottom-up, so source row y goes to file row height - 1 - y; the padding
    // bytes stay zero from the vector's fill.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + 54 + stride * size_t(height - 1 - y), bgr.data() + row * size_t(y), row);
    return out;
}

bool WriteBmp24(const std::string& path, std::span<const uint8_t> bgr, int width, int height, std::string* error,
                bool staged) {
    const std::vector<uint8_t> bytes = BuildBmp24(bgr, width, height);
    if (bytes.empty()) {
        if (error) *error = path + ": a " + std::to_string(width) + "x" + std::to_string(height) + " frame cannot be made";
        return false;
    }
    return staged ? platform::io::WriteFileInPlace(path, bytes, error)
                  : platform::io::WriteFileReplacing(path, bytes, error);
}

}  // namespace kernel
