#pragma once
// The records of a .tps script file. In the file every record is packed little-endian
// with no alignment between records; ScriptRecordIO reads and writes them field by field.
#include <cstdint>

// The first 12 bytes of every script: tag ("px0", "ps2", "ps3"; written "PX0"/"PS3"),
// node count and text length (bytes, without the terminator).
struct TPSHEADER {
    char tag[4] = {0, 0, 0, 0};
    int32_t nodeCount = 0;
    int32_t textLength = 0;
};

// A timeline event node: time in milliseconds, then six values that belong to the
// script timeline and are copied unchanged.
struct TPSNODE {
    int32_t time = 0;
    int32_t values[6] = {0, 0, 0, 0, 0, 0};
};

// The 32-byte key of "px0" scripts and the in-memory key of every version.
struct TPSKEY {
    int32_t time = 0;
    uint8_t mouthHeight = 0;
    uint8_t mouthWidth = 0;
    uint8_t mouthTension = 0;
    uint8_t mouthPresent = 0;
    int32_t expression = 0;
    int32_t expressionLevel = 0;  // 0 to 255
    int32_t aux = 0;
    uint8_t tensionFlag = 0;
    uint8_t closeMouth = 0;
    uint8_t reserved[10] = {};
};

// The 20-byte key of "ps3" scripts.
struct TPSKEY20 {
    int32_t time = 0;
    uint8_t mouthHeight = 0;
    uint8_t mouthWidth = 0;
    uint8_t reserved[2] = {0, 0};
    int32_t expression = 0;
    int32_t expressionLevel = 0;
    int32_t aux = 0;
};

// Which voice codec follows and whether the uncompressed PCM block is kept.
struct TPSVOICE {
    uint16_t codec = 0;       // 1 adaptive delta, 2 CELP
    uint16_t pcmFlag = 0;     // 1: a PCM block follows ("px0")
    uint32_t codec1Bytes = 0; // byte count of adaptive-delta data (0 for CELP)
};

// Parameters of the encoded voice; also the parameter block of the delta coder.
struct TPSVOICEPARAM {
    int32_t sampleRate = 0;     // Hz of the decoded voice
    int32_t bitsPerCode = 0;    // delta: 1 to 5; CELP: 18 (bytes per frame)
    int32_t codeMode = 0;       // delta: zero or non-zero (written as 2)
    int32_t runLength = 0;      // delta: run-length escapes on (written as 1)
    uint16_t bitsPerSample = 0; // of the decoded voice: 8 or 16
    uint16_t reserved = 0;
    int32_t dataSize = 0;       // bytes of encoded voice
    int32_t sampleCount = 0;    // samples of the decoded voice
};

// Header of the kept uncompressed voice (mono PCM).
struct TPSPCMHEADER {
    int32_t byteCount = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
};

// The in-memory layouts match the file layouts; keep it that way for callers that
// copy whole keys.
static_assert(sizeof(TPSHEADER) == 12);
static_assert(sizeof(TPSNODE) == 28);
static_assert(sizeof(TPSKEY) == 32);
static_assert(sizeof(TPSKEY20) == 20);
static_assert(sizeof(TPSVOICE) == 8);
static_assert(sizeof(TPSVOICEPARAM) == 28);
static_assert(sizeof(TPSPCMHEADER) == 12);
