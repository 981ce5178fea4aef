#pragma once
// What a key shows, passed to the host's Visual (a key reached in playback) and
// UpdateStatus (the selection's expression).
#include <cstddef>
#include <cstdint>

struct YKVISUALINFO {
    uint32_t size;          // written as the single byte 24
    uint32_t mouthPresent;
    uint8_t mouthHeight;
    uint8_t mouthWidth;
    uint8_t mouthTension;
    uint8_t unused;
    int32_t level;          // key level 0-255 in playback, percent in status (-1 mixed)
    int32_t expression;     // -1 when the selection is mixed
    uint32_t time;          // ms
};
static_assert(sizeof(YKVISUALINFO) == 24);
static_assert(offsetof(YKVISUALINFO, mouthPresent) == 4);
static_assert(offsetof(YKVISUALINFO, mouthHeight) == 8);
static_assert(offsetof(YKVISUALINFO, mouthWidth) == 9);
static_assert(offsetof(YKVISUALINFO, mouthTension) == 10);
static_assert(offsetof(YKVISUALINFO, level) == 12);
static_assert(offsetof(YKVISUALINFO, expression) == 16);
static_assert(offsetof(YKVISUALINFO, time) == 20);
