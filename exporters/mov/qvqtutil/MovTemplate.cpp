#include "exporters/mov/qvqtutil/MovTemplate.h"

#include <cerrno>
#include <cstdlib>

namespace {
bool number(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high) return false;
    out = v;
    return true;
}
}  // namespace

std::optional<MovTemplate> ParseMovTemplate(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](size_t line, const std::string& why) -> std::optional<MovTemplate> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    if (bytes.size() > 64 * 1024) return fail(0, "larger than 64 KiB");
    MovTemplate t;
    size_t pos = 0, lineNo = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string line(bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.begin() + static_cast<ptrdiff_t>(end));
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1) {
            if (line != "QVQT 1") return fail(1, "not a settings template (no \"QVQT 1\" line)");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(lineNo, "no '='");
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        int64_t n = 0;
        if (key == "video_quality") {
            if (!number(value, 0, 31, n)) return fail(lineNo, "bad video_quality");
            t.videoQuality = static_cast<int>(n);
        } else if (key == "keyframe_every") {
            if (!number(value, 0, 600, n)) return fail(lineNo, "bad keyframe_every");
            t.keyFrameEvery = static_cast<int>(n);
        } else if (key == "video_bitrate") {
            if (!number(value, 0, 20000000, n) || (n && n < 1000)) return fail(lineNo, "bad video_bitrate");
            t.videoBitRate = n;
        } else if (key == "audio_bitrate") {
            if (!number(value, 0, 512000, n) || (n && n < 8000)) return fail(lineNo, "bad audio_bitrate");
            t.audioBitRate = n;
        } else {
            return fail(lineNo, "unknown key");
        }
    }
    if (lineNo == 0) return fail(0, "empty file");
    return t;
}

std::string FormatMovTemplate(const MovTemplate& t) {
    return "QVQT 1\nvideo_quality=" + std::to_string(t.videoQuality) + "\nkeyframe_every=" +
           std::to_string(t.keyFrameEvery) + "\nvideo_bitrate=" + std::to_string(t.videoBitRate) +
           "\naudio_bitrate=" + std::to_string(t.audioBitRate) + "\n";
}
