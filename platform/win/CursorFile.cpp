// Reading .ico, .cur and .ani files.
#include "platform/win/CursorFile.h"

#include <algorithm>
#include <cstring>

#include "platform/io/ByteReader.h"
#include "platform/io/FileIO.h"

namespace platform::win {

namespace {

using platform::io::ByteReader;

// Stores the reason only when the caller asked for one and always answers false, so every check
// can end with a one-line `return Fail(...)`.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Scales each colour channel by alpha with rounding; for example a = 128 and c = 255 give (32640 +
// 127) / 255 = 128. Channels are packed as ARGB with blue in the low byte.
uint32_t Premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// One DIB image of an icon or cursor: header, colours, colour bits, then the AND mask.
bool DecodeIconDib(std::span<const uint8_t> dib, std::shared_ptr<Surface>& out, std::string* error) {
    if (dib.size() >= 8 && std::memcmp(dib.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return Fail(error, "PNG images inside icon files are not read");
    ByteReader r(dib);
    uint32_t headerSize = 0, compression = 0, clrUsed = 0;
    int32_t width = 0, height2 = 0;
    uint16_t planes = 0, bpp = 0;
    // A header of at least 40 bytes that fits inside the image guarantees that the unchecked reads
    // below stay in bounds.
    if (!r.u32(headerSize) || headerSize < 40 || headerSize > dib.size()) return Fail(error, "icon image header truncated");
    r.i32(width), r.i32(height2), r.u16(planes), r.u16(bpp), r.u32(compression);
    r.skip(12);
    r.u32(clrUsed);
    // The stored height covers the colour bits and the AND mask stacked together, so it must be
    // even and at most twice kMaxIconSide.
    if (width <= 0 || width > kMaxIconSide || height2 <= 0 || height2 > 2 * kMaxIconSide || height2 % 2)
        return Fail(error, "icon image size " + std::to_string(width) + "x" + std::to_string(height2) + " out of range");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return Fail(error, "icon image with " + std::to_string(bpp) + " bits per pixel");
    if (compression != 0) return Fail(error, "compressed icon image");
    int height = height2 / 2;
    // Only images of 8 bits or fewer have a palette. It holds clrUsed entries, or 2^bpp when
    // clrUsed is 0; a 4-bit image then has 16 entries of 4 bytes each.
    size_t colours = bpp <= 8 ? (clrUsed ? clrUsed : (1u << bpp)) : 0;
    if (colours > 256) return Fail(error, "icon colour table too large");
    // DIB rows are padded to 4 bytes. For example, width 24 at 24 bpp gives (576 + 31) / 32 * 4 =
    // 72 bytes, and its 1-bit mask row gives (24 + 31) / 32 * 4 = 4 bytes.
    size_t xorStride = (size_t(width) * bpp + 31) / 32 * 4, andStride = (size_t(width) + 31) / 32 * 4;
    size_t colourAt = headerSize, xorAt = colourAt + colours * 4, andAt = xorAt + xorStride * size_t(height);
    if (andAt > dib.size()) return Fail(error, "icon image bits truncated");
    // A 32-bit image may end before its mask because its alpha channel can stand in for it; any
    // other depth without a mask is refused.
    bool haveMask = andAt + andStride * size_t(height) <= dib.size();
    if (!haveMask && bpp != 32) return Fail(error, "icon mask truncated");
    const uint8_t* pal = dib.data() + colourAt;
    auto s = std::make_shared<Surface>(width, height);
    bool anyAlpha = false;
    if (bpp == 32) {
        // Whether alpha is used is decided for the whole image. If every alpha byte is 0, the
        // channel is treated as absent and the AND mask decides transparency instead.
        for (int y = 0; y < height && !anyAlpha; ++y)
            for (int x = 0; x < width; ++x)
                if (dib[xorAt + xorStride * size_t(y) + size_t(x) * 4 + 3]) anyAlpha = true;
    }
    for (int y = 0; y < height; ++y) {
        // DIB rows are stored bottom-up, so surface row y comes from file row height - 1 - y.
        const uint8_t* row = dib.data() + xorAt + xorStride * size_t(height - 1 - y);
        const uint8_t* mask = haveMask ? dib.data() + andAt + andStride * size_t(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            uint32_t b = 0, g = 0, rr = 0, a = 255;
            if (bpp <= 8) {
                size_t bit = size_t(x) * bpp;
                // Pixels are packed most significant bits first. At 1 bpp pixel x uses shift 7 - x
                // % 8; at 4 bpp even pixels take the high nibble.
                uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A palette index past the colour table leaves the pixel black and opaque, unless
                // the mask clears it.
                if (index < colours) b = pal[index * 4], g = pal[index * 4 + 1], rr = pal[index * 4 + 2];
            } else {
                const uint8_t* p = row + size_t(x) * (bpp / 8);
                b = p[0], g = p[1], rr = p[2];
                if (bpp == 32 && anyAlpha) a = p[3];
            }
            // A mask bit set to 1 makes the pixel fully transparent; the mask is ignored once real
            // alpha was found.
            if (!anyAlpha && mask && ((mask[x / 8] >> (7 - x % 8)) & 1)) a = 0;
            s->at(x, y) = Premultiply(a, rr, g, b);
        }
    }
    out = std::move(s);
    return true;
}

// An icon or cursor file ("ICONDIR"); the largest image.
bool ReadIconDirectory(std::span<const uint8_t> bytes, CursorFrame& frame, bool& isCursor, std::string* error) {
    ByteReader r(bytes);
    uint16_t reserved = 0, type = 0, count = 0;
    if (!r.u16(reserved) || !r.u16(type) || !r.u16(count)) return Fail(error, "icon file header truncated");
    if (reserved != 0 || (type != 1 && type != 2)) return Fail(error, "not an icon or cursor file");
    if (count == 0) return Fail(error, "icon file without images");
    // Each directory entry is 16 bytes, so all of them must fit in what follows the 6-byte header.
    if (uint64_t(count) * 16 > r.remaining()) return Fail(error, "icon directory truncated");
    struct Entry {
        int w, h;
        uint16_t hotX, hotY;
        uint32_t size, offset;
    };
    std::vector<Entry> entries;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t w = 0, h = 0, c = 0, res = 0;
        uint16_t p1 = 0, p2 = 0;
        uint32_t size = 0, offset = 0;
        r.u8(w), r.u8(h), r.u8(c), r.u8(res), r.u16(p1), r.u16(p2), r.u32(size), r.u32(offset);
        // The subtraction form of the check cannot overflow. An image shorter than 40 bytes could
        // not hold a DIB header.
        if (offset > bytes.size() || size > bytes.size() - offset || size < 40)
            return Fail(error, "icon image " + std::to_string(i) + " lies outside the file");
        // A stored width or height of 0 means 256, matching how EncodeImageFile writes that size.
        entries.push_back({w ? w : 256, h ? h : 256, p1, p2, size, offset});
    }
    // Largest first; among equals, the one whose bits decode (more colours come first in
    // most files, and the stable order keeps the file's preference).
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.w * a.h > b.w * b.h; });
    // Holds the reason from the last entry that failed, which is reported only when no entry
    // decodes. Because count > 0, at least one attempt sets it.
    std::string why;
    for (const Entry& e : entries) {
        if (!DecodeIconDib(bytes.subspan(e.offset, e.size), frame.image, &why)) continue;
        isCursor = type == 2;
        frame.hotSpot = {};
        if (isCursor)
            frame.hotSpot = {std::min<LONG>(e.hotX, frame.image->width() - 1), std::min<LONG>(e.hotY, frame.image->height() - 1)};
        return true;
    }
    return Fail(error, why);
}

bool ReadAnimated(std::span<const uint8_t> bytes, CursorFileImage& out, std::string* error) {
    ByteReader r(bytes);
    uint32_t riff = 0, riffSize = 0, form = 0;
    // ReadCursorFile only calls this with at least 12 bytes, so these header reads do not run
    // short.
    r.u32(riff), r.u32(riffSize), r.u32(form);
    if (form != 0x4E4F4341) return Fail(error, "RIFF file is not an animated cursor (no ACON)");  // "ACON"
    // Chunks past the RIFF size (plus its 8-byte header) are ignored, as are bytes past the end of
    // the buffer.
    size_t end = std::min<uint64_t>(bytes.size(), uint64_t(riffSize) + 8);
    uint32_t frames = 0, steps = 0, rate = 0, flags = 0;
    bool haveHeader = false;
    std::vector<uint32_t> rates, seq;
    std::vector<std::span<const uint8_t>> icons;
    auto readList = [&](std::span<const uint8_t> list, size_t& count) -> bool {
        ByteReader l(list);
        uint32_t id = 0, size = 0;
        // A trailing piece shorter than a chunk header is skipped silently.
        while (l.remaining() >= 8) {
            l.u32(id), l.u32(size);
            std::span<const uint8_t> body;
            // A frame chunk that states more bytes than the list holds fails the whole file rather
            // than being cut short.
            if (!l.view(size, body)) return Fail(error, "animated cursor frame chunk truncated");
            if (size & 1) l.skip(1);
            if (id == 0x6E6F6369) {  // "icon"
                if (icons.size() >= kMaxAnimationFrames) return Fail(error, "animated cursor with too many frames");
                icons.push_back(body);
                ++count;
            }
        }
        return true;
    };
    while (r.offset() + 8 <= end) {
        uint32_t id = 0, size = 0;
        r.u32(id), r.u32(size);
        if (size > end - r.offset()) return Fail(error, "animated cursor chunk runs past the end of the file");
        std::span<const uint8_t> body = bytes.subspan(r.offset(), size);
        r.skip(size);
        // RIFF chunks with an odd size are followed by one pad byte, which is skipped so the next
        // chunk header is read at the right offset.
        if ((size & 1) && r.offset() < end) r.skip(1);
        ByteReader c(body);
        if (id == 0x68696E61) {  // "anih"
            uint32_t cb = 0;
            // The tables are read against the one header's step count.
            if (haveHeader) return Fail(error, "animated cursor with two headers");
            if (!c.u32(cb) || cb < 36 || body.size() < 36) return Fail(error, "animated cursor header truncated");
            c.u32(frames), c.u32(steps), c.skip(16), c.u32(rate), c.u32(flags);  // size, depth, planes unused
            if (frames == 0 || frames > kMaxAnimationFrames) return Fail(error, "animated cursor frame count " + std::to_string(frames));
            if (steps == 0 || steps > kMaxAnimationSteps) return Fail(error, "animated cursor step count " + std::to_string(steps));
            if (!(flags & 1)) return Fail(error, "animated cursor with raw frames (only icon frames are read)");
            haveHeader = true;
        } else if (id == 0x65746172 || id == 0x20716573) {  // "rate", "seq "
            if (!haveHeader) return Fail(error, "animated cursor table before its header");
            auto& table = id == 0x65746172 ? rates : seq;
            // Each entry is 4 bytes and there must be one per step; entries beyond the step count
            // are dropped by the resize.
            if (size / 4 < steps) return Fail(error, "animated cursor table shorter than its steps");
            table.resize(steps);
            for (auto& v : table) c.u32(v);
        } else if (id == 0x5453494C) {  // "LIST"
            uint32_t type = 0;
            size_t count = 0;
            // Only a LIST of type "fram" holds frames; other lists are skipped. A successful read
            // of the 4-byte type guarantees that the subspan is valid.
            if (c.u32(type) && type == 0x6D617266 && !readList(body.subspan(4), count)) return false;  // "fram"
        }
    }
    if (!haveHeader) return Fail(error, "animated cursor without header");
    // Extra icon chunks beyond the header's frame count are ignored.
    if (icons.size() < frames) return Fail(error, "animated cursor holds " + std::to_string(icons.size()) + " of " + std::to_string(frames) + " frames");
    if (seq.empty()) {
        // Without a "seq " chunk the frames play in order, which only makes sense when there is
        // one step per frame.
        if (steps != frames) return Fail(error, "animated cursor steps without a sequence");
        for (uint32_t i = 0; i < steps; ++i) seq.push_back(i);
    }
    for (uint32_t s : seq)
        if (s >= frames) return Fail(error, "animated cursor sequence names frame " + std::to_string(s));
    // Without a "rate" chunk every step uses the header's rate, or 10 jiffies when that is 0.
    if (rates.empty()) rates.assign(steps, rate ? rate : 10);
    // Clamped to 1..6000 jiffies, that is 1/60 s up to 100 s per step.
    for (auto& v : rates) v = std::clamp<uint32_t>(v, 1, 6000);
    for (uint32_t i = 0; i < frames; ++i) {
        CursorFrame f;
        bool cursor = false;
        std::string why;
        // Each frame is itself an icon or cursor file; its hot spot comes from its own directory,
        // and isCursor is forced true for the animation.
        if (!ReadIconDirectory(icons[i], f, cursor, &why)) return Fail(error, "animated cursor frame " + std::to_string(i) + ": " + why);
        out.frames.push_back(std::move(f));
    }
    out.sequence = std::move(seq);
    out.jiffies = std::move(rates);
    out.isCursor = true;
    return true;
}

}  // namespace

bool ReadCursorFile(std::span<const uint8_t> bytes, CursorFileImage& out, std::string* error) {
    out = CursorFileImage{};
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        if (ReadAnimated(bytes, out, error)) return true;
        // Clearing out again means a failed animated read leaves no partial frames behind.
        out = CursorFileImage{};
        return false;
    }
    CursorFrame frame;
    if (!ReadIconDirectory(bytes, frame, out.isCursor, error)) return false;
    out.frames.push_back(std::move(frame));
    // A still image is one step showing frame 0; its duration of 0 marks that nothing animates.
    out.sequence = {0};
    out.jiffies = {0};
    return true;
}

bool ReadCursorFilePath(const std::string& path, CursorFileImage& out, std::string* error) {
    std::vector<uint8_t> bytes;
    // The read passes 16u << 20, that is 16 MiB, as its last argument. A parse failure is reported
    // with the path in front of the reason.
    if (!platform::io::ReadFileBytes(path, bytes, error, 16u << 20)) return false;
    std::string why;
    if (!ReadCursorFile(bytes, out, &why)) return Fail(error, path + ": " + why);
    return true;
}

namespace {

// One 32-bit image with its AND mask (set where the pixel is fully transparent) as an icon
// (type 1) or cursor (type 2) file; a cursor's directory entry holds the hot spot where an
// icon's holds planes and bit count.
std::vector<uint8_t> EncodeImageFile(const Surface& image, uint16_t type, POINT hotSpot) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide) return {};
    if (type == 2 && (hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= w || hotSpot.y >= h)) return {};
    const size_t andStride = (size_t(w) + 31) / 32 * 4;
    // For example, 32 x 32 gives 40 + 4096 + 4 * 32 = 4264 bytes: header, BGRA bits and a 4-byte
    // mask row per line.
    const uint32_t dibSize = uint32_t(40 + size_t(w) * size_t(h) * 4 + andStride * size_t(h));
    std::vector<uint8_t> out;
    auto u8 = [&](uint32_t v) { out.push_back(uint8_t(v)); };
    auto u16 = [&](uint32_t v) { u8(v & 0xFF), u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(0), u16(type), u16(1);                                                     // ICONDIR: one image
    // A side of 256 is stored as 0, which ReadIconDirectory reads back as 256.
    u8(w == 256 ? 0 : uint32_t(w)), u8(h == 256 ? 0 : uint32_t(h)), u8(0), u8(0);  // ICONDIRENTRY
    if (type == 2) u16(uint32_t(hotSpot.x)), u16(uint32_t(hotSpot.y));
    else u16(1), u16(32);
    // The image starts right after the 6-byte directory header and its single 16-byte entry.
    u32(dibSize), u32(6 + 16);
    // The DIB height is doubled to cover the colour bits and the AND mask, as DecodeIconDib
    // requires.
    u32(40), u32(uint32_t(w)), u32(uint32_t(2 * h)), u16(1), u16(32), u32(0), u32(0);  // BITMAPINFOHEADER
    u32(0), u32(0), u32(0), u32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image.at(x, y), a = p >> 24;
            // Undoes premultiplication with rounding; for example a = 128 and c = 64 give (16320 +
            // 64) / 128 = 128. Fully transparent pixels become 0.
            auto straight = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
            // Writes blue, green, red, then alpha, because Premultiply keeps blue in the low byte.
            u8(straight(p & 0xFF)), u8(straight((p >> 8) & 0xFF)), u8(straight((p >> 16) & 0xFF)), u8(a);
        }
    // The mask also goes bottom-up. A fully transparent picture then still reads back as
    // transparent, since all-zero alpha makes the reader fall back to this mask.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(andStride, 0);
        for (int x = 0; x < w; ++x)
            if (!(image.at(x, y) >> 24)) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Copies only the four tag characters, not the string's terminating zero.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

// A chunk: tag, size, body, and the pad byte that keeps the next chunk on an even offset.
void PutChunk(std::vector<uint8_t>& out, const char (&tag)[5], const std::vector<uint8_t>& body) {
    PutTag(out, tag);
    PutU32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte is not counted in the chunk size, which is what the reader's skip of one byte
    // after an odd size expects.
    if (body.size() & 1) out.push_back(0);
}

}  // namespace

// Icons carry no hot spot, so (0, 0) only fills the parameter.
std::vector<uint8_t> EncodeIconFile(const Surface& image) { return EncodeImageFile(image, 1, {0, 0}); }

std::vector<uint8_t> EncodeCursorFile(const Surface& image, POINT hotSpot) { return EncodeImageFile(image, 2, hotSpot); }

std::vector<uint8_t> EncodeAnimatedCursorFile(const std::vector<CursorFrame>& frames, uint32_t jiffies) {
    // A cap on the frame count keeps the output within what ReadAnimated accepts.
    if (frames.empty() || frames.size() > kMaxAnimationFrames || jiffies == 0) return {};
    std::vector<uint8_t> header;  // ANIHEADER: size, frames, steps, four unused raw-image
    PutU32(header, 36);           // fields, the default rate and the flags (frames are icons)
    PutU32(header, uint32_t(frames.size()));
    // Steps equal frames, and no "seq " or "rate" chunk is written, so the reader plays the frames
    // in order at the header rate.
    PutU32(header, uint32_t(frames.size()));
    for (int i = 0; i < 4; ++i) PutU32(header, 0);
    PutU32(header, jiffies);
    // Flag bit 0 marks the frames as icon files; ReadAnimated refuses files without it.
    PutU32(header, 1);
    std::vector<uint8_t> list;
    PutTag(list, "fram");
    for (const CursorFrame& f : frames) {
        if (!f.image) return {};
        const std::vector<uint8_t> file = EncodeCursorFile(*f.image, f.hotSpot);
        // An empty result means the frame's size or hot spot was out of range, and the whole
        // animation is refused.
        if (file.empty()) return {};
        PutChunk(list, "icon", file);
    }
    std::vector<uint8_t> body;
    PutTag(body, "ACON");
    PutChunk(body, "anih", header);
    PutChunk(body, "LIST", list);
    std::vector<uint8_t> out;
    // The RIFF size counts the "ACON" form tag and all chunks, so the reader's end of riffSize + 8
    // covers the whole file.
    PutChunk(out, "RIFF", body);
    return out;
}

}  // namespace platform::win
