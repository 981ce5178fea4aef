// cntdump FILE.cnt|FILE.rgn: prints a panel content file in the text form cntgen compiles,
// or a region cache as its time, header and rectangles.
#include <cstdio>
#include <strings.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "panel/content/ContentError.h"
#include "panel/region/RgnFile.h"
#include "platform/io/FileIO.h"
#include "tools/cntgen/ContentText.h"

namespace {

// Assembles a little-endian 32-bit value byte by byte, so the result does not depend on the host's
// byte order, and then reads it as signed.
int32_t Le32(const uint8_t* p) { return int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24))); }

// A Windows FILETIME counts 100-ns ticks from 1601. kEpochDelta is the tick count up to 1970, so
// subtracting it and dividing by 10^7 gives Unix seconds, which are printed in UTC.
std::string FileTimeText(uint64_t ft) {
    constexpr uint64_t kEpochDelta = 116444736000000000ull;
    if (ft < kEpochDelta) return "before 1970";
    const time_t t = time_t((ft - kEpochDelta) / 10000000ull);
    struct tm tm{};
    gmtime_r(&t, &tm);
    char b[40];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return b;
}

// The count is read at offset 8 and the bounds at 16 to 28. The rectangles follow from offset 32,
// four 32-bit values each, so rectangle 2 starts at 32 + 16 * 2 = 64.
void PrintRegion(const panel::RgnFile& rgn) {
    const uint8_t* d = rgn.regionData.data();
    std::printf("# region cache\nfiletime=%llu  # %s\nlength=%zu\n", static_cast<unsigned long long>(rgn.fileTime),
                FileTimeText(rgn.fileTime).c_str(), rgn.regionData.size());
    const uint32_t count = uint32_t(Le32(d + 8));
    std::printf("bounds=%d,%d,%d,%d\ncount=%u\n", Le32(d + 16), Le32(d + 20), Le32(d + 24), Le32(d + 28), count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = d + 32 + 16 * i;
        std::printf("rect=%d,%d,%d,%d\n", Le32(r), Le32(r + 4), Le32(r + 8), Le32(r + 12));
    }
}

// Compares the end of s to tail ignoring case; a string shorter than tail never matches.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: cntdump FILE.cnt|FILE.rgn\n"
            "Prints a panel content file in the text form cntgen compiles (cntgen gives the\n"
            "same bytes back), or a region cache: the bitmap's time, the header and each rectangle.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "cntdump: expected one FILE.cnt or FILE.rgn (see --help)\n");
        return 2;
    }
    const std::string path = argv[1];
    std::vector<uint8_t> bytes;
    std::string error;
    // Reading is capped at 2^26 bytes (64 MiB).
    if (!platform::io::ReadFileBytes(path, bytes, &error, uint64_t(1) << 26)) {
        std::fprintf(stderr, "cntdump: %s\n", error.c_str());
        return 1;
    }
    // The BTN2 header decides over the extension: such a file is decoded as content even when it
    // is named .rgn. Any other file not ending in .rgn goes to the content decoder, which reports
    // its error.
    const bool content = bytes.size() >= 4 && std::memcmp(bytes.data(), "BTN2", 4) == 0;
    if (!content && EndsWithNoCase(path, ".rgn")) {
        panel::RgnFile rgn;
        if (!panel::ParseRgnFile(bytes, rgn, &error)) {
            std::fprintf(stderr, "cntdump: %s: not a region cache: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        PrintRegion(rgn);
        return 0;
    }
    panel::ContentFileImage image;
    // A non-zero code is a decoding error and is printed as its text.
    if (int code = panel::DecodeContentFile(bytes, image)) {
        std::fprintf(stderr, "cntdump: %s: %s\n", path.c_str(), panel::ContentErrorText(code));
        return 1;
    }
    const std::string text = cnttext::PrintContent(image);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Checking the flush means a full disk or a closed pipe ends with status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
