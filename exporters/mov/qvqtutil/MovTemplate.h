#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A movie settings template ("General.bin"), our own text format: the first line
// "QVQT 1", then "key=value" lines (blank lines and '#' lines skipped):
//   video_quality   1 (best) .. 31, the fixed quantiser of the JPEG-like codecs
//   keyframe_every  1 .. 600 frames
//   video_bitrate   1000 .. 20000000 bits per second (the other video codecs)
//   audio_bitrate   8000 .. 512000 (compressed sound)
// Every key is optional; 0 means the encoder's default.
struct MovTemplate {
    int videoQuality = 0;
    int keyFrameEvery = 0;
    int64_t videoBitRate = 0;
    int64_t audioBitRate = 0;
};

// No template (and a reason naming the line) for anything malformed.
std::optional<MovTemplate> ParseMovTemplate(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::string FormatMovTemplate(const MovTemplate& t);
