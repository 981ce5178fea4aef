#pragma once
#include <cstdint>
#include <string>

#include "common/MediaInfo.h"

// The bytes of the raw material: count x (width x height x 3 + 40), in 64 bits, never
// negative, saturated instead of wrapping.
int64_t RawMediaBytes(const MEDIAINFO& info);

// What CheckSpace knows about the two drives.
struct AviSpaceFacts {
    int64_t raw = 0;         // RawMediaBytes
    bool countSet = false;   // a frame count was given
    bool inputsSet = false;  // WAV name, frame template and frame rate are all given
    bool sameDrive = false;
    int64_t workFree = 0, outputFree = 0;
    std::string workDrive, outputDrive;
};

// The free-space answer of the AVI exporter: the need is the raw size, twice over when
// both folders share a drive; a drive is short only when its need is larger than its free
// bytes.
MEDIASPACEINFO ComputeAviSpace(const AviSpaceFacts& facts);
