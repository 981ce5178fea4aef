/*
 * Reads and writes the movie settings template. ParseMovTemplate hands ReadKeyValueText a callback
 * that checks each key against its bounds and stores it in a default MovTemplate, so any key left
 * out stays 0. A non-empty answer from the callback is the reason a line is refused, and that ends
 * the parse with no template. FormatMovTemplate writes the header and all four keys, zeros
 * included.
 */
#include "exporters/mov/qvqtutil/MovTemplate.h"

#include "platform/text/KeyValueText.h"

std::optional<MovTemplate> ParseMovTemplate(std::span<const uint8_t> bytes, std::string* error) {
    using platform::text::ParseBoundedInteger;
    MovTemplate t;
    auto pair = [&t](const std::string& key, const std::string& value) -> std::string {
        int64_t n = 0;
        if (key == "video_quality") {
            if (!ParseBoundedInteger(value, 0, 31, n)) return "bad video_quality";
            t.videoQuality = static_cast<int>(n);
        } else if (key == "keyframe_every") {
            if (!ParseBoundedInteger(value, 0, 600, n)) return "bad keyframe_every";
            t.keyFrameEvery = static_cast<int>(n);
        } else if (key == "video_bitrate") {
            // A bit rate is either 0 or at least 1000: a value of 500 passes the bounds check but
            // is refused by the second test.
            if (!ParseBoundedInteger(value, 0, 20000000, n) || (n && n < 1000)) return "bad video_bitrate";
            t.videoBitRate = n;
        } else if (key == "audio_bitrate") {
            if (!ParseBoundedInteger(value, 0, 512000, n) || (n && n < 8000)) return "bad audio_bitrate";
            t.audioBitRate = n;
        } else {
            return "unknown key";
        }
        return {};
    };
    size_t lines = 0;
    if (!platform::text::ReadKeyValueText(bytes, {"QVQT 1", "settings template", false}, pair, lines, error))
        return std::nullopt;
    return t;
}

std::string FormatMovTemplate(const MovTemplate& t) {
    return "QVQT 1\nvideo_quality=" + std::to_string(t.videoQuality) + "\nkeyframe_every=" +
           std::to_string(t.keyFrameEvery) + "\nvideo_bitrate=" + std::to_string(t.videoBitRate) +
           "\naudio_bitrate=" + std::to_string(t.audioBitRate) + "\n";
}
