/*
 * Turns bytes into page text: each group of three bytes becomes four alphabet characters in a
 * fixed bit arrangement. A last partial group is padded with '=', and CR LF follows every 64 full
 * groups. EncodedLength predicts the size and EncodeText fills one buffer. ReadFileAsBase64 feeds
 * a file through EncodeText in chunks that end on line boundaries, so the joined chunks equal one
 * encoding of the whole file.
 */
#include "exportcontrol/pages/EncodeText.h"


#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exportcontrol::pages {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineChars = 256;
constexpr size_t kGroupsPerLine = kLineChars / 4;
// Containers are written with 32-bit sizes; nothing bigger is ever encoded.
constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;

// Each index stays below 64: out[0] takes the low 6 bits of b0; out[1] the top 2 bits of b0 times
// 16 plus the low 4 of b1; out[2] the top 4 of b1 times 4 plus the low 2 of b2; out[3] the top 6
// of b2.
inline void EncodeGroup(const uint8_t* in, char* out) {
    const unsigned b0 = in[0], b1 = in[1], b2 = in[2];
    out[0] = kAlphabet[b0 & 63];
    out[1] = kAlphabet[(b0 >> 6) * 16 + (b1 & 15)];
    out[2] = kAlphabet[(b1 >> 4) * 4 + (b2 & 3)];
    out[3] = kAlphabet[b2 >> 2];
}

}  // namespace

size_t EncodedLength(size_t size) {
    const size_t groups = size / 3;
    // Example: 193 bytes are 64 full groups and one partial, so 4 * 65 = 260 characters plus one
    // CR LF, 262.
    return 4 * ((size + 2) / 3) + 2 * (groups / kGroupsPerLine);
}

size_t EncodeText(const uint8_t* data, size_t size, char* out) {
    if (!out) return EncodedLength(size);
    char* o = out;
    const size_t groups = size / 3;
    size_t g = 0;
    while (g < groups) {
        // The line ends at the next multiple of 64 groups or at the last full group; CR LF follows
        // only a complete line of 64, so a short last line has none.
        const size_t lineEnd = std::min(groups, g + kGroupsPerLine - g % kGroupsPerLine);
        for (; g < lineEnd; ++g, o += 4) EncodeGroup(data + 3 * g, o);
        if (g % kGroupsPerLine == 0) {
            *o++ = '\r';
            *o++ = '\n';
        }
    }
    const size_t rest = size - 3 * groups;
    if (rest) {
        // Missing bytes are zero; one leftover byte ends in "==", two in "=".
        uint8_t last[3] = {data[3 * groups], rest == 2 ? data[3 * groups + 1] : uint8_t(0), 0};
        EncodeGroup(last, o);
        if (rest == 1) o[2] = '=';
        o[3] = '=';
        o += 4;
    }
    *o = '\0';
    return static_cast<size_t>(o - out);
}

// Streams the file through one buffer of whole lines, so the encoded text is the only
// copy in memory and nothing is cleared before it is written.
bool ReadFileAsBase64(const std::string& path, std::string& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fail("not a readable file");
    }
    if (uint64_t(st.st_size) > kMaxFileBytes) {
        close(fd);
        return fail("too big to encode");
    }
    std::string text;
    text.reserve(EncodedLength(size_t(st.st_size)) + 1);
    // 3 * 64 * 256 = 49152 bytes, exactly 256 full lines, so every full chunk encodes to whole
    // lines ending in CR LF.
    constexpr size_t kChunk = 3 * kGroupsPerLine * 256;
    std::vector<uint8_t> chunk(kChunk);
    std::vector<char> encoded(EncodedLength(kChunk) + 1);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        size_t filled = 0;
        while (filled < kChunk) {
            const ssize_t n = read(fd, chunk.data() + filled, kChunk - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = fail(std::string("read failed: ") + std::strerror(errno));
            if (n <= 0) break;
            filled += size_t(n);
        }
        total += filled;
        // The total is checked again because the file can grow after fstat.
        if (!ok || total > kMaxFileBytes) break;
        text.append(encoded.data(), EncodeText(chunk.data(), filled, encoded.data()));
        // A short chunk means end of file; a file that is an exact multiple of the chunk ends with
        // one empty read, which appends nothing.
        if (filled < kChunk) break;
    }
    close(fd);
    if (ok && total > kMaxFileBytes) ok = fail("too big to encode");
    if (!ok) return false;
    out = std::move(text);
    return true;
}

}  // namespace exportcontrol::pages
