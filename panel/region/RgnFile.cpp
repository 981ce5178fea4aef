/*
 * Reads, checks and writes the region cache that is kept for a bitmap. ParseRgnFile walks the
 * 12-byte header, the 32-byte region header and each 16-byte rectangle. It accepts the optional
 * 16-byte tail that ties the cache to one bitmap file. EncodeRgnFile writes the same layout back
 * from regionData and that tail. HashBitmapFile makes the tail's hash, and FileWriteTime makes the
 * time that the header stores.
 */
#include "panel/region/RgnFile.h"

#include <sys/stat.h>

#include <cstring>

#include <utility>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"

namespace panel {

namespace {
// ParseRgnFile refuses a tail that does not start with these four bytes, and EncodeRgnFile writes
// them ahead of the hash.
constexpr char kBitmapHashTag[4] = {'B', 'M', 'P', 'H'};
}

RgnBitmapHash HashBitmapFile(std::span<const uint8_t> bytes) {
    RgnBitmapHash h;
    // FNV-1a 64: start from the offset basis, then for each byte xor it in and multiply by the
    // prime, wrapping mod 2^64. An empty span keeps the basis and size 0.
    h.hash = 1469598103934665603ull;
    for (uint8_t c : bytes) h.hash = (h.hash ^ c) * 1099511628211ull;
    h.size = uint32_t(bytes.size());
    return h;
}

bool ParseRgnFile(std::span<const uint8_t> bytes, RgnFile& out, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    platform::io::ByteReader r(bytes);
    uint32_t length = 0;
    // out.fileTime is filled before any check, so a failed parse may leave it changed.
    if (!r.u64(out.fileTime) || !r.u32(length)) return fail("shorter than its 12-byte header");
    // With one rectangle L is 48, so a 60-byte file is plain and a 76-byte one carries the hash;
    // any other size fails on the next line.
    const bool hashed = r.remaining() == uint64_t(length) + kRgnBitmapHashBytes;
    if (r.remaining() != length && !hashed) return fail("length field does not match the file size");
    if (length < kRgnDataHeaderBytes) return fail("region data shorter than its 32-byte header");
    uint32_t size = 0, type = 0, count = 0, rgnSize = 0;
    int32_t bl = 0, bt = 0, br = 0, bb = 0;
    // These reads need no checks, because at least L bytes, and L is at least 32, are known to
    // remain.
    r.u32(size), r.u32(type), r.u32(count), r.u32(rgnSize);
    r.i32(bl), r.i32(bt), r.i32(br), r.i32(bb);
    if (size != kRgnDataHeaderBytes) return fail("region header size is not 32");
    if (type != 1) return fail("region type is not rectangles");
    if (bl > br || bt > bb) return fail("inverted region bounds");
    // Widened to 64 bits so that a huge count cannot wrap around to equal L; each rectangle takes
    // 16 bytes.
    if (uint64_t(count) * 16 + kRgnDataHeaderBytes != length) return fail("rectangle count does not fill the region data");
    for (uint32_t i = 0; i < count; ++i) {
        int32_t l = 0, t = 0, rr = 0, b = 0;
        r.i32(l), r.i32(t), r.i32(rr), r.i32(b);
        if (l >= rr || t >= b) return fail("empty or inverted rectangle");
        if (l < bl || t < bt || rr > br || b > bb) return fail("rectangle outside the stated bounds");
    }
    out.hasBitmapHash = false;
    if (hashed) {
        char tag[4];
        r.bytes(tag, sizeof tag);
        if (std::memcmp(tag, kBitmapHashTag, sizeof tag) != 0) return fail("unknown bytes after the region data");
        r.u64(out.bitmap.hash), r.u32(out.bitmap.size);
        out.hasBitmapHash = true;
    }
    // Copies only the L bytes after the 12-byte header, which leaves out the hash tail.
    out.regionData.assign(bytes.begin() + kRgnFileHeaderBytes, bytes.begin() + kRgnFileHeaderBytes + length);
    out.count = count;
    out.bounds[0] = bl, out.bounds[1] = bt, out.bounds[2] = br, out.bounds[3] = bb;
    return true;
}

std::vector<uint8_t> EncodeRgnFile(const RgnFile& file) {
    platform::io::ByteWriter w;
    w.u64(file.fileTime);
    // The length comes from regionData alone; count and bounds are not written separately, because
    // the region bytes already hold them.
    w.u32(uint32_t(file.regionData.size()));
    w.bytes(file.regionData.data(), file.regionData.size());
    if (file.hasBitmapHash) {
        w.bytes(kBitmapHashTag, sizeof kBitmapHashTag);
        w.u64(file.bitmap.hash);
        w.u32(file.bitmap.size);
    }
    return std::move(w.buffer());
}

bool FileWriteTime(const std::string& path, uint64_t& fileTime) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    // 100-ns ticks between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kEpochDelta = 116444736000000000ull;
    // The division by 100 drops the nanoseconds below one tick: 1 s and 250 ns after 1970 gives
    // kEpochDelta + 10000002.
    fileTime = kEpochDelta + uint64_t(int64_t(st.st_mtim.tv_sec)) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
    return true;
}

}  // namespace panel
