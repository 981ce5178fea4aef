#pragma once
#include <cstdint>

// The settings of a device movie, as read from a device section: codes are four
// characters, the first in the highest byte.
struct QtSequenceCompressionInfo {
    int32_t imageCodec = 0;
    int32_t imageQuality = 0;
    int32_t frameSize = 0;
    int32_t imageSequence = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
    int32_t frameCount = 0;
    int32_t soundCodec = 0;
    int32_t sampleRate = 0;
    int32_t sampleSize = 0;
    int32_t channels = 0;
    int32_t moovFront = 0;
    int32_t fixedVideoFrame = 0;
    int32_t fixedAudioFrame = 0;
};

// The code of the first four characters of `text` (each a signed byte; missing ones 0).
inline int32_t FourCharCode(const char* text) {
    uint32_t v = 0;
    bool ended = !text;
    for (int i = 0; i < 4; ++i) {
        if (!ended && text[i] == 0) ended = true;
        const int c = ended ? 0 : static_cast<signed char>(text[i]);
        v = (v << 8) + static_cast<uint32_t>(c);
    }
    return static_cast<int32_t>(v);
}
