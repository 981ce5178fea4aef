#include "platform/image/JpegHeader.h"

#include <cstddef>

namespace platform::image {

bool ReadJpegSize(std::span<const uint8_t> bytes, int& width, int& height) {
    const size_t n = bytes.size();
    if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    const auto be16 = [&](size_t at) { return (unsigned(bytes[at]) << 8) | bytes[at + 1]; };
    size_t pos = 2;
    while (pos < n) {
        // The next marker, found as the decoder finds it: stray bytes before it are skipped
        // (the decoder only warns about them), then its 0xFF fill bytes; 0xFF 0x00 is no marker.
        while (pos < n && bytes[pos] != 0xFF) ++pos;
        while (pos < n && bytes[pos] == 0xFF) ++pos;
        if (pos >= n) return false;
        const uint8_t marker = bytes[pos++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
        if (marker == 0xD9 || marker == 0xDA) return false;                                      // end, or the scan
        if (n - pos < 2) return false;
        const size_t length = be16(pos);
        if (length < 2 || length > n - pos) return false;
        // Start of frame: every 0xCn but the tables (C4, CC) and the extension (C8).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7) return false;
            height = int(be16(pos + 3));
            width = int(be16(pos + 5));
            return true;
        }
        pos += length;
    }
    return false;
}

}  // namespace platform::image
