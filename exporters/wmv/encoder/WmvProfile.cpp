#include "exporters/wmv/encoder/WmvProfile.h"

#include <cerrno>
#include <cstdlib>

const std::vector<WmvProfile>& StockWmvProfiles() {
    static const std::vector<WmvProfile> stock = {
        {"Video for Web servers (28.8 Kbps)", 20000, 24000, 0},
        {"Video for Web servers (56 Kbps)", 32000, 24000, 0},
        {"Video for single-channel ISDN (64 Kbps)", 40000, 24000, 0},
        {"Video for e-mail and dual-channel ISDN (128 Kbps)", 96000, 32000, 0},
        {"Video for LAN, cable modem, or xDSL (100 to 768 Kbps)", 300000, 64000, 0},
    };
    return stock;
}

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

std::optional<WmvProfile> ParsePrx(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](size_t line, const std::string& why) -> std::optional<WmvProfile> {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    if (bytes.size() > 64 * 1024) return fail(0, "larger than 64 KiB");
    WmvProfile p;
    bool haveName = false, haveVideo = false, haveAudio = false;
    size_t pos = 0, lineNo = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string line(bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.begin() + static_cast<ptrdiff_t>(end));
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return fail(lineNo, "control character");
        if (lineNo == 1) {
            if (line != "QVPRX 1") return fail(1, "not a profile (no \"QVPRX 1\" line)");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(lineNo, "no '='");
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        int64_t n = 0;
        if (key == "name") {
            if (value.empty() || value.size() > 128) return fail(lineNo, "name of " + std::to_string(value.size()) + " characters");
            p.name = value;
            haveName = true;
        } else if (key == "video_bitrate") {
            if (!number(value, 1000, 10000000, n)) return fail(lineNo, "bad video_bitrate '" + value + "'");
            p.videoBitRate = n;
            haveVideo = true;
        } else if (key == "audio_bitrate") {
            if (!number(value, 1000, 10000000, n)) return fail(lineNo, "bad audio_bitrate '" + value + "'");
            p.audioBitRate = n;
            haveAudio = true;
        } else if (key == "frame_rate") {
            if (!number(value, 0, 60, n)) return fail(lineNo, "bad frame_rate '" + value + "'");
            p.frameRate = static_cast<uint32_t>(n);
        } else {
            return fail(lineNo, "unknown key '" + key + "'");
        }
    }
    if (lineNo == 0) return fail(0, "empty file");
    if (!haveName || !haveVideo || !haveAudio) return fail(lineNo, "name, video_bitrate or audio_bitrate missing");
    return p;
}

std::string FormatPrx(const WmvProfile& p) {
    std::string s = "QVPRX 1\nname=" + p.name + "\nvideo_bitrate=" + std::to_string(p.videoBitRate) +
                    "\naudio_bitrate=" + std::to_string(p.audioBitRate) + "\n";
    if (p.frameRate) s += "frame_rate=" + std::to_string(p.frameRate) + "\n";
    return s;
}
