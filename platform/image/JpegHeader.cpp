#include "platform/image/JpegHeader.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform::image {
namespace {

// One component of the frame: its id and how many blocks of it a whole picture holds, the
// padding of whole units (of every component's sampling) included.
struct Component {
    int id = -1;
    uint64_t blocks = 0;
};

struct Frame {
    int width = 0, height = 0;
    bool progressive = false;
    int count = 0;
    std::array<Component, 10> components{};  // the most the decoder takes
};

// The frame header's size and components; false when it is too short for what it names.
bool ReadFrame(std::span<const uint8_t> segment, Frame& frame) {
    if (segment.size() < 6) return false;
    frame.height = int((unsigned(segment[1]) << 8) | segment[2]);
    frame.width = int((unsigned(segment[3]) << 8) | segment[4]);
    const size_t count = segment[5];
    if (segment.size() < 6 + 3 * count) return false;
    // A frame of more components than the decoder takes is left to it to refuse.
    frame.count = int(std::min<size_t>(count, frame.components.size()));
    int hMax = 1, vMax = 1;
    for (int c = 0; c < frame.count; ++c) {
        const uint8_t sampling = segment[6 + 3 * size_t(c) + 1];
        hMax = std::max(hMax, sampling >> 4), vMax = std::max(vMax, sampling & 15);
    }
    const uint64_t unitsAcross = (uint64_t(frame.width) + 8 * uint64_t(hMax) - 1) / (8 * uint64_t(hMax));
    const uint64_t unitsDown = (uint64_t(frame.height) + 8 * uint64_t(vMax) - 1) / (8 * uint64_t(vMax));
    for (int c = 0; c < frame.count; ++c) {
        const uint8_t sampling = segment[6 + 3 * size_t(c) + 1];
        frame.components[size_t(c)] = {segment[6 + 3 * size_t(c)],
                                        unitsAcross * uint64_t(sampling >> 4) * unitsDown * uint64_t(sampling & 15)};
    }
    return true;
}

// Walks the marker segments; `onScan` gets each start-of-scan segment's contents (after
// its length) and returns false to stop. False when no frame header comes before the first
// scan or a segment runs past the end.
template <class OnScan>
bool Walk(std::span<const uint8_t> bytes, Frame& frame, bool& framed, OnScan onScan) {
    framed = false;
    const size_t n = bytes.size();
    if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    const auto be16 = [&](size_t at) { return (unsigned(bytes[at]) << 8) | bytes[at + 1]; };
    size_t pos = 2;
    while (pos < n) {
        // The next marker, found as the decoder finds it: stray bytes before it are skipped
        // (the decoder only warns about them), then its 0xFF fill bytes; 0xFF 0x00 is no marker.
        while (pos < n && bytes[pos] != 0xFF) ++pos;
        while (pos < n && bytes[pos] == 0xFF) ++pos;
        if (pos >= n) return framed;
        const uint8_t marker = bytes[pos++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
        if (marker == 0xD9) return framed;                                                       // the end
        if (n - pos < 2) return framed;
        const size_t length = be16(pos);
        if (length < 2 || length > n - pos) return framed;
        const std::span<const uint8_t> segment = bytes.subspan(pos + 2, length - 2);
        // Start of frame: every 0xCn but the tables (C4, CC) and the extension (C8).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && !framed) {
            if (!ReadFrame(segment, frame)) return false;
            frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            framed = true;
        } else if (marker == 0xDA) {
            if (!framed || !onScan(segment)) return false;
            // The entropy-coded data up to the next marker: 0xFF 0x00 is a stuffed byte,
            // 0xFF 0xD0 .. 0xD7 a restart marker within the scan.
            pos += length;
            while (pos + 1 < n) {
                if (bytes[pos] != 0xFF) {
                    ++pos;
                    continue;
                }
                const uint8_t next = bytes[pos + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) pos += 2;
                else if (next == 0xFF) ++pos;
                else break;
            }
            if (pos + 1 >= n) return true;
            continue;
        }
        pos += length;
    }
    return framed;
}

}  // namespace

bool ReadJpegSize(std::span<const uint8_t> bytes, int& width, int& height) {
    Frame frame;
    bool framed = false;
    Walk(bytes, frame, framed, [](std::span<const uint8_t>) { return false; });
    if (!framed) return false;
    width = frame.width, height = frame.height;
    return true;
}

bool ReadJpegScans(std::span<const uint8_t> bytes, JpegScans& out) {
    Frame frame;
    bool framed = false;
    JpegScans scans;
    const bool walked = Walk(bytes, frame, framed, [&](std::span<const uint8_t> segment) {
        if (segment.empty() || segment.size() < 1 + 2 * size_t(segment[0])) return false;
        for (size_t k = 0; k < segment[0]; ++k) {
            const auto* c = std::find_if(frame.components.begin(), frame.components.begin() + frame.count,
                                         [&](const Component& each) { return each.id == segment[1 + 2 * k]; });
            if (c == frame.components.begin() + frame.count) return false;
            scans.blocks += c->blocks;
        }
        // The decoder holds every coefficient of the picture when it cannot finish each block
        // in the first scan: a progressive picture, or a first scan without every component.
        if (scans.scans == 0 && (frame.progressive || segment[0] < frame.count)) {
            for (int c = 0; c < frame.count; ++c) scans.coefficientBytes += frame.components[size_t(c)].blocks;
            scans.coefficientBytes *= kJpegBlockCoefficientBytes;
        }
        ++scans.scans;
        return true;
    });
    if (!walked || !framed) return false;
    scans.width = frame.width, scans.height = frame.height;
    out = scans;
    return true;
}

bool CheckJpegWork(std::span<const uint8_t> bytes, std::string* error) {
    JpegScans scans;
    if (!ReadJpegScans(bytes, scans)) return true;
    std::string why;
    if (scans.scans > kMaxJpegScans)
        why = "it has " + std::to_string(scans.scans) + " scans, more than the " + std::to_string(kMaxJpegScans) +
              " that are decoded (encoders write a dozen or so)";
    else if (scans.blocks > kMaxJpegScanBlocks)
        why = "its " + std::to_string(scans.scans) + " scans read " + std::to_string(scans.blocks) +
              " blocks of 8 x 8 pixels together, more than the " + std::to_string(kMaxJpegScanBlocks) +
              " that are decoded";
    else if (scans.coefficientBytes > kMaxJpegCoefficientBytes)
        why = "as a progressive or multi-scan picture of " + std::to_string(scans.width) + " x " +
              std::to_string(scans.height) + " pixels it needs " + std::to_string(scans.coefficientBytes >> 20) +
              " MiB of coefficients held at once, more than the " + std::to_string(kMaxJpegCoefficientBytes >> 20) +
              " MiB that are decoded";
    else
        return true;
    if (error) *error = why;
    return false;
}

}  // namespace platform::image
