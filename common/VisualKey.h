#pragma once
#include <cstddef>
#include <cstdint>

// The timed mouth and expression key of scripts and of the voice editor's key track.
struct VisualKey {
    int32_t time = 0;            // ms from the start of the voice
    uint8_t mouthWidth = 128;    // 128 is the neutral width
    uint8_t mouthHeight = 0;     // 0 closed .. 255
    uint8_t mouthTension = 0;
    uint8_t pad = 0;
    int32_t expressionIndex = 0;
    int32_t expressionLevel = 0;  // 0..255
    int32_t wordPosition = 0;     // index of the spoken word in the script text (1 or more when set)
    int32_t reserved[3] = {0, 0, 0};
    int32_t tensionFlag = 0;
    int32_t mouthPresent = 0;
    int32_t closeMouth = 0;
};
static_assert(sizeof(VisualKey) == 44, "VisualKey is 44 bytes");
static_assert(offsetof(VisualKey, expressionIndex) == 8);
static_assert(offsetof(VisualKey, tensionFlag) == 32);
