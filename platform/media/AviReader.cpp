/*
 * Reads an AVI file, from a descriptor or from bytes in memory, into its main header, its streams
 * and, for each stream, the position, size and key-frame flag of every data chunk; ReadChunk
 * fetches contents later on demand. Open and OpenMemory reset the state first, then parse walks
 * the RIFF parts, "AVI " followed by any "AVIX". It takes the header list from the first part,
 * scans every "movi" list for chunks and standard indexes, and reads idx1 from the first part.
 * Key-frame flags gathered from the indexes by data position are applied to the chunks at the end.
 * A failed parse leaves an empty state and an error text.
 */
#include "platform/media/AviReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/io/ByteReader.h"
#include "platform/io/InputFile.h"
#include "platform/media/AviLayout.h"
#include "platform/media/FourCC.h"

namespace platform::media {
namespace {

constexpr uint64_t kMaxHeaderList = 16u << 20;  // hdrl and idx1 are read whole up to this
// Bound on an index chunk read whole into memory, used for both standard indexes and idx1.
constexpr uint64_t kMaxIndexChunk = 256u << 20;
constexpr size_t kMaxStreams = 100;             // chunk ids carry two decimal digits
// Bounds recursion into nested "rec " lists.
constexpr int kMaxListDepth = 4;

// The id is little-endian, so its low byte is the first character: "01wb" gives 1, while "JUNK"
// gives false.
bool streamNumber(uint32_t id, size_t& n) {
    char a = static_cast<char>(id & 0xFF), b = static_cast<char>((id >> 8) & 0xFF);
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    n = static_cast<size_t>((a - '0') * 10 + (b - '0'));
    return true;
}

}  // namespace

struct AviReader::State {
    // -1 means the reader works from memory.
    int fd = -1;
    // The span does not own the bytes, so they must outlive every ReadChunk.
    std::span<const uint8_t> memory;
    uint64_t size = 0;
    AviMainInfo main;
    std::vector<AviStreamInfo> streams;
    bool truncated = false;
    uint32_t parts = 0;
    bool haveHeader = false;
    uint64_t firstMoviData = 0;  // position of the first part's "movi" code
    bool haveMovi = false;
    // Key-frame knowledge from the indexes: data position -> key.
    std::unordered_map<uint64_t, bool> keyByData;
    std::string error;

    ~State() {
        if (fd >= 0) ::close(fd);
    }

    bool readAt(uint64_t offset, void* out, size_t n) const {
        // Tested as n > size - offset once offset <= size is known, so no sum can overflow.
        if (offset > size || n > size - offset) return false;
        if (fd < 0) {
            if (n) std::memcpy(out, memory.data() + offset, n);
            return true;
        }
        auto p = static_cast<uint8_t*>(out);
        while (n > 0) {
            ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
            // Interrupted reads are retried, short reads continue, and end of file before n bytes
            // fails.
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            offset += static_cast<uint64_t>(r);
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    bool read32(uint64_t offset, uint32_t& v) const {
        uint8_t b[4];
        if (!readAt(offset, b, 4)) return false;
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool readBlock(uint64_t offset, uint64_t n, std::vector<uint8_t>& out) const {
        // On failure the vector keeps the new size with unspecified contents.
        out.resize(static_cast<size_t>(n));
        return readAt(offset, out.data(), out.size());
    }
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    bool parse();
    bool parseHeaderList(std::span<const uint8_t> body);
    bool parseStreamList(std::span<const uint8_t> body);
    void scanMovi(uint64_t begin, uint64_t end, int depth);
    void parseStdIndex(uint64_t data, uint32_t size);
    void parseIdx1(uint64_t data, uint32_t size);
};

bool AviReader::State::parseStreamList(std::span<const uint8_t> body) {
    if (streams.size() >= kMaxStreams) return fail("too many streams");
    AviStreamInfo st;
    bool haveStrh = false;
    platform::io::ByteReader r(body);
    // Eight bytes remain, so the unchecked id and length reads cannot fail.
    while (r.remaining() >= 8) {
        uint32_t id = 0, len = 0;
        r.u32(id);
        r.u32(len);
        std::span<const uint8_t> data;
        if (!r.view(len, data)) return fail("stream header list is cut short");
        // An odd-sized chunk is followed by a pad byte; the min allows a last chunk whose pad is
        // missing.
        if (len & 1) r.skip(std::min<size_t>(1, r.remaining()));
        platform::io::ByteReader c(data);
        if (id == FourCC("strh")) {
            uint16_t priority = 0, language = 0;
            uint32_t quality = 0;
            // Priority, language and quality are read only to step past them.
            if (!(c.u32(st.type) && c.u32(st.handler) && c.u32(st.flags) && c.u16(priority) && c.u16(language) &&
                  c.u32(st.initialFrames) && c.u32(st.scale) && c.u32(st.rate) && c.u32(st.start) && c.u32(st.length) &&
                  c.u32(st.suggestedBufferSize) && c.u32(quality) && c.u32(st.sampleSize)))
                return fail("stream header too short");
            haveStrh = true;
        } else if (id == FourCC("strf")) {
            st.format.assign(data.begin(), data.end());
        }
    }
    if (!haveStrh) return fail("stream without a stream header");
    platform::io::ByteReader f(st.format);
    // A format is decoded only when it is at least as long as the fixed header being read.
    if (st.type == FourCC("vids") && st.format.size() >= 40) st.hasBitmap = ReadBitmapInfoHeader(f, st.bitmap);
    if (st.type == FourCC("auds") && st.format.size() >= 16)
        st.hasWave = platform::wave::ReadFmt(f, static_cast<uint32_t>(st.format.size()), st.wave);
    // Streams are numbered by their order here, which is the number chunk ids carry.
    streams.push_back(std::move(st));
    return true;
}

bool AviReader::State::parseHeaderList(std::span<const uint8_t> body) {
    platform::io::ByteReader r(body);
    bool haveMain = false;
    while (r.remaining() >= 8) {
        uint32_t id = 0, len = 0;
        r.u32(id);
        r.u32(len);
        std::span<const uint8_t> data;
        if (!r.view(len, data)) return fail("header list is cut short");
        if (len & 1) r.skip(std::min<size_t>(1, r.remaining()));
        platform::io::ByteReader c(data);
        if (id == FourCC("avih")) {
            uint32_t maxBps = 0, padding = 0, initial = 0, suggested = 0;
            if (!(c.u32(main.microSecPerFrame) && c.u32(maxBps) && c.u32(padding) && c.u32(main.flags) &&
                  c.u32(main.totalFrames) && c.u32(initial) && c.u32(main.streams) && c.u32(suggested) &&
                  c.i32(main.width) && c.i32(main.height)))
                return fail("main header too short");
            haveMain = true;
        } else if (id == FourCC("LIST")) {
            uint32_t type = 0;
            if (!c.u32(type)) return fail("empty list in the header list");
            // subspan(4) drops the list type; lists of other types are skipped.
            if (type == FourCC("strl") && !parseStreamList(data.subspan(4))) return false;
        }
    }
    if (!haveMain) return fail("no main header");
    return true;
}

void AviReader::State::parseStdIndex(uint64_t data, uint32_t size) {
    // 24 bytes is the header read below: 2 + 1 + 1 + 4 + 4 + 8 + 4.
    if (size < 24 || size > kMaxIndexChunk) return;
    std::vector<uint8_t> bytes;
    if (!readBlock(data, size, bytes)) return;
    platform::io::ByteReader r(bytes);
    uint16_t longs = 0;
    uint8_t sub = 0, type = 0;
    uint32_t count = 0, chunkId = 0, reserved = 0;
    uint64_t base = 0;
    if (!(r.u16(longs) && r.u8(sub) && r.u8(type) && r.u32(count) && r.u32(chunkId) && r.u64(base) && r.u32(reserved)))
        return;
    // Only indexes of chunks with two 32-bit words per entry are used.
    if (type != kAviIndexOfChunks || longs != 2) return;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off = 0, sz = 0;
        // count comes from the file, so the loop also ends when the bytes run out.
        if (!r.u32(off) || !r.u32(sz)) break;
        // Bit 31 of the size marks a chunk that is not a key frame. Assignment overwrites, while
        // idx1 uses emplace, so these entries win over idx1 whichever comes first.
        keyByData[base + off] = (sz & 0x80000000u) == 0;
    }
}

void AviReader::State::parseIdx1(uint64_t data, uint32_t size) {
    if (!haveMovi || size > kMaxIndexChunk) return;
    std::vector<uint8_t> bytes;
    if (!readBlock(data, size, bytes)) return;
    platform::io::ByteReader r(bytes);
    // Offsets count from the "movi" code, or (in some writers) from the file start.
    uint64_t base = firstMoviData;
    bool decided = false;
    while (r.remaining() >= 16) {
        uint32_t id = 0, flags = 0, off = 0, sz = 0;
        r.u32(id);
        r.u32(flags);
        r.u32(off);
        r.u32(sz);
        if (!decided) {
            uint32_t at = 0;
            // Only the first entry decides: when its id is not found at base + off, every offset
            // is taken from the file start.
            if (!(read32(base + off, at) && at == id)) base = 0;
            decided = true;
        }
        // Offsets point at a chunk's header, and its data starts 8 bytes later. Chunk references
        // hold that data position.
        keyByData.emplace(base + off + 8, (flags & kAviifKeyFrame) != 0);
    }
}

void AviReader::State::scanMovi(uint64_t pos, uint64_t end, int depth) {
    // pos < end guards the unsigned subtraction: the pad after an odd-length last chunk can put
    // pos one past end.
    while (end - pos >= 8 && pos < end) {
        uint32_t id = 0, len = 0;
        if (!read32(pos, id) || !read32(pos + 4, len)) {
            truncated = true;
            return;
        }
        uint64_t data = pos + 8;
        // A chunk longer than its enclosing list ends the scan of that list; chunks found before
        // it stay.
        if (len > end - data) {
            truncated = true;
            return;
        }
        if (id == FourCC("LIST")) {
            uint32_t type = 0;
            // Only "rec " lists are entered, at most kMaxListDepth deep; other lists are skipped
            // whole.
            if (len >= 4 && read32(data, type) && type == FourCC("rec ") && depth < kMaxListDepth)
                scanMovi(data + 4, data + len, depth + 1);
        } else if ((id & 0xFFFF) == ('i' | ('x' << 8))) {
            parseStdIndex(data, len);
        } else {
            size_t n = 0;
            // Each chunk counts as a key frame until an index says otherwise; ids naming no known
            // stream are dropped.
            if (streamNumber(id, n) && n < streams.size()) streams[n].chunks.push_back({data, len, true});
        }
        pos = data + len + (len & 1);
    }
}

bool AviReader::State::parse() {
    if (size < 12) return fail("not a RIFF file");
    uint64_t pos = 0;
    while (size - pos >= 12 && pos < size) {
        uint32_t riff = 0, len = 0, form = 0;
        // The reads cannot fail: 12 bytes remain.
        read32(pos, riff);
        read32(pos + 4, len);
        read32(pos + 8, form);
        if (riff != FourCC("RIFF")) {
            if (parts == 0) return fail("not a RIFF file");
            break;  // trailing bytes after the last part
        }
        if (parts == 0 && form != FourCC("AVI ")) return fail("not an AVI file");
        // A part of any other form ends reading; it and every later part are ignored.
        if (parts > 0 && form != FourCC("AVIX")) break;
        ++parts;
        uint64_t end = pos + 8 + len;
        // A part longer than the file is clipped to the bytes present.
        if (end > size) {
            truncated = true;
            end = size;
        }
        uint64_t p = pos + 12;
        while (end - p >= 8 && p < end) {
            uint32_t id = 0, clen = 0;
            read32(p, id);
            read32(p + 4, clen);
            uint64_t data = p + 8;
            uint64_t cend = data + clen;
            if (cend > end) {
                truncated = true;
                cend = end;
            }
            if (id == FourCC("LIST") && cend - data >= 4) {
                uint32_t type = 0;
                read32(data, type);
                if (type == FourCC("hdrl") && parts == 1 && !haveHeader) {
                    // The whole list, type included, must fit the limit before it is read into
                    // memory.
                    if (cend - data > kMaxHeaderList) return fail("header list too large");
                    std::vector<uint8_t> body;
                    if (!readBlock(data + 4, cend - data - 4, body)) return fail("cannot read the header list");
                    if (!parseHeaderList(body)) return false;
                    haveHeader = true;
                } else if (type == FourCC("movi")) {
                    // Chunk ids are mapped to streams only once the stream lists are known.
                    if (!haveHeader) return fail("movie data before the header list");
                    if (!haveMovi) {
                        haveMovi = true;
                        // Only the first movi list's position is kept, since idx1 offsets count
                        // from it.
                        firstMoviData = data;
                    }
                    scanMovi(data + 4, cend, 0);
                }
            } else if (id == FourCC("idx1") && parts == 1 && clen <= cend - data) {
                parseIdx1(data, clen);
            }
            p = cend + (clen & 1);
        }
        pos = end + (len & 1);
    }
    if (!haveHeader) return fail("no header list");
    if (!haveMovi) return fail("no movie data list");
    // Chunk offsets and index keys are both data positions; chunks without an entry stay key
    // frames.
    if (!keyByData.empty()) {
        for (auto& st : streams)
            for (auto& c : st.chunks)
                if (auto it = keyByData.find(c.offset); it != keyByData.end()) c.keyFrame = it->second;
    }
    keyByData.clear();
    return true;
}

AviReader::AviReader() : s_(std::make_unique<State>()) {}
AviReader::~AviReader() = default;

// Replacing the state destroys the old one, closing its descriptor, and resets every field.
void AviReader::Close() { s_ = std::make_unique<State>(); }

bool AviReader::Open(const std::string& path, std::string* error) {
    // Closing first leaves nothing of an earlier file if this open fails.
    Close();
    std::string why;
    s_->fd = platform::io::OpenInputFile(path, why);
    struct stat st {};
    // fstat gives the size that bounds every later read.
    if (s_->fd < 0 || ::fstat(s_->fd, &st) != 0) {
        if (error) *error = "cannot open '" + path + "': " + (s_->fd < 0 ? why : std::strerror(errno));
        Close();
        return false;
    }
    s_->size = static_cast<uint64_t>(st.st_size);
    if (!s_->parse()) {
        if (error) *error = "'" + path + "': " + s_->error;
        Close();
        return false;
    }
    return true;
}

bool AviReader::OpenMemory(std::span<const uint8_t> bytes, std::string* error) {
    Close();
    s_->memory = bytes;
    s_->size = bytes.size();
    if (!s_->parse()) {
        if (error) *error = s_->error;
        Close();
        return false;
    }
    return true;
}

// These references point into the current state, which Open, OpenMemory and Close replace.
const AviMainInfo& AviReader::Main() const { return s_->main; }
const std::vector<AviStreamInfo>& AviReader::Streams() const { return s_->streams; }
bool AviReader::Truncated() const { return s_->truncated; }
uint32_t AviReader::RiffParts() const { return s_->parts; }

// The first stream of the given type, or -1 when none has it.
int AviReader::FindStream(uint32_t type) const {
    for (size_t i = 0; i < s_->streams.size(); ++i)
        if (s_->streams[i].type == type) return static_cast<int>(i);
    return -1;
}

bool AviReader::ReadChunk(size_t stream, size_t index, std::vector<uint8_t>& out, std::string* error) const {
    if (stream >= s_->streams.size() || index >= s_->streams[stream].chunks.size()) {
        if (error) *error = "no such chunk";
        return false;
    }
    const AviChunkRef& c = s_->streams[stream].chunks[index];
    // The offset and size were bounded by the file size at parse time; out is resized even when
    // the read fails.
    if (!s_->readBlock(c.offset, c.size, out)) {
        if (error) *error = "cannot read a chunk";
        return false;
    }
    return true;
}

}  // namespace platform::media
