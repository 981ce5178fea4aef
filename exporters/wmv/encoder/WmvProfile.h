#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One encoding profile of the Windows Media stand-in encoder: a name and the bit rates
// of the wmv2 video and the wmav2 sound.
struct WmvProfile {
    std::string name;
    int64_t videoBitRate = 0;
    int64_t audioBitRate = 0;
    uint32_t frameRate = 0;  // 0: the source's
};

// The encoder's stock profiles (built in).
const std::vector<WmvProfile>& StockWmvProfiles();

// A ".prx" profile file, our own text format: the first line "QVPRX 1", then
// "key=value" lines with the keys name, video_bitrate, audio_bitrate and frame_rate
// (blank lines and lines starting with '#' are skipped). The name is 1 to 128
// characters; bit rates 1000 to 10000000; frame rate 0 to 60. No profile (and a reason
// naming the line) for anything else.
std::optional<WmvProfile> ParsePrx(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::string FormatPrx(const WmvProfile& profile);
