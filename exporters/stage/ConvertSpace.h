#pragma once
#include <cstdint>

#include "common/MediaInfo.h"

// The free-space answers of the converting exporters (WMV, HRM, MOV: room is kept for a
// temporary AVI, though their encoders now read the frames straight from their files) and
// of RM, which encodes straight from the frames, built on the embedded AVI exporter's
// record for the temporary AVI.
struct ConvertSpaceFacts {
    MEDIASPACEINFO avi;        // the embedded exporter's record (work side)
    int64_t raw = 0;           // raw size of the material
    bool sameDrive = false;
    int64_t outputFree = 0;    // free bytes of the output drive
    const char* outputDrive = "";
    const char* workDrive = "";
};

// WMV and HRM: the output needs raw / 2; on one drive both needs add up.
MEDIASPACEINFO ComputeConvertSpace(const ConvertSpaceFacts& facts);
// MOV: the work side holds the frames and the AVI; on one drive the need is the AVI
// record's work need + raw.
MEDIASPACEINFO ComputeMovSpace(const ConvertSpaceFacts& facts);

// RM (no temporary AVI): raw / 2 on each side, compared only when the inputs are set.
struct DirectSpaceFacts {
    int64_t raw = 0;
    bool countSet = false, inputsSet = false, sameDrive = false;
    int64_t workFree = 0, outputFree = 0;
    const char* outputDrive = "";
    const char* workDrive = "";
};
MEDIASPACEINFO ComputeDirectSpace(const DirectSpaceFacts& facts);
