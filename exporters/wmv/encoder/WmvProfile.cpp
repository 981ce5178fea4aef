/*
 * Holds the built-in profile list and reads and writes ".prx" profile text. ParsePrx hands each
 * key/value line to a lambda, which checks the key and its range and returns a non-empty reason to
 * reject the line. After the whole text is read, a name and both bit rates must have been seen.
 * FormatPrx writes the same format and leaves out a zero frame rate, which parses back to the
 * default 0, so formatting a parsed profile and reading it again gives the same fields.
 */
#include "exporters/wmv/encoder/WmvProfile.h"

#include "platform/text/KeyValueText.h"

const std::vector<WmvProfile>& StockWmvProfiles() {
    // Built once on the first call. This order fixes which profile each of indexes 0 to 4 in
    // ProfileCollection selects.
    static const std::vector<WmvProfile> stock = {
        {"Video for Web servers (28.8 Kbps)", 20000, 24000, 0},
        {"Video for Web servers (56 Kbps)", 32000, 24000, 0},
        {"Video for single-channel ISDN (64 Kbps)", 40000, 24000, 0},
        {"Video for e-mail and dual-channel ISDN (128 Kbps)", 96000, 32000, 0},
        {"Video for LAN, cable modem, or xDSL (100 to 768 Kbps)", 300000, 64000, 0},
    };
    return stock;
}

std::optional<WmvProfile> ParsePrx(std::span<const uint8_t> bytes, std::string* error) {
    using platform::text::ParseBoundedInteger;
    WmvProfile p;
    bool haveName = false, haveVideo = false, haveAudio = false;
    // An empty return accepts the pair. A repeated key overwrites the earlier value.
    auto pair = [&](const std::string& key, const std::string& value) -> std::string {
        int64_t n = 0;
        if (key == "name") {
            if (value.empty() || value.size() > 128) return "name of " + std::to_string(value.size()) + " characters";
            p.name = value;
            haveName = true;
        } else if (key == "video_bitrate") {
            if (!ParseBoundedInteger(value, 1000, 10000000, n)) return "bad video_bitrate '" + value + "'";
            p.videoBitRate = n;
            haveVideo = true;
        } else if (key == "audio_bitrate") {
            if (!ParseBoundedInteger(value, 1000, 10000000, n)) return "bad audio_bitrate '" + value + "'";
            p.audioBitRate = n;
            haveAudio = true;
        } else if (key == "frame_rate") {
            // 0 is allowed and means the source's own rate.
            if (!ParseBoundedInteger(value, 0, 60, n)) return "bad frame_rate '" + value + "'";
            p.frameRate = static_cast<uint32_t>(n);
        } else {
            return "unknown key '" + key + "'";
        }
        return {};
    };
    size_t lines = 0;
    if (!platform::text::ReadKeyValueText(bytes, {"QVPRX 1", "profile", true}, pair, lines, error)) return std::nullopt;
    // frame_rate is optional. The line count reported is the number of lines ReadKeyValueText
    // counted.
    if (!haveName || !haveVideo || !haveAudio) {
        if (error) *error = "line " + std::to_string(lines) + ": name, video_bitrate or audio_bitrate missing";
        return std::nullopt;
    }
    return p;
}

std::string FormatPrx(const WmvProfile& p) {
    std::string s = "QVPRX 1\nname=" + p.name + "\nvideo_bitrate=" + std::to_string(p.videoBitRate) +
                    "\naudio_bitrate=" + std::to_string(p.audioBitRate) + "\n";
    // A zero rate is left out; the parser's default gives 0 back.
    if (p.frameRate) s += "frame_rate=" + std::to_string(p.frameRate) + "\n";
    return s;
}
